"""The Unicode text mode typesets with HarfBuzz in the stand-in game: with
Noto Nastaliq Urdu and with Noto Kufi Arabic as subtitles.ttf (fonts that
map few or none of the Arabic presentation forms, so that drawing those
would give an empty box), an Urdu line and an Arabic line with harakat draw
ink in their boxes, and a line shown again draws the same pixels."""

import os
import unittest

import e2e_support
from e2e_support import DemoRun, RunCheck

URDU = 0x1A000301
ARABIC = 0x1A000302

SUBTITLES = {
    "orvanta:text-order": "unicode",
    # "Urdu is a beautiful language"
    "0x%08x" % URDU: "<duration=60>اردو ایک خوبصورت زبان ہے",
    # "Peace be upon you", with its harakat
    "0x%08x" % ARABIC: "<duration=60>السَّلَامُ عَلَيْكُمْ",
}

# Font scale 2 and a box around the whole text: Nastaliq's tall lines leave
# its letters small at the default size.
INI = "[Subtitle]\nSubtitleFontScale=2\nPaddingY=10\n"

EVENTS = [
    "2:voice=0x%08x" % URDU, "2:png=urdu",
    "3:voice=0x%08x" % ARABIC, "3:png=arabic",
    "4:voice=0x%08x" % URDU, "4:png=urdu_again",
]


def font_bytes(name):
    folder = e2e_support.ARGS.test_fonts
    path = os.path.join(folder, name + ".ttf") if folder else ""
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


class TypesetArabicScript(RunCheck):
    BUILDS = ("dx9", "dx10")
    FONTS = ("NotoNastaliqUrdu-Regular", "NotoKufiArabic-Regular")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.runs = {}
        for name in cls.FONTS:
            font = font_bytes(name)
            if font is not None:
                cls.runs[name] = DemoRun(build + "-typeset-" + name, build, EVENTS, subtitles=SUBTITLES,
                                         font=font, ini=INI).execute()

    def test_lines_draw_in_fonts_without_presentation_forms(self):
        if not self.runs:
            raise unittest.SkipTest("the test fonts are missing")
        for font, run in self.runs.items():
            with self.subTest(font=font):
                self.assert_ran(run)
                self.assertIsNotNone(run.line(r"^\[SubtitleEngine\] Language: ur$"), "\n".join(run.lines))
                for line in ("urdu", "arabic"):
                    self.assert_subtitle(run.subtitle(line), 960, f"{font} {line}")
                self.assertTrue(run.image("urdu").rows == run.image("urdu_again").rows,
                                f"{font}: the Urdu line drew differently the second time")
