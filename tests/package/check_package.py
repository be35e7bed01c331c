#!/usr/bin/env python3
"""The release archive as a player gets it: made with CPack, unpacked, its
files and guides checked, and the plug-in from it run in the stand-in game
with the archive's sample subtitles.

    check_package.py --cpack CPACK --config CPackConfig.cmake --version X.Y.Z
                     --with-checker 0|1 --readme README.md --demo EXE
                     --wine-run SCRIPT --work DIR
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import CLEAR, CLEAR_HEX, windows_path  # noqa: E402
from frame_checks import changed_area  # noqa: E402
from png_image import read_png  # noqa: E402

ARGS = None


def readme_section(heading):
    """The lines of one "## " section of the README, without the heading."""
    with open(ARGS.readme, encoding="utf-8") as f:
        text = f.read()
    start = text.index("\n## " + heading + "\n") + len(heading) + 5
    end = text.find("\n## ", start)
    return text[start:end if end != -1 else len(text)]


class ReleaseArchive(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(ARGS.work, ignore_errors=True)
        os.makedirs(ARGS.work)
        made = subprocess.run([ARGS.cpack, "-G", "ZIP", "--config", ARGS.config, "-B", ARGS.work],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        cls.cpack_output = made.stdout
        cls.archive = os.path.join(ARGS.work, "Orvanta-%s.zip" % ARGS.version)
        cls.folder = os.path.join(ARGS.work, "unpacked")
        if os.path.exists(cls.archive):
            with zipfile.ZipFile(cls.archive) as archive:
                cls.names = sorted(archive.namelist())
                archive.extractall(cls.folder)

    def setUp(self):
        self.assertTrue(os.path.exists(self.archive), self.cpack_output)

    def read_text(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read().decode("utf-8")

    def test_archive_holds_the_player_files_at_its_root(self):
        expected = ["Orvanta.asi", "README-players.txt", "README-translators.txt", "sample/subtitles.json",
                    "licenses/DearImGui-LICENSE.txt", "licenses/FriBidi-COPYING.txt", "licenses/FriBidi-NOTICE.txt",
                    "licenses/HarfBuzz-COPYING.txt", "licenses/MinHook-LICENSE.txt"]
        if ARGS.with_checker == "1":
            expected += ["orvanta-check.exe", "licenses/stb-copyright.txt"]
        self.assertEqual([n for n in self.names if not n.endswith("/")], sorted(expected))
        sample = os.path.join(os.path.dirname(ARGS.readme), "demo", "sample", "subtitles.json")
        with open(sample, "rb") as original, open(os.path.join(self.folder, "sample", "subtitles.json"), "rb") as f:
            self.assertEqual(f.read(), original.read())
        # Debugging information is left out: the build's plug-in is several times larger.
        self.assertLess(os.path.getsize(os.path.join(self.folder, "Orvanta.asi")), 8 * 1024 * 1024)

    def test_guides_are_the_readme_sections_as_plain_text(self):
        cases = [
            ("README-players.txt", "For players", "for players", "## For subtitle translators"),
            ("README-translators.txt", "For subtitle translators", "for subtitle translators",
             "## For developers"),
        ]
        for name, heading, title, next_heading in cases:
            with self.subTest(guide=name):
                guide = self.read_text(name)
                self.assertNotIn("\n", guide.replace("\r\n", ""), "lines end in CR LF for Notepad")
                lines = guide.split("\r\n")
                self.assertEqual(lines[0], "Orvanta %s: %s" % (ARGS.version, title))
                self.assertEqual(lines[1], "=" * len(lines[0]))
                # Every word of the section is there, without Markdown's marks.
                kept = [line for line in readme_section(heading).splitlines() if not line.startswith("```")]
                words = " ".join(kept).replace("**", "").replace("`", "").split()
                self.assertEqual([w for w in guide.split()[len(lines[0].split()) + 1:]], words)
                self.assertNotIn(next_heading, guide)
                self.assertNotIn("`", guide)

    def run_demo(self, command):
        # Under a loaded machine the emulated game is now and then killed from
        # outside (status 137) as it exits; such a run says nothing of the plug-in.
        for _ in range(2):
            run = subprocess.run(command, cwd=self.folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 timeout=600)
            if run.returncode != 137:
                break
        return run

    def test_plugin_from_the_archive_shows_the_sample_subtitles(self):
        # As a player would: the sample subtitles beside the plug-in.
        shutil.copy(os.path.join(self.folder, "sample", "subtitles.json"), self.folder)
        with open(os.path.join(self.folder, "subtitles.json"), encoding="utf-8") as f:
            entries = json.load(f)
        first = sorted(entries)[0]
        for build in ("dx9", "dx10"):
            with self.subTest(build=build):
                out = os.path.join(ARGS.work, "frames-" + build)
                os.makedirs(out, exist_ok=True)
                command = [ARGS.wine_run, ARGS.demo, build,
                           "--plugin=" + windows_path(os.path.join(self.folder, "Orvanta.asi")),
                           "--out=" + windows_path(out), "--clear=" + CLEAR_HEX,
                           "1:png=before", "2:voice=" + first, "2:png=line"]
                run = self.run_demo(command)
                lines = [line.rstrip("\r") for line in run.stdout.decode("utf-8", "replace").splitlines()]
                log = "\n".join(lines)
                self.assertEqual(run.returncode, 0, log)
                self.assertIn("demo: end", lines, log)
                self.assertIn("message boxes: 0", lines, log)
                self.assertIn("[SubtitleEngine] LOAD complete: %d entries" % len(entries), lines, log)
                self.assertIsNone(changed_area(read_png(os.path.join(out, "before.png")), CLEAR))
                line = read_png(os.path.join(out, "line.png"))
                box = changed_area(line, CLEAR, (0, 600, line.width, line.height))
                self.assertIsNotNone(box, "no subtitle drawn")
                self.assertAlmostEqual(box.centre[0], 960, delta=1.5, msg=str(box))
                self.assertGreater(box.light, 40, str(box))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("cpack", "config", "version", "with-checker", "readme", "demo", "wine-run", "work"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
