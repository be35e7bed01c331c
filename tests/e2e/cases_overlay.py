"""The subtitle box on a smaller display, its outline and shadow, and a
changed settings key, in the stand-in game.

Clicks into the settings window follow its layout at 1280 x 720 (Dear ImGui's
default style): the "Outline" slider spans x 8 to 202 at y 268, the "Shadow"
check box sits at (17, 291)."""

import e2e_support
from e2e_support import DemoRun, RunCheck
from frame_checks import changed_area

WHITE = (0xFF, 0xFF, 0xFF)
DURATION_LINE = 0x1A000201
NO_DURATION_LINE = 0x1A000202
LONG_LINE = 0x1A000203
SUBTITLES = {
    "0x1a000201": "<duration=30>A subtitle on a 1280 x 720 display",
    "0x1a000202": "Hello there.",
    "0x1a000203": "<duration=600>Outlined words",
}
VK_F9 = 0x78


def assert_inside(test, box, size, label):
    test.assertIsNotNone(box, f"{label}: no subtitle")
    test.assertGreaterEqual(box.left, 0, f"{label}: {box}")
    test.assertGreaterEqual(box.top, 0, f"{label}: {box}")
    test.assertLess(box.right, size[0], f"{label}: {box}")
    test.assertLess(box.bottom, size[1], f"{label}: reaches the bottom edge: {box}")


class SubtitleOnA720Display(RunCheck):
    """1280 x 720 with default settings and no Orvanta.ini: the default
    position (made for 1080 lines) gives way to the automatic one at once."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-720", build, [
            "2:voice=0x%08x" % DURATION_LINE, "2:png=with_duration",
            "3:voice=0x%08x" % NO_DURATION_LINE, "3:png=no_duration",
        ], size=(1280, 720), subtitles=SUBTITLES).execute()

    def test_line_centred_above_the_bottom_of_the_display(self):
        self.assert_ran(self.demo)
        box = changed_area(self.demo.image("with_duration"), e2e_support.CLEAR)
        assert_inside(self, box, (1280, 720), "line")
        self.assert_centred(box, (640, 620), "line")

    def test_line_without_a_duration_tag_fully_on_screen(self):
        box = changed_area(self.demo.image("no_duration"), e2e_support.CLEAR)
        assert_inside(self, box, (1280, 720), "line without a duration tag")
        self.assert_subtitle(box, 640, "line without a duration tag")


def count_pixels(image, box, test):
    return sum(1 for y in range(box.top, box.bottom) for x in range(box.left, box.right)
               if test(image.pixel(x, y)))


def outlined_text_pixels(image, box, reach=6):
    """White pixels with opaque black within `reach` pixels both to their left
    and to their right: text with its outline around it."""
    count = 0
    for y in range(box.top, box.bottom):
        row = [image.pixel(x, y) for x in range(box.left, box.right)]
        for i, pixel in enumerate(row):
            if pixel != WHITE:
                continue
            left = row[max(0, i - reach):i]
            right = row[i + 1:i + 1 + reach]
            if (0, 0, 0) in left and (0, 0, 0) in right:
                count += 1
    return count


class OutlineAndShadow(RunCheck):
    """White text over a white clear colour with no background box: only the
    text's edges show, unless its shadow or its outline does. The settings window
    ticks "Shadow", then sets "Outline" and unticks "Shadow"; each picture is
    taken with the window closed again."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-outline", build, [
            "2:voice=0x%08x" % LONG_LINE, "2:png=plain",
            "3:f1", "5:click=17,291", "7:f1", "8:png=shadow",
            "9:f1", "11:click=190,268", "13:click=17,291", "15:f1", "16:png=outline",
        ], size=(1280, 720), subtitles=SUBTITLES, clear="FFFFFF",
            ini="[Subtitle]\nBackgroundColorA=0\n").execute()

    def subtitle(self, name):
        return changed_area(self.demo.image(name), WHITE, (320, 360, 1280, 720))

    def test_no_outline_or_shadow_by_default(self):
        self.assert_ran(self.demo)
        box = self.subtitle("plain")
        self.assertIsNotNone(box, "no subtitle")
        image = self.demo.image("plain")
        self.assertEqual(count_pixels(image, box, lambda p: max(p) < 150), 0, box)

    def test_shadow_is_grey_text_beneath(self):
        box = self.subtitle("shadow")
        self.assertIsNotNone(box, "no shadow")
        self.assertAlmostEqual(box.centre[0], 640 + 1, delta=4, msg=box)
        image = self.demo.image("shadow")
        # Black at 60 % over white: (102, 102, 102), and no opaque black.
        self.assertGreater(count_pixels(image, box, lambda p: p == (102, 102, 102)), 100, box)
        self.assertEqual(count_pixels(image, box, lambda p: p == (0, 0, 0)), 0, box)

    def test_outline_surrounds_the_text_in_the_outline_colour(self):
        box = self.subtitle("outline")
        self.assertIsNotNone(box, "no outline")
        self.assertAlmostEqual(box.centre[0], 640, delta=4, msg=box)
        image = self.demo.image("outline")
        self.assertGreater(count_pixels(image, box, lambda p: p == (0, 0, 0)), 300, box)
        self.assertGreater(outlined_text_pixels(image, box), 100, box)
        shadow = self.demo.image("shadow")
        self.assertLess(count_pixels(image, box, lambda p: p == (102, 102, 102)) * 10,
                        count_pixels(shadow, self.subtitle("shadow"), lambda p: p == (102, 102, 102)),
                        "shadow unticked")


class ChangedSettingsKey(RunCheck):
    """"ToggleKey=120" in Orvanta.ini: F9 opens and closes the settings window,
    F1 does nothing."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-key", build, [
            "2:f1", "3:png=after_f1",
            "4:key=%d" % VK_F9, "5:png=after_f9",
            "6:key=%d" % VK_F9, "7:png=after_second_f9",
        ], size=(1280, 720), subtitles=SUBTITLES, ini="[Subtitle]\nToggleKey=%d\n" % VK_F9).execute()

    def window(self, name):
        return changed_area(self.demo.image(name), e2e_support.CLEAR, (0, 0, 320, 720))

    def test_f9_toggles_the_window_and_f1_does_nothing(self):
        self.assert_ran(self.demo)
        self.assertIsNone(self.window("after_f1"), "F1 opened the window")
        window = self.window("after_f9")
        self.assertIsNotNone(window, "F9 did not open the window")
        self.assertEqual((window.left, window.top), (0, 0), window)
        self.assertIsNone(self.window("after_second_f9"), "F9 did not close the window")
