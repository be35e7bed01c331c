"""Lines too wide for the display, and glyphs the box must not cut, in the
stand-in game at 1280 x 720 and Font Scale 2.5 (75 px text).

At that size a 70-character line is two or three times as wide as the
display: the plug-in breaks it at spaces into lines that each fit the display
less a margin of 5 % of its width on each side. With the default padding
(8, -25) the box is 25 px lower than the text, so a glyph's top or descender
lies outside it: the text is clipped to the display, never to the box.

Where the first words are drawn is found by matching a frame of the first
words alone against the broken line (glyph pixels compared as a mask of light
pixels, since a word's subpixel place within a line may differ)."""

import json
import os

import e2e_support
from e2e_support import CLEAR, DemoRun, RunCheck
from frame_checks import changed_area
from png_image import read_png

SIZE = (1280, 720)
SCALE_INI = "[Subtitle]\nSubtitleFontScale=2.5\n"
LINE_HEIGHT = 75
MARGIN = 64  # 5 % of the display's width

ENGLISH = "The guards at the northern gate are changing now, so we must go quickly."
ENGLISH_FIRST = "The guards"
# "The guards at the northern gate are changing now, so we must move quickly.":
# descenders (ر ع ن ي) in every word of the last line.
ARABIC = "الحراس عند البوابة الشمالية يتبدلون الآن، لذلك علينا أن نتحرك بسرعة كبيرة."
ARABIC_FIRST = "الحراس"
DESCENDERS = "ربيع ونور"  # "spring and light", one line with descenders

BASIC_KEYS = {"english": 0x1A000301, "english_first": 0x1A000302, "arabic": 0x1A000303,
              "arabic_first": 0x1A000304, "descenders": 0x1A000305}
UNICODE_KEYS = {"english": 0x1A000311, "arabic": 0x1A000313, "arabic_first": 0x1A000314}
TEXTS = {"english": ENGLISH, "english_first": ENGLISH_FIRST, "arabic": ARABIC, "arabic_first": ARABIC_FIRST,
         "descenders": DESCENDERS}


def subtitles(keys, unicode=False):
    table = {"0x%08x" % key: "<duration=600>" + TEXTS[name] for name, key in keys.items()}
    if unicode:
        table["orvanta:text-order"] = "unicode"
    return table


def is_light(pixel):
    return min(pixel) >= 200


def box_colour(image, area):
    """The most common colour darker than the clear colour: the box's background."""
    counts = {}
    for y in range(area.top, area.bottom):
        for x in range(area.left, area.right):
            p = image.pixel(x, y)
            if all(c < b for c, b in zip(p, CLEAR)):
                counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get)


def bounds(image, area, test):
    """(left, top, right, bottom), exclusive, of the pixels of area that pass test."""
    found = None
    for y in range(area.top, area.bottom):
        for x in range(area.left, area.right):
            if test(image.pixel(x, y)):
                found = [x, y, x + 1, y + 1] if found is None else [
                    min(found[0], x), found[1], max(found[2], x + 1), y + 1]
    return tuple(found) if found else None


def light_rows(image, left, top, right, bottom):
    """Each row of the rectangle as an integer whose bit i is set where pixel left + i is light."""
    rows = []
    for y in range(top, bottom):
        row = image.rows[y]
        bits = 0
        for i, x in enumerate(range(left, right)):
            if min(row[3 * x], row[3 * x + 1], row[3 * x + 2]) >= 200:
                bits |= 1 << i
        rows.append(bits)
    return rows


class Drawn:
    """A subtitle frame taken apart: its box, its text's ink and its lines."""

    def __init__(self, image, padding_y=-25):
        self.image = image
        self.area = changed_area(image, CLEAR)
        colour = box_colour(image, self.area)
        self.box = bounds(image, self.area, lambda p: p == colour)
        self.ink = bounds(image, self.area, is_light)
        self.lines = round((self.box[3] - self.box[1] - padding_y) / LINE_HEIGHT)
        # The text block is centred on the box.
        self.text_top = (self.box[1] + self.box[3]) / 2 - self.lines * LINE_HEIGHT / 2

    def light_outside_box(self):
        left, top, right, bottom = self.box
        return sum(1 for y in range(self.area.top, self.area.bottom) for x in range(self.area.left, self.area.right)
                   if not (left <= x < right and top <= y < bottom) and is_light(self.image.pixel(x, y)))

    def line_ink(self, index):
        """The ink's (left, right) on one line of text."""
        top = int(self.text_top + index * LINE_HEIGHT)
        found = bounds(self.image, Box(self.area.left, top, self.area.right, top + LINE_HEIGHT), is_light)
        return (found[0], found[2]) if found else None

    def match(self, word, line, lefts):
        """How well the ink of `word` (a Drawn of that word alone) matches this
        frame's first line with its left edge at one of `lefts`, at the best
        height: the share of its light pixels that differ, and the left edge."""
        left, top, right, bottom = word.ink
        template = light_rows(word.image, left, top, right, bottom)
        lit = sum(bin(r).count("1") for r in template) or 1
        mask = (1 << (right - left)) - 1
        line_top = int(self.text_top + line * LINE_HEIGHT)
        first, last = max(0, line_top - 20), min(self.image.height, line_top + LINE_HEIGHT + 20)
        rows = light_rows(self.image, 0, first, self.image.width, last)
        best = (1.0, None)
        for y in range(0, len(rows) - len(template) + 1):
            for x in lefts:
                wrong = sum(bin(((r >> x) & mask) ^ t).count("1") for r, t in zip(rows[y:], template))
                best = min(best, (wrong / lit, x))
        return best


class Box:
    def __init__(self, left, top, right, bottom):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom


class WrappedLines(RunCheck):
    """One run: the English and the Arabic line broken to fit, the first words
    alone for comparison, a short line with descenders; then the file is
    rewritten to opt into the Unicode text mode and the lines are drawn again."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        unicode_file = json.dumps(subtitles(UNICODE_KEYS, unicode=True), ensure_ascii=False)
        run = DemoRun(build + "-wrap", build, [], size=SIZE, ini=SCALE_INI, subtitles=subtitles(BASIC_KEYS),
                      extra_files={"subtitles-unicode.json": unicode_file.encode("utf-8")})
        events = []
        frame = 2
        for name in ("english", "english_first", "arabic", "arabic_first", "descenders"):
            events += ["%d:voice=0x%08x" % (frame, BASIC_KEYS[name]), "%d:png=%s" % (frame, name)]
            frame += 1
        events.append("%d:copy=subtitles-unicode.json,subtitles.json" % frame)
        # A look that sees the change, one a second later that finds it settled, the read, the swap.
        for wait in (1100, 1100, 1100, 600):
            frame += 1
            events.append("%d:sleep=%d" % (frame, wait))
        for name in ("english", "arabic", "arabic_first"):
            frame += 1
            events += ["%d:voice=0x%08x" % (frame, UNICODE_KEYS[name]), "%d:png=unicode_%s" % (frame, name)]
        run.events = events
        cls.demo = run.execute()
        cls.frames = {}

    def drawn(self, name):
        if name not in self.frames:
            self.frames[name] = Drawn(self.demo.image(name))
        return self.frames[name]

    def assert_wrapped(self, name):
        drawn = self.drawn(name)
        label = f"{name}: box {drawn.box}, ink {drawn.ink}"
        self.assertIn(drawn.lines, (2, 3), label)
        self.assertAlmostEqual((drawn.box[0] + drawn.box[2]) / 2, 640, delta=1.5, msg=label)
        # The whole text on the display, inside its margins (a pixel or two of
        # a glyph's overhang allowed), and none of it lost at the display's edges.
        self.assertGreaterEqual(drawn.ink[0], MARGIN - 4, label)
        self.assertLessEqual(drawn.ink[2], SIZE[0] - MARGIN + 4, label)
        self.assertGreater(drawn.ink[1], 0, label)
        self.assertLess(drawn.ink[3], SIZE[1], label)
        # Descenders below the box (lower than the text by the default padding) are drawn.
        self.assertGreater(drawn.light_outside_box(), 50, label)
        return drawn

    def assert_first_words_at(self, name, words_name, end):
        """The first words on the first line, at its `end` ("left" or "right"),
        and not at its other end."""
        drawn, words = self.drawn(name), self.drawn(words_name)
        width = words.ink[2] - words.ink[0]
        ink_left, ink_right = drawn.line_ink(0)
        at = {"left": ink_left, "right": ink_right - width}
        other = "right" if end == "left" else "left"
        share, _ = drawn.match(words, 0, range(at[end] - 3, at[end] + 4))
        elsewhere, _ = drawn.match(words, 0, range(at[other] - 3, at[other] + 4))
        found = f"{name}: {share:.3f} of the first words' pixels differ at the first line's {end} end, " \
                f"{elsewhere:.3f} at its {other} end"
        self.assertLess(share, 0.25, found)
        self.assertLess(share * 2, elsewhere, found)

    def test_english_line_broken_to_fit_with_its_first_words_first(self):
        self.assert_ran(self.demo)
        self.assert_wrapped("english")
        self.assert_first_words_at("english", "english_first", "left")

    def test_arabic_line_broken_to_fit_read_from_the_first_lines_right_end(self):
        self.assert_wrapped("arabic")
        self.assert_first_words_at("arabic", "arabic_first", "right")

    def test_the_same_in_the_unicode_text_mode(self):
        self.assertIsNotNone(self.demo.line(r"^\[SubtitleEngine\] Text mode: unicode$"), "\n".join(self.demo.lines))
        self.assert_wrapped("unicode_english")
        self.assert_wrapped("unicode_arabic")
        self.assert_first_words_at("unicode_arabic", "unicode_arabic_first", "right")
        self.assertEqual(self.drawn("unicode_english").lines, self.drawn("english").lines)


class GlyphsNotCutByTheBox(RunCheck):
    """The short Arabic line with descenders drawn with padding (16, 16), which
    makes the box larger than the text, against the same line in the run above
    with the default padding: the same text pixels, apart from the box's
    background behind them. The same run draws the Arabic line with "TextAlign"
    3, by direction: right to left, so its lines end together at the right."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        ini = SCALE_INI + "PaddingX=16\nPaddingY=16\nTextAlign=3\n"
        cls.demo = DemoRun(build + "-wrap-padding", build, [
            "2:voice=0x%08x" % BASIC_KEYS["descenders"], "2:png=descenders",
            "3:voice=0x%08x" % BASIC_KEYS["arabic"], "3:png=arabic_by_direction",
            "4:voice=0x%08x" % BASIC_KEYS["english"], "4:png=english_by_direction",
        ], size=SIZE, ini=ini, subtitles=subtitles(BASIC_KEYS)).execute()

    def text_pixels(self, image, padding_y):
        """{(x, y): pixel} of the pixels that are neither the clear colour nor the box's."""
        drawn = Drawn(image, padding_y)
        colour = box_colour(image, drawn.area)
        area = drawn.area
        return {(x, y): image.pixel(x, y) for y in range(area.top, area.bottom) for x in range(area.left, area.right)
                if image.pixel(x, y) not in (colour, CLEAR)}

    def test_text_pixels_do_not_depend_on_the_box(self):
        self.assert_ran(self.demo)
        path = os.path.join(e2e_support.ARGS.artifacts, e2e_support.ARGS.build + "-wrap", "descenders.png")
        if not os.path.exists(path):
            self.skipTest("needs the frame of WrappedLines")
        default = read_png(path)
        padded = self.demo.image("descenders")
        small = Drawn(default)
        self.assertGreater(small.ink[3], small.box[3], "descenders reach below the default box")
        self.assertGreater(small.light_outside_box(), 50, "descenders drawn outside the default box")
        # The text's pixels: where one frame shows text, so does the other; fully
        # lit pixels are equal, edge pixels differ only by the colour behind them.
        a, b = self.text_pixels(default, -25), self.text_pixels(padded, 16)
        self.assertEqual(sorted(a), sorted(b), "the text covers other pixels")
        lit_a = {p for p, c in a.items() if c == (255, 255, 255)}
        lit_b = {p for p, c in b.items() if c == (255, 255, 255)}
        self.assertEqual(lit_a, lit_b)
        self.assertGreater(len(lit_a), 200)

    def test_text_align_by_direction(self):
        arabic = Drawn(self.demo.image("arabic_by_direction"), 16)
        english = Drawn(self.demo.image("english_by_direction"), 16)
        for drawn, end, name in ((arabic, 1, "arabic"), (english, 0, "english")):
            self.assertGreaterEqual(drawn.lines, 2, name)
            edges = [drawn.line_ink(i) for i in range(drawn.lines)]
            ends = [e[end] for e in edges]
            others = [e[1 - end] for e in edges]
            self.assertLessEqual(max(ends) - min(ends), 8, f"{name}: lines do not line up: {edges}")
            self.assertGreater(max(others) - min(others), 20, f"{name}: lines of one width: {edges}")
