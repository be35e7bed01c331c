"""One run per build through what a player and a translator meet: a voice line
the game reports again, subtitles.json replaced by a copy cut short while a
line plays, and typing into the settings window while subtitles come and go.

The settings key is a letter here ("ToggleKey=81", Q), so that typing it into
the text box is tried too. The stand-in game counts the characters that reach
its own window procedure."""

import os
import re

import e2e_support
from e2e_support import CLEAR, DemoRun, RunCheck, windows_path
from frame_checks import changed_area

REPEATED = 0x1A000201
HELD = 0x1A000202
ONLY_WHOLE = 0x1A000203
WORD_LINE = 0x1A000204
VK_Q = 0x51
WORD = "Wonderful"


def subtitles(only_whole_text):
    return ('{\n'
            ' "0x1a000201": "<duration=14>Short<wait=2>A much longer second segment<wait=12>",\n'
            ' "0x1a000202": "<duration=600>Held while the file is cut",\n'
            ' "0x1a000203": "<duration=600>%s",\n'
            ' "0x1a000204": "%s"\n'
            '}\n' % (only_whole_text, WORD))


WHOLE = subtitles("Only the whole file has this")
WHOLE_AGAIN = subtitles("Only the whole file has this line, now longer")
# Cut inside the second pair's text: the first pair is whole.
CUT = WHOLE[:WHOLE.index("Held while") + 4]


class RepeatsReloadsAndTyping(RunCheck):
    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        run = DemoRun(build + "-repeat-input", build, [], size=(1280, 720), subtitles=WHOLE,
                      ini="[Subtitle]\nToggleKey=%d\nLogVoiceLines=1\n" % VK_Q,
                      extra_files={"subtitles-cut.json": CUT.encode(),
                                   "subtitles-whole.json": WHOLE_AGAIN.encode()})
        out = windows_path(run.out)
        # Between a rewrite and the line that shows it: a look that sees the
        # change, a second look a second later that finds it settled, the read,
        # and the frame that swaps the table in.
        settle = ["sleep=1100", "sleep=1100", "sleep=1100", "sleep=600"]
        events = [
            # The same identifier during its line, and again after it ended.
            "2:voice=0x%08x" % REPEATED, "2:png=first",
            "3:sleep=2500", "3:png=second",
            "4:voice=0x%08x" % REPEATED, "4:png=repeated",
            # Past the line's end, however quickly the frames come.
            "5:sleep=12000", "5:png=ended",
            "6:voice=0x%08x" % REPEATED, "6:png=again",
            # A copy cut short while a line plays, then the whole file again.
            "7:voice=0x%08x" % HELD, "7:png=held",
            "8:copy=subtitles-cut.json,subtitles.json",
        ]
        events += ["%d:%s" % (9 + i, e) for i, e in enumerate(settle)]
        events += [
            "13:voice=0x%08x" % ONLY_WHOLE, "13:png=after_cut",
            "14:copy=subtitles-whole.json,subtitles.json",
        ]
        events += ["%d:%s" % (15 + i, e) for i, e in enumerate(settle)]
        events += [
            # Heard again while its line plays, but the table was reloaded: the new text.
            "19:voice=0x%08x" % ONLY_WHOLE, "19:png=after_whole",
            "20:voice=0x%08x" % WORD_LINE, "20:png=word_line",
            # The settings window, its "Show subtitle" ticked, the empty text box clicked
            # into, then the word typed one character per frame while a voice line arrives.
            "21:key=%d" % VK_Q,
            "23:click=" + e2e_support.SHOW_SUBTITLE_CLICK, "25:click=" + e2e_support.TEXT_BOX_CLICK,
        ]
        for i, c in enumerate(WORD):
            events.append("%d:type=%s" % (27 + i, c))
        events += [
            "29:voice=0x%08x" % REPEATED,
            "37:png=preview",
            "38:key=%d" % VK_Q, "40:png=after_q",
            "41:copy=Orvanta.log,%s\\Orvanta.log" % out,
            "41:copy=Orvanta-voicelines.log,%s\\Orvanta-voicelines.log" % out,
        ]
        run.events = events
        cls.demo = run.execute()
        cls.log = cls.read(os.path.join(run.out, "Orvanta.log"))
        cls.heard = cls.read(os.path.join(run.out, "Orvanta-voicelines.log"))

    @staticmethod
    def read(path):
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", newline="") as f:
            return f.read()

    def subtitle(self, name):
        """The subtitle's area: right of the settings window (and of the mouse cursor it draws)."""
        image = self.demo.image(name)
        return changed_area(image, CLEAR, (310, 0, image.width, image.height))

    def settings_window(self, name):
        return changed_area(self.demo.image(name), CLEAR, (0, 0, 300, 300))

    def test_a_repeat_during_the_line_is_dropped_and_after_it_shows_again(self):
        self.assert_ran(self.demo)
        first = self.subtitle("first")
        second = self.subtitle("second")
        self.assert_subtitle(first, 640, "first segment")
        self.assert_subtitle(second, 640, "second segment")
        self.assertGreater(second.width, first.width + 200, f"{first} then {second}")
        self.assertEqual(self.subtitle("repeated"), second, "the repeat restarted the line")
        self.assertIsNone(self.subtitle("ended"))
        self.assertEqual(self.subtitle("again"), first, "heard again after the line ended: not shown")
        # Every report is logged, the dropped repeat included.
        ids = [line.split(" ")[1] for line in self.heard.splitlines()]
        self.assertEqual(ids.count("0x%08x" % REPEATED), 4, self.heard)

    def test_a_file_cut_short_keeps_the_table_and_the_whole_file_reloads(self):
        self.assert_subtitle(self.subtitle("held"), 640, "held line")
        after_cut = self.subtitle("after_cut")
        self.assert_subtitle(after_cut, 640, "a line only the whole file has, after the cut copy")
        path = re.escape(self.demo.folder + "\\subtitles.json")
        self.assertIsNotNone(self.demo.line(
            r"^\[SubtitleEngine\] Reload of %s failed: the file is incomplete \(it ends inside a string\); "
            r"keeping the 4 entries in use$" % path), "\n".join(self.demo.lines))
        self.assertIsNotNone(self.demo.line(r"^\[SubtitleEngine\] Reloaded %s: 4 entries$" % path))
        after_whole = self.subtitle("after_whole")
        self.assert_subtitle(after_whole, 640, "the new text")
        self.assertGreater(after_whole.width, after_cut.width + 100, f"{after_cut} then {after_whole}")

    def test_typing_stays_in_the_settings_window(self):
        typing = [line for line in self.demo.lines
                  if re.match(r"^frame (\d+): game window got", line) and int(line.split()[1][:-1]) > 21]
        self.assertEqual(typing, [], "characters reached the game")
        self.assertIsNotNone(self.settings_window("preview"), "no settings window")
        # The preview holds the whole word: its box is the voice line's with the same text.
        preview = self.subtitle("preview")
        word = self.subtitle("word_line")
        self.assert_subtitle(word, 640, "the word as a voice line")
        self.assert_subtitle(preview, 640, "the preview")
        self.assertEqual((preview.left, preview.width, preview.height), (word.left, word.width, word.height))

    def test_the_settings_key_typed_into_the_text_box_leaves_the_window_open(self):
        self.assertIsNotNone(self.settings_window("after_q"), "the letter closed the window")
        preview = self.subtitle("preview")
        after = self.subtitle("after_q")
        self.assert_subtitle(after, 640, "the preview with the letter")
        self.assertGreater(after.width, preview.width, f"{preview} then {after}: the letter was not typed")
