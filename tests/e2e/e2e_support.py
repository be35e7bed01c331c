"""What every end-to-end test uses: one run of the stand-in game with the
plug-in and its files (DemoRun), and the checks on it (RunCheck).

ARGS is set by run_e2e.py before any test runs."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from frame_checks import changed_area
from png_image import read_png

ARGS = None

# Where the settings window's "Show subtitle" check box and its text box are,
# for the click events of the stand-in game.
SHOW_SUBTITLE_CLICK = "17,97"
TEXT_BOX_CLICK = "150,380"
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

    def __init__(self, name, build, events, size=(1920, 1080), ini=None, subtitles=None, font=True,
                 clear=CLEAR_HEX, extra_files=None):
        self.name = name
        self.build = build
        self.events = events
        self.size = size
        self.ini = ini
        self.subtitles = SUBTITLES if subtitles is None else subtitles
        self.font = font  # True: DejaVu Sans as subtitles.ttf; False: none; bytes: that file
        self.clear = clear
        self.extra_files = extra_files or {}  # file name beside the plug-in -> bytes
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
            if self.font is True:
                shutil.copy(ARGS.font, os.path.join(folder, "subtitles.ttf"))
            elif self.font:
                with open(os.path.join(folder, "subtitles.ttf"), "wb") as f:
                    f.write(self.font)
            with open(os.path.join(folder, "subtitles.json"), "w", encoding="utf-8") as f:
                if isinstance(self.subtitles, str):
                    f.write(self.subtitles)
                else:
                    json.dump(self.subtitles, f, ensure_ascii=False, indent=1)
            for name, content in self.extra_files.items():
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(content)
            if self.ini is not None:
                with open(os.path.join(folder, "Orvanta.ini"), "w", encoding="utf-8") as f:
                    f.write(self.ini)
            command = [ARGS.wine_run, ARGS.demo, self.build, "--plugin=" + windows_path(plugin),
                       "--out=" + windows_path(self.out), "--size=%dx%d" % self.size, "--clear=" + self.clear]
            # The plug-in's files, Dear ImGui's imgui.ini among them, are found and written
            # beside it; the game's current folder is the run's folder too.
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


