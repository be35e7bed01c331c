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
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_checks import changed_area  # noqa: E402
from png_image import read_png  # noqa: E402

ARGS = None
CLEAR = (0x3C, 0x78, 0xB4)
CLEAR_HEX = "3C78B4"

LINE = 0x1A000123
WAIT_LINE = 0x1A000124
ARABIC_LINE = 0x1A000125
TWO_LINES = 0x1A000126
SUBTITLES = {
    "0x1a000123": "<duration=3>Hello from the stand-in game",
    "0x1a000124": "<duration=20>Short<wait=2.5>A much longer second segment of the line",
    "0x1a000125": "<duration=20>مرحبا بك في اللعبة",
    "0x1a000126": "<duration=120>The first of two lines is longer\nSecond line",
}

SITES = {
    "dx9": {"pause": 0xC77B69, "resume": 0xC774C5, "voice": 0x7E8555},
    "dx10": {"pause": 0xE4BB29, "resume": 0xE4B485, "voice": 0xC56625},
}


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class DemoRun:
    """One run of the stand-in game with the plug-in and its files."""

    def __init__(self, name, build, events, size=(1920, 1080), ini=None):
        self.name = name
        self.build = build
        self.events = events
        self.size = size
        self.ini = ini
        self.out = os.path.join(ARGS.artifacts, name)
        self.folder = None  # where the plug-in ran from, as Windows sees it
        self.lines = []
        self.returncode = None
        self._images = {}

    def execute(self):
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        with tempfile.TemporaryDirectory(prefix="orvanta-e2e-") as folder:
            self.folder = windows_path(folder)
            plugin = os.path.join(folder, "Orvanta.asi")
            shutil.copy(ARGS.plugin, plugin)
            shutil.copy(ARGS.font, os.path.join(folder, "subtitles.ttf"))
            with open(os.path.join(folder, "subtitles.json"), "w", encoding="utf-8") as f:
                json.dump(SUBTITLES, f, ensure_ascii=False, indent=1)
            if self.ini is not None:
                with open(os.path.join(folder, "Orvanta.ini"), "w", encoding="utf-8") as f:
                    f.write(self.ini)
            command = [ARGS.wine_run, ARGS.demo, self.build, "--plugin=" + windows_path(plugin),
                       "--out=" + windows_path(self.out), "--size=%dx%d" % self.size, "--clear=" + CLEAR_HEX]
            # The plug-in's own files are found beside it; Dear ImGui's imgui.ini goes to the
            # current folder, which is the run's folder too.
            result = subprocess.run(command + self.events, cwd=folder, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=900)
        output = result.stdout.decode("utf-8", "replace")
        with open(os.path.join(self.out, "output.txt"), "w", encoding="utf-8") as f:
            f.write(output)
        self.lines = [line.rstrip("\r") for line in output.splitlines()]
        self.returncode = result.returncode
        return self

    def line(self, pattern):
        """The first output line that matches pattern, or None."""
        return next((line for line in self.lines if re.search(pattern, line)), None)

    def image(self, name):
        if name not in self._images:
            self._images[name] = read_png(os.path.join(self.out, name + ".png"))
        return self._images[name]

    def subtitle(self, name):
        """The changed area of the frame below its top 600 rows (where the settings window lives)."""
        image = self.image(name)
        return changed_area(image, CLEAR, (0, 600, image.width, image.height))


class RunCheck(unittest.TestCase):
    maxDiff = None

    def assert_ran(self, run):
        self.assertEqual(run.line(r"^demo: end$"), "demo: end", "\n".join(run.lines))
        self.assertEqual(run.returncode, 0)

    def assert_subtitle(self, box, centre_x, label):
        """A dark box centred horizontally on centre_x with light text inside."""
        self.assertIsNotNone(box, f"{label}: no subtitle box")
        self.assertAlmostEqual(box.centre[0], centre_x, delta=1.5, msg=f"{label}: {box}")
        self.assertGreater(box.dark, box.width * box.height // 3, f"{label}: box not darker than the frame: {box}")
        self.assertGreater(box.light, 40, f"{label}: no light text in the box: {box}")

    def assert_centred(self, box, centre, label):
        self.assert_subtitle(box, centre[0], label)
        self.assertAlmostEqual(box.centre[1], centre[1], delta=1.5, msg=f"{label}: {box}")


class SubtitleFrames(RunCheck):
    """The main run: a subtitle's life, its kinds of text, a device reset, the
    settings window with a typed preview, and the three code sites."""

    @classmethod
    def setUpClass(cls):
        cls.build = ARGS.build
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
            "12:click=17,97", "14:click=150,330", "16:type=Typed preview", "18:png=preview",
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
    """Orvanta.ini moves the box and pads it; with room around the text the
    box shows the layout of one and of two lines."""

    @classmethod
    def setUpClass(cls):
        ini = "[Subtitle]\nSubtitlePosX=400\nSubtitlePosY=300\nPaddingX=40\nPaddingY=10\n"
        cls.demo = DemoRun(ARGS.build + "-ini", ARGS.build, [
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


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", choices=["dx9", "dx10", "none"], required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--artifacts", required=True)
    ARGS, _ = parser.parse_known_args()
    for name in ("demo", "plugin", "wine_run", "font", "artifacts"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    os.makedirs(ARGS.artifacts, exist_ok=True)
    loader = unittest.TestLoader()
    if ARGS.build == "none":
        suite = loader.loadTestsFromTestCase(UnsupportedProgram)
    else:
        suite = unittest.TestSuite([loader.loadTestsFromTestCase(SubtitleFrames),
                                    loader.loadTestsFromTestCase(SettingsFromIni)])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    print("artefacts: " + os.path.abspath(ARGS.artifacts))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
