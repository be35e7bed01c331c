"""What the end-to-end tests look for in a saved frame: the rectangle that
differs from the clear colour, and the dark box and light text inside it."""

from dataclasses import dataclass


@dataclass
class Box:
    left: int
    top: int
    right: int  # exclusive
    bottom: int  # exclusive
    dark: int  # pixels darker than the background in every channel
    light: int  # pixels with every channel at least 200
    light_top: int  # rows spanned by the light pixels
    light_bottom: int

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    @property
    def centre(self):
        return ((self.left + self.right) / 2, (self.top + self.bottom) / 2)


def changed_area(image, background, region=None):
    """The box around every pixel of region (left, top, right, bottom) that is
    not the background colour, or None when there is none."""
    left, top, right, bottom = region or (0, 0, image.width, image.height)
    bg = bytes(background)
    plain = bg * image.width
    found = None
    for y in range(top, bottom):
        row = image.rows[y]
        if row[3 * left:3 * right] == plain[3 * left:3 * right]:
            continue
        first = next(x for x in range(left, right) if row[3 * x:3 * x + 3] != bg)
        last = next(x for x in range(right - 1, left - 1, -1) if row[3 * x:3 * x + 3] != bg)
        if found is None:
            found = [first, y, last + 1, y + 1]
        else:
            found = [min(found[0], first), found[1], max(found[2], last + 1), y + 1]
    if found is None:
        return None
    box = Box(*found, dark=0, light=0, light_top=found[3], light_bottom=found[1])
    for y in range(box.top, box.bottom):
        row = image.rows[y]
        for x in range(box.left, box.right):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if r < background[0] and g < background[1] and b < background[2]:
                box.dark += 1
            elif min(r, g, b) >= 200:
                box.light += 1
                box.light_top = min(box.light_top, y)
                box.light_bottom = max(box.light_bottom, y + 1)
    return box
