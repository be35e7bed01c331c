"""End-to-end cases of the renderer hooks: device resets the way games make
them, and start-up with no window in front."""

import re

import e2e_support
from e2e_support import CLEAR, TWO_LINES, DemoRun, RunCheck
from frame_checks import changed_area

SETTINGS_REGION = (0, 0, 900, 600)  # left of Dear ImGui's own mouse cursor


class DeviceResets(RunCheck):
    """Resets before the overlay's first frame, several in one frame, in a row
    over frames, and one that fails because the game still holds a resource
    (Direct3D 9: a texture in D3DPOOL_DEFAULT; Direct3D 10: a reference to the
    back buffer) before one that succeeds: the subtitle is drawn as before after each,
    and F1 still opens the settings window."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-resets", build, [
            "1:reset",
            "2:voice=0x%08x" % TWO_LINES, "2:png=line",
            "3:reset", "3:reset", "3:reset", "4:png=after_resets_in_one_frame",
            "5:reset", "6:reset", "7:reset", "7:png=after_resets_in_a_row",
            "8:reset=held", "9:reset=held", "10:reset", "10:png=after_failed_reset",
            "11:reset", "11:reset", "11:f1", "12:png=settings_open",
        ]).execute()

    def test_runs_to_its_end(self):
        self.assert_ran(self.demo)
        for frame in (1, 3, 5, 6, 7, 10, 11):
            self.assertIsNotNone(self.demo.line(r"^frame %d: reset 1920x1080 ok$" % frame), "\n".join(self.demo.lines))

    def test_held_resource_makes_the_reset_fail(self):
        for frame in (8, 9):
            self.assertIsNotNone(self.demo.line(r"^frame %d: reset held failed$" % frame), "\n".join(self.demo.lines))

    def test_subtitle_unchanged_after_each_kind_of_reset(self):
        line = self.demo.subtitle("line")
        self.assert_subtitle(line, 960, "line")
        for name in ("after_resets_in_one_frame", "after_resets_in_a_row", "after_failed_reset"):
            with self.subTest(name):
                self.assertEqual(self.demo.subtitle(name), line)

    def test_f1_after_resets_opens_the_settings_window(self):
        window = changed_area(self.demo.image("settings_open"), CLEAR, SETTINGS_REGION)
        self.assertIsNotNone(window, "no settings window")
        self.assertEqual((window.left, window.top), (0, 0), window)
        self.assertGreater(window.bottom, 500, window)


class NoWindowInFront(RunCheck):
    """Start-up with no window in front: the stand-in game shows a small
    window and closes it before loading the plug-in (so that not even Wine's
    desktop window counts as in front), waits with no window of its own until
    a thread the plug-in started has ended, and only then creates its game
    window. The plug-in must have hooked the renderer on its own hidden window
    by then: its hook is there at the first frame, and it draws the subtitle.
    Before the mend, the Direct3D 9 hook failed with its message box, and the
    Direct3D 10 one waited for the game window to come to the front."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-no-window-in-front", build, [
            "--no-foreground", "--hook-timeout=120",
            "2:voice=0x%08x" % TWO_LINES, "2:png=line",
        ]).execute()

    def test_hooked_before_the_game_window_existed(self):
        self.assert_ran(self.demo)
        output = "\n".join(self.demo.lines)
        # A window of another program in front (a crash dialog left by an earlier run, say) is
        # the other case the plug-in must cope with: no device can be made on it either.
        self.assertIsNotNone(self.demo.line(r"^demo: (no window|a window of another program) in front$"), output)
        self.assertIsNotNone(self.demo.line(r"^demo: a thread of the plug-in ended$"), output)
        self.assertIsNotNone(self.demo.line(r"^message boxes: 0$"), output)
        hooked = self.demo.line(r"^demo: hook in place after \d+ frames$")
        self.assertEqual(hooked, "demo: hook in place after 0 frames", output)

    def test_subtitle_drawn(self):
        self.assert_subtitle(self.demo.subtitle("line"), 960, "line")


class TypingInTheSettingsWindow(RunCheck):
    """Characters typed while the settings window's text box is active reach
    the text box and not the game's window procedure; with the window closed,
    the game gets them."""

    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        cls.demo = DemoRun(build + "-typing", build, [
            "2:type=abc",
            # As in the main run: tick "Show subtitle", click into the text box, then type.
            "3:f1", "5:click=" + e2e_support.SHOW_SUBTITLE_CLICK, "7:click=" + e2e_support.TEXT_BOX_CLICK,
            "9:type=Typed preview", "11:png=preview",
            "12:f1", "14:type=de",
        ]).execute()

    def test_game_gets_characters_only_while_the_text_box_is_not_active(self):
        self.assert_ran(self.demo)
        got = [line for line in self.demo.lines if "game window got" in line]
        self.assertEqual(got, ["frame 2: game window got 3 characters", "frame 14: game window got 2 characters"])
        self.assert_subtitle(self.demo.subtitle("preview"), 960, "preview")
