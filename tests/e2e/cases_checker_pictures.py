"""orvanta-check --render draws a subtitle as the plug-in does: for a line in
each text mode (English; Arabic in the basic mode; Arabic in the Unicode
mode; two lines; outline and shadow on, from Orvanta.ini), the checker's
--full-frame picture over the stand-in game's clear colour is compared with
the stand-in game's own frame of that line, drawn by the plug-in with the
same font, scale, display and settings. The checker is the Windows build,
orvanta-check.exe, run under Wine beside the stand-in game."""

import json
import os
import subprocess
import tempfile

import e2e_support
from e2e_support import CLEAR_HEX, DemoRun, RunCheck, windows_path
from png_image import read_png

SIZE = (1280, 720)
# A pixel matches when no channel differs by more than this: the graphics
# card's and the checker's blending and filtering round a little differently.
TOLERANCE = 4
# The share of the frame's pixels that must match.
REQUIRED = 0.99

BASIC = {
    "0x1a000401": "<duration=60>Hello from the stand-in game",
    "0x1a000402": "<duration=60>مرحبا بك في اللعبة",
    "0x1a000403": "<duration=60>The first of two lines is longer\nSecond line",
}
UNICODE = {
    "orvanta:text-order": "unicode",
    "0x1a000411": "<duration=60>لدينا 25 دقيقة فقط!",
    "0x1a000412": "<duration=60>Outlined, with a shadow",
}
DECORATED_INI = ("[Subtitle]\nOutlineSize=2\nShadowEnabled=1\nPaddingX=12\nPaddingY=6\n"
                 "SubtitleColorR=1\nSubtitleColorG=0.9\nSubtitleColorB=0.3\nSubtitleFontScale=1.5\n")


def matching_share(game, checker):
    if (game.width, game.height) != (checker.width, checker.height):
        return 0.0
    matching = 0
    for y in range(game.height):
        a, b = game.rows[y], checker.rows[y]
        if a == b:
            matching += game.width
            continue
        for x in range(game.width):
            if max(abs(a[3 * x + k] - b[3 * x + k]) for k in range(3)) <= TOLERANCE:
                matching += 1
    return matching / (game.width * game.height)


class CheckerPicturesMatchTheGame(RunCheck):
    BUILDS = ("dx9", "dx10")

    @classmethod
    def run_case(cls, name, subtitles, ini):
        build = e2e_support.ARGS.build
        keys = [key for key in subtitles if key.startswith("0x")]
        events = []
        for frame, key in enumerate(keys, start=2):
            events += ["%d:voice=%s" % (frame, key), "%d:png=%s" % (frame, key)]
        demo = DemoRun("%s-checker-%s" % (build, name), build, events, size=SIZE, ini=ini,
                       subtitles=subtitles).execute()
        pictures = os.path.join(demo.out, "checker")
        with tempfile.TemporaryDirectory(prefix="orvanta-render-") as folder:
            source = os.path.join(folder, "subtitles.json")
            with open(source, "w", encoding="utf-8") as f:
                json.dump(subtitles, f, ensure_ascii=False, indent=1)
            command = [e2e_support.ARGS.wine_run, e2e_support.ARGS.checker,
                       "--render=" + windows_path(pictures), "--full-frame", "--background=" + CLEAR_HEX,
                       "--font=" + windows_path(e2e_support.ARGS.font), "--display=%dx%d" % SIZE,
                       windows_path(source)]
            if ini is not None:
                ini_path = os.path.join(folder, "Orvanta.ini")
                with open(ini_path, "w", encoding="utf-8") as f:
                    f.write(ini)
                command.insert(-1, "--ini=" + windows_path(ini_path))
            checked = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        return demo, pictures, keys, checked.stdout.decode("utf-8", "replace")

    @classmethod
    def setUpClass(cls):
        cls.cases = [cls.run_case("basic", BASIC, None), cls.run_case("unicode", UNICODE, DECORATED_INI)]

    def test_pictures_match_the_frames_drawn_in_the_game(self):
        for demo, pictures, keys, output in self.cases:
            self.assert_ran(demo)
            for key in keys:
                with self.subTest(key=key):
                    path = os.path.join(pictures, key + "-1.png")
                    self.assertTrue(os.path.exists(path), output)
                    game = demo.image(key)
                    self.assertIsNotNone(demo.subtitle(key), f"{key}: nothing drawn in the game")
                    share = matching_share(game, read_png(path))
                    print("%s %s: %.4f of the pixels match" % (demo.name, key, share))
                    self.assertGreaterEqual(share, REQUIRED, key)
