"""End-to-end cases of what real engines do that the plain stand-in game does
not: render-target passes before the back buffer, a second window presented
every frame, a new device made on the game's window, rendering on a thread
other than the window's, and a game thread passing the voice-line site while
the plug-in patches it."""

import re

import e2e_support
from e2e_support import ARABIC_LINE, CLEAR, TWO_LINES, DemoRun, RunCheck
from frame_checks import changed_area

PASS_COLOR = (0x80, 0x40, 0x20)
# The subtitle box's background, black at half opacity, over the clear colour once; twice would be darker.
ONCE = tuple(c // 2 for c in CLEAR)
TWICE = tuple(c // 4 for c in CLEAR)


def count_pixels(image, box, colour):
    return sum(1 for y in range(box.top, box.bottom) for x in range(box.left, box.right)
               if all(abs(a - b) <= 1 for a, b in zip(image.pixel(x, y), colour)))


class EngineFrames(RunCheck):
    """Two render-target passes and a second window every frame (Direct3D 10:
    the second window presents first, and the last pass's texture is still
    bound when the frame is presented), then a new device on the game's window
    and a reset of it."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-engine", build, [
            "--passes=2", "--second-window",
            "2:voice=0x%08x" % TWO_LINES,
            "3:png=frame", "3:png=pass1,pass=1", "3:png=pass2,pass=2", "3:png=second,second",
            "4:recreate", "5:png=after_recreate",
            "6:voice=0x%08x" % ARABIC_LINE, "6:png=new_line",
            "7:reset", "8:png=after_reset",
        ], size=(640, 480)).execute()

    def test_subtitle_drawn_once_into_the_frame_and_into_no_texture(self):
        self.assert_ran(self.demo)
        box = changed_area(self.demo.image("frame"), CLEAR)
        self.assert_subtitle(box, 320, "frame")
        image = self.demo.image("frame")
        self.assertGreater(count_pixels(image, box, ONCE), box.dark * 8 // 10, f"box not blended once: {box}")
        self.assertEqual(count_pixels(image, box, TWICE), 0, "box drawn more than once")
        for name in ("pass1", "pass2"):
            with self.subTest(name):
                self.assertIsNone(changed_area(self.demo.image(name), PASS_COLOR))

    def test_second_window_stays_clean(self):
        second = self.demo.image("second")
        self.assertEqual((second.width, second.height), (320, 240))
        self.assertIsNone(changed_area(second, CLEAR))

    def test_new_device_draws_and_the_old_one_is_freed(self):
        output = "\n".join(self.demo.lines)
        self.assertIsNotNone(self.demo.line(r"^frame 4: recreate ok$"), output)
        self.assertIsNotNone(self.demo.line(r"^frame 4: old device released, 0 references left$"), output)
        # The line on screen carries over, a new line is drawn, and a reset of the new device keeps it.
        frame = changed_area(self.demo.image("frame"), CLEAR)
        self.assertEqual(changed_area(self.demo.image("after_recreate"), CLEAR), frame)
        new_line = changed_area(self.demo.image("new_line"), CLEAR)
        self.assert_subtitle(new_line, 320, "new line")
        self.assertNotEqual(new_line, frame)
        self.assertRegex(self.demo.line(r"^frame 7: reset") or "", r"reset 640x480 ok$")
        self.assertEqual(changed_area(self.demo.image("after_reset"), CLEAR), new_line)


class RenderThread(RunCheck):
    """Frames on a thread of their own, the player's input given on the
    window's thread while they run: clicks and typing reach the settings
    window, and characters typed with it closed reach the game."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-render-thread", build, [
            "--render-thread",
            "2:type=abc",
            # The clicks reach the render thread while it draws: a frame later than on one thread.
            "4:f1", "6:click=" + e2e_support.SHOW_SUBTITLE_CLICK, "8:click=" + e2e_support.TEXT_BOX_CLICK,
            "11:type=Typed preview", "13:png=preview",
            "14:f1", "16:type=de", "18:sleep=500",
        ], size=(1280, 720)).execute()

    def test_typing_and_clicking_work_across_threads(self):
        self.assert_ran(self.demo)
        got = [re.match(r"^frame (\d+): game window got (\d+) characters$", line) for line in self.demo.lines]
        got = [(int(m.group(1)), int(m.group(2))) for m in got if m]
        # The input goes on while frames run: it is counted at the frame of its event or a little later,
        # possibly over two frames.
        before = sum(count for frame, count in got if frame < 5)
        while_open = sum(count for frame, count in got if 5 <= frame < 16)
        after = sum(count for frame, count in got if frame >= 16)
        self.assertEqual((before, while_open, after), (3, 0, 2), got)
        preview = self.demo.subtitle("preview")
        self.assert_subtitle(preview, 640, "preview")


class BusySite(RunCheck):
    """A game thread passes the voice-line site in a loop while the plug-in
    starts and patches it; three runs, each to its end, with the thread's
    registers kept and the subtitle shown."""

    BUILDS = ("dx9", "dx10")
    RUNS = 3

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demos = [DemoRun("%s-busy-site-%d" % (build, run), build, [
            "--busy-site", "2:voice=0x%08x" % TWO_LINES, "3:png=line",
        ], size=(640, 480)).execute() for run in range(cls.RUNS)]

    def test_starts_and_shows_subtitles_every_time(self):
        for run, demo in enumerate(self.demos):
            with self.subTest(run=run):
                self.assert_ran(demo)
                output = "\n".join(demo.lines)
                busy = demo.line(r"^busy site: ")
                self.assertRegex(busy or "", r"^busy site: passes=\d+ patched=[1-9]\d* regs=kept$", output)
                self.assert_subtitle(changed_area(demo.image("line"), CLEAR), 320, "line")
