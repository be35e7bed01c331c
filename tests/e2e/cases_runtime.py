"""The runtime in the stand-in game: the plug-in's log file, the voice lines
heard, subtitles.json rewritten while the game runs, and the game's pause.

Files the plug-in writes beside itself are copied into the run's artefacts
folder by the demo's own copy event before it ends, since the run's folder
goes away with the run."""

import os
import re

import e2e_support
from e2e_support import CLEAR, DemoRun, RunCheck, windows_path
from frame_checks import changed_area

LINE = 0x1A000123
UNKNOWN = 0x1A0000FF  # no subtitle in any file of these runs

OLD = '{"0x1a000123": "<duration=60>Old text"}'
NEW = '{"0x1a000123": "<duration=60>A new and much longer text for the same line"}'
BROKEN = "{ }\n"  # opens and reads, but holds no entry

HEARD = re.compile(r"^\d+\.\d{3} 0x[0-9a-f]{8} (subtitle|missing)$")


def read_text(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


class RuntimeFiles(RunCheck):
    """One run: the log file from the first line on, voice lines logged with
    "LogVoiceLines=1", and subtitles.json rewritten twice, well and badly."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        run = DemoRun(build + "-runtime-files", build, [], subtitles=OLD, ini="[Subtitle]\nLogVoiceLines=1\n",
                      extra_files={"subtitles-new.json": NEW.encode(), "subtitles-broken.json": BROKEN.encode()})
        out = windows_path(run.out)
        # Between a rewrite and the line that shows it: a look that sees the
        # change, a second look a second later that finds it settled, the read,
        # and the frame that swaps the table in.
        settle = ["sleep=1100", "sleep=1100", "sleep=1100", "sleep=600"]
        events = ["2:voice=0x%08x" % LINE, "2:voice=0x%08x" % UNKNOWN, "2:png=old",
                  "3:copy=subtitles-new.json,subtitles.json"]
        events += ["%d:%s" % (4 + i, e) for i, e in enumerate(settle)]
        events += ["8:voice=0x%08x" % UNKNOWN, "8:voice=0x%08x" % LINE, "8:png=new",
                   "9:copy=subtitles-broken.json,subtitles.json"]
        events += ["%d:%s" % (10 + i, e) for i, e in enumerate(settle)]
        events += ["14:voice=0x%08x" % UNKNOWN, "14:voice=0x%08x" % LINE, "14:png=after_broken",
                   "15:copy=Orvanta.log,%s\\Orvanta.log" % out,
                   "15:copy=Orvanta-voicelines.log,%s\\Orvanta-voicelines.log" % out]
        run.events = events
        cls.build = build
        cls.demo = run.execute()
        cls.log = read_text(os.path.join(run.out, "Orvanta.log"))
        cls.heard = read_text(os.path.join(run.out, "Orvanta-voicelines.log"))

    def test_log_file_holds_the_start_up_lines(self):
        self.assert_ran(self.demo)
        lines = self.log.split("\n")
        self.assertRegex(lines[0], r"^Orvanta \d+\.\d+\.\d+$")
        version = "DX9" if self.build == "dx9" else "DX10"
        hook = "[DX9Hook]" if self.build == "dx9" else "[DX10Hook]"
        for line in ("Current Exe Version: " + version, hook + " Initialized",
                     "[SubtitleEngine] LOAD complete: 1 entries", "[SubtitleEngine] Text mode: basic"):
            self.assertIn(line, lines)
        # Everything logged reaches the file, in the order printed.
        logged = [line for line in lines if line]
        self.assertEqual([line for line in self.demo.lines if line in logged], logged)

    def test_heard_voice_lines_say_subtitle_or_missing(self):
        lines = self.heard.splitlines()
        for line in lines:
            self.assertRegex(line, HEARD)
        pairs = [line.split(" ", 1)[1] for line in lines]
        self.assertEqual(pairs, ["0x1a000123 subtitle", "0x1a0000ff missing"] + ["0x1a0000ff missing",
                                                                             "0x1a000123 subtitle"] * 2)
        seconds = [float(line.split(" ")[0]) for line in lines]
        self.assertEqual(seconds, sorted(seconds))
        self.assertGreater(seconds[-1] - seconds[0], 4.0, "the rewrites were waited for between them")

    def test_rewritten_file_shows_the_new_text(self):
        old = changed_area(self.demo.image("old"), CLEAR)
        new = changed_area(self.demo.image("new"), CLEAR)
        self.assert_subtitle(old, 960, "old text")
        self.assert_subtitle(new, 960, "new text")
        self.assertGreater(new.width, old.width + 200, f"the new text is much longer: {old} {new}")
        path = re.escape(self.demo.folder + "\\subtitles.json")
        self.assertIsNotNone(self.demo.line(r"^\[SubtitleEngine\] Reloaded %s: 1 entries$" % path))

    def test_broken_rewrite_keeps_the_old_lines_and_says_why(self):
        new = changed_area(self.demo.image("new"), CLEAR)
        after = changed_area(self.demo.image("after_broken"), CLEAR)
        self.assert_subtitle(after, 960, "after the broken rewrite")
        self.assertEqual((after.left, after.width, after.height), (new.left, new.width, new.height))
        reason = ("[SubtitleEngine] Reload of %s\\subtitles.json failed: the file holds no entry; "
                  "keeping the 1 entries in use" % self.demo.folder)
        self.assertIn(reason, self.log.split("\n"))


class PausedSubtitle(RunCheck):
    """A subtitle stays while the game is paused and goes on after the resume.
    The line starts in the frame the game pauses, so its time stands still
    from its first frame however slowly the emulated frames come: its first
    segment, 5 s long, outlives a 6 s pause and gives way to the second
    segment 5.5 s after the resume. (A line already running when the pause
    comes is tested in-process with a clock of its own.)"""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-pause", build, [
            "2:pause", "2:voice=0x%08x" % LINE, "2:png=started",
            "3:sleep=6000", "3:png=paused",
            "4:resume=5", "4:png=resumed",
            "5:sleep=5500", "5:png=continued",
        ], subtitles={"0x1a000123": "<duration=60>Short<wait=5>A much longer second segment of the line"}).execute()

    def test_subtitle_frozen_during_the_pause_and_continuing_after_it(self):
        self.assert_ran(self.demo)
        started = self.demo.subtitle("started")
        self.assert_subtitle(started, 960, "started in the pause")
        for name in ("paused", "resumed"):
            box = self.demo.subtitle(name)
            self.assert_subtitle(box, 960, name)
            self.assertEqual((box.left, box.width, box.height), (started.left, started.width, started.height),
                             f"{name}: still the first segment")
        continued = self.demo.subtitle("continued")
        self.assert_subtitle(continued, 960, "after the resume")
        self.assertGreater(continued.width, started.width + 200, "the second, longer segment")
