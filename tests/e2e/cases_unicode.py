"""The Unicode text mode in the stand-in game: a subtitle file that opts in
draws a Persian line and an Arabic line with a number in FriBidi's visual
order.

Each line is followed by its expected visual form (FriBidi's output, the
presentation forms in drawing order) wrapped in LEFT-TO-RIGHT OVERRIDE ...
POP DIRECTIONAL FORMATTING, which the Unicode mode draws as given, without
the two marks. The two frames must then be the same pixels: the line was
shaped, joined and ordered exactly as expected (in the basic mode the
Persian letters would not join and 25 would read 52)."""

import e2e_support
from e2e_support import DemoRun, RunCheck

PERSIAN = 0x1A000201
PERSIAN_EXPECTED = 0x1A000202
NUMBER = 0x1A000203
NUMBER_EXPECTED = 0x1A000204


def overridden(code_points):
    return "\u202d" + "".join(chr(c) for c in code_points) + "\u202c"


SUBTITLES = {
    "orvanta:text-order": "unicode",
    # "My father wants hot tea", with a ZWNJ inside the last word.
    "0x%08x" % PERSIAN: "<duration=60>پدرم چای گرم می\u200cخواهد",
    "0x%08x" % PERSIAN_EXPECTED: "<duration=60>" + overridden([
        0xFEAA, 0xFEEB, 0xFE8D, 0xFEEE, 0xFEA7, 0xFBFD, 0xFEE3, 0x20, 0xFEE1, 0xFEAE, 0xFB94, 0x20,
        0xFBFC, 0xFE8E, 0xFB7C, 0x20, 0xFEE1, 0xFEAD, 0xFEAA, 0xFB58]),
    # "We have only 25 minutes!"
    "0x%08x" % NUMBER: "<duration=60>لدينا 25 دقيقة فقط!",
    "0x%08x" % NUMBER_EXPECTED: "<duration=60>" + overridden([
        0x21, 0xFEC2, 0xFED8, 0xFED3, 0x20, 0xFE94, 0xFED8, 0xFEF4, 0xFED7, 0xFEA9, 0x20, 0x32, 0x35, 0x20,
        0xFE8E, 0xFEE8, 0xFEF3, 0xFEAA, 0xFEDF]),
}


class UnicodeTextMode(RunCheck):
    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-unicode", build, [
            "2:voice=0x%08x" % PERSIAN, "2:png=persian",
            "3:voice=0x%08x" % PERSIAN_EXPECTED, "3:png=persian_expected",
            "4:voice=0x%08x" % NUMBER, "4:png=number",
            "5:voice=0x%08x" % NUMBER_EXPECTED, "5:png=number_expected",
        ], subtitles=SUBTITLES).execute()

    def test_file_opts_into_the_unicode_mode(self):
        self.assert_ran(self.demo)
        self.assertIsNotNone(self.demo.line(r"^\[SubtitleEngine\] Text mode: unicode$"), "\n".join(self.demo.lines))

    def test_lines_draw_as_their_expected_visual_forms(self):
        boxes = {}
        for name in ("persian", "number"):
            with self.subTest(line=name):
                drawn = self.demo.image(name)
                expected = self.demo.image(name + "_expected")
                boxes[name] = self.demo.subtitle(name)
                self.assert_subtitle(boxes[name], 960, name)
                self.assertTrue(drawn.rows == expected.rows, f"{name}: differs from its expected visual form")
        self.assertNotEqual(boxes["persian"], boxes["number"])
