#!/usr/bin/env python3
"""End-to-end tests: the real Orvanta.asi in the stand-in game, under Wine.

Each run puts a copy of the plug-in in a fresh folder beside a test
subtitles.json, subtitles.ttf and, for some runs, Orvanta.ini; runs
orvanta_demo.exe on a script of events; and checks the lines it printed and the
pixels of the frames it saved. A Direct3D program takes several seconds to
start under emulation and a frame a fraction of one, so each build makes few
runs and checks many things in each. The frames and logs stay in the
artefacts folder for a person to look at.

    run_e2e.py --build dx9|dx10|none --demo EXE --plugin ASI --wine-run SCRIPT
               --font TTF --artifacts DIR
"""

import argparse
import glob
import importlib
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support  # noqa: E402
from e2e_support import CLEAR, LINE, SITES, SUBTITLES, TWO_LINES, WAIT_LINE, ARABIC_LINE  # noqa: E402
from e2e_support import SHOW_SUBTITLE_CLICK, TEXT_BOX_CLICK, DemoRun, RunCheck  # noqa: E402
from frame_checks import changed_area  # noqa: E402

class SubtitleFrames(RunCheck):
    """The main run: a subtitle's life, its kinds of text, a device reset, the
    settings window with a typed preview, and the three code sites."""

    @classmethod
    def setUpClass(cls):
        cls.build = e2e_support.ARGS.build
        cls.demo = DemoRun(cls.build + "-main", cls.build, [
            "1:png=before_voice_line",
            "2:voice=0x%08x" % LINE, "2:png=line",
            "3:pause", "3:resume=5",
            "4:sleep=3500", "4:png=after_duration",
            "5:voice=0x%08x" % WAIT_LINE, "5:png=wait_first",
            "6:sleep=3000", "6:png=wait_second",
            "7:voice=0x%08x" % ARABIC_LINE, "7:png=arabic",
            "8:voice=0x%08x" % TWO_LINES, "8:png=two_lines",
            "9:reset", "9:png=after_reset",
            # F1 acts from the frame after the press on what the runtime shows.
            "10:f1", "11:png=settings_open",
            # Mouse and keyboard reach Dear ImGui through the replaced window procedure: tick
            # "Show subtitle", click into the text box and type. Dear ImGui takes queued input
            # events a few per frame, so each step gets frames of its own.
            "12:click=" + SHOW_SUBTITLE_CLICK, "14:click=" + TEXT_BOX_CLICK,
            "16:type=Typed preview", "18:png=preview",
            "19:f1", "20:png=settings_closed",
        ]).execute()

    def test_plugin_starts_in_its_build(self):
        self.assert_ran(self.demo)
        version = "DX9" if self.build == "dx9" else "DX10"
        hook = "[DX9Hook]" if self.build == "dx9" else "[DX10Hook]"
        self.assertIsNotNone(self.demo.line(r"^Current Exe Version: %s$" % version))
        self.assertIsNotNone(self.demo.line(re.escape(hook) + " Initialized$"))
        self.assertIsNotNone(self.demo.line(r"^\[SubtitleEngine\] LOAD complete: %d entries$" % len(SUBTITLES)))
        self.assertIsNotNone(self.demo.line(r"^message boxes: 0$"))
        # The plug-in found its own folder: the font beside it.
        font = re.escape(self.demo.folder + "\\subtitles.ttf")
        self.assertIsNotNone(self.demo.line("^Font full path: " + font + "$"))

    def test_no_subtitle_before_a_voice_line(self):
        self.assertIsNone(changed_area(self.demo.image("before_voice_line"), CLEAR))

    def test_line_centred_on_default_position(self):
        self.assert_centred(self.demo.subtitle("line"), (960, 980), "line")

    def test_line_gone_after_its_duration(self):
        self.assertIsNone(self.demo.subtitle("after_duration"))

    def test_wait_tag_shows_second_segment_after_first(self):
        first = self.demo.subtitle("wait_first")
        second = self.demo.subtitle("wait_second")
        self.assert_subtitle(first, 960, "first segment")
        self.assert_subtitle(second, 960, "second segment")
        self.assertGreater(second.width, first.width + 200, f"{first} then {second}")

    def test_arabic_and_two_line_texts_are_drawn(self):
        self.assert_subtitle(self.demo.subtitle("arabic"), 960, "arabic")
        self.assert_subtitle(self.demo.subtitle("two_lines"), 960, "two lines")

    def test_subtitle_still_drawn_after_device_reset(self):
        self.assertRegex(self.demo.line(r"^frame 9: reset") or "", r"reset 1920x1080 ok$")
        self.assertEqual(self.demo.subtitle("after_reset"), self.demo.subtitle("two_lines"))

    def test_f1_opens_settings_window_top_left_and_f1_closes_it(self):
        # Left of x = 900 only: Dear ImGui draws its own mouse cursor while the window is open.
        region = (0, 0, 900, 600)
        window = changed_area(self.demo.image("settings_open"), CLEAR, region)
        self.assertIsNotNone(window, "no settings window")
        self.assertEqual((window.left, window.top), (0, 0), window)
        self.assertLessEqual(window.right, 310, window)
        self.assertGreater(window.bottom, 500, window)
        # "Show subtitle" starts unticked: the playing line is hidden while the window is open.
        self.assertIsNone(self.demo.subtitle("settings_open"))
        self.assertIsNone(changed_area(self.demo.image("settings_closed"), CLEAR, region), "window still open")
        self.assertEqual(self.demo.subtitle("settings_closed"), self.demo.subtitle("two_lines"), "line not back")

    def test_clicks_and_typing_reach_the_settings_window(self):
        preview = self.demo.subtitle("preview")
        self.assert_subtitle(preview, 960, "preview")
        self.assertNotEqual(preview, self.demo.subtitle("two_lines"))

    def test_code_sites_keep_the_promised_host_state(self):
        sites = SITES[self.build]
        cases = [
            ("voice", r"^frame 2: voice 0x%08x patched=1 regs=kept flags=kept eax=0x%08x$"
             % (LINE, sites["voice"] + 5)),
            ("pause", r"^frame 3: pause 0x00000000 patched=1 byte=1 zf=1 sf=0 cf=0 of=0 regs=kept eax=0x%08x$"
             % (sites["pause"] + 11)),
            ("resume", r"^frame 3: resume 0x00000005 patched=1 byte=0 zf=0 sf=0 cf=0 of=0 regs=kept eax=0x%08x$"
             % (sites["resume"] + 11)),
        ]
        for site, pattern in cases:
            with self.subTest(site=site):
                self.assertIsNotNone(self.demo.line(pattern), "\n".join(self.demo.lines))


class SettingsFromIni(RunCheck):
    """Orvanta.ini with "Auto position" off moves the box and pads it; with
    room around the text the box shows the layout of one and of two lines."""

    @classmethod
    def setUpClass(cls):
        ini = "[Subtitle]\nAutoPosition=0\nSubtitlePosX=400\nSubtitlePosY=300\nPaddingX=40\nPaddingY=10\n"
        cls.demo = DemoRun(e2e_support.ARGS.build + "-ini", e2e_support.ARGS.build, [
            "2:voice=0x%08x" % LINE, "2:png=line",
            "3:voice=0x%08x" % TWO_LINES, "3:png=two_lines",
        ], size=(800, 600), ini=ini).execute()

    def test_box_centred_on_position_from_ini(self):
        self.assert_ran(self.demo)
        self.assert_centred(changed_area(self.demo.image("line"), CLEAR), (400, 300), "line")

    def test_two_lines_make_the_box_one_line_taller(self):
        one = changed_area(self.demo.image("line"), CLEAR)
        two = changed_area(self.demo.image("two_lines"), CLEAR)
        self.assert_centred(two, (400, 300), "two lines")
        self.assertAlmostEqual(two.height - one.height, 30, delta=2, msg=f"{one} then {two}")
        self.assertGreater(two.light_bottom - two.light_top, 45, two)


class UnsupportedProgram(RunCheck):
    """In a program that is neither build the plug-in shows one error box and stays inert."""

    @classmethod
    def setUpClass(cls):
        cls.demo = DemoRun("unsupported", "none", []).execute()

    def test_one_error_box_then_a_normal_end(self):
        self.assert_ran(self.demo)
        boxes = [line for line in self.demo.lines if line.startswith("message box:")]
        self.assertEqual(boxes, ['message box: caption="Error" text="Unsupported executable version"'])
        self.assertIsNotNone(self.demo.line(r"^message boxes: 1$"))
        self.assertIsNotNone(self.demo.line(r"^Current Exe Version: DX10$"))


def case_classes(build):
    """Test classes of the cases_*.py modules beside this file that run in this
    build: each such class names its builds in BUILDS."""
    here = os.path.dirname(os.path.abspath(__file__))
    classes = []
    for path in sorted(glob.glob(os.path.join(here, "cases_*.py"))):
        module = importlib.import_module(os.path.splitext(os.path.basename(path))[0])
        for value in vars(module).values():
            if isinstance(value, type) and issubclass(value, unittest.TestCase) and build in getattr(value, "BUILDS", ()):
                classes.append(value)
    return classes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", choices=["dx9", "dx10", "none"], required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--checker", required=True, help="orvanta-check.exe")
    parser.add_argument("--test-fonts", help="the folder of the typesetting test fonts")
    parser.add_argument("-k", dest="only", help="run only the test classes whose name contains this")
    args, _ = parser.parse_known_args()
    for name in ("demo", "plugin", "wine_run", "font", "artifacts", "checker"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    os.makedirs(args.artifacts, exist_ok=True)
    e2e_support.ARGS = args
    loader = unittest.TestLoader()
    if args.build == "none":
        classes = [UnsupportedProgram]
    else:
        classes = [SubtitleFrames, SettingsFromIni]
    classes += case_classes(args.build)
    if args.only:
        classes = [c for c in classes if args.only in c.__name__]
    suite = unittest.TestSuite([loader.loadTestsFromTestCase(c) for c in classes])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    print("artefacts: " + args.artifacts)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
