#!/usr/bin/env python3
"""The page that orvanta-check --render writes, opened in a real browser
(Debian's Chromium, headless): the filter hides the entries without the
chosen rule, and a screenshot of the page shows the pictures. The rendered
folder and the screenshot stay in the artefacts folder to be looked at.

    page_in_browser.py --checker ORVANTA_CHECK --font TTF --artifacts DIR
"""

import argparse
import html.parser
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from png_image import read_png  # noqa: E402

ARGS = None
SUBTITLES = {
    "0x1a000301": "<duration=3>A clean line",
    "0x1a000302": "<duration=3><i>A tag drawn as text</i>",
    "0x1a000303": "<duration=3>مرحبا بك في اللعبة",
    "0x1a000304": "<duration=3>Another <b>tagged</b> line<wait=1>and its second segment",
}
TAGGED = {"0x1a000302", "0x1a000304"}


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise unittest.SkipTest("Chromium is not installed (scripts/setup.sh installs it)")


def browse(url, *options):
    command = [chromium(), "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
               "--allow-file-access-from-files", "--virtual-time-budget=3000", *options, url]
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=180, check=True)


class Articles(html.parser.HTMLParser):
    """The entries of a page's DOM: key -> whether it is hidden."""

    def __init__(self):
        super().__init__()
        self.hidden = {}

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        classes = (attrs.get("class") or "").split()
        if tag == "article" and "entry" in classes:
            self.hidden[attrs["data-key"]] = "hidden" in classes


class RenderedPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = os.path.join(ARGS.artifacts, "page")
        shutil.rmtree(ARGS.artifacts, ignore_errors=True)
        os.makedirs(ARGS.artifacts)
        source = os.path.join(ARGS.artifacts, "subtitles.json")
        with open(source, "w", encoding="utf-8") as f:
            json.dump(SUBTITLES, f, ensure_ascii=False, indent=1)
        cls.check = subprocess.run([ARGS.checker, "--render=" + cls.folder, "--font=" + ARGS.font,
                                    "--display=1280x720", source],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        cls.url = "file://" + os.path.abspath(os.path.join(cls.folder, "index.html"))

    def test_checker_wrote_the_page(self):
        self.assertEqual(self.check.returncode, 0, self.check.stderr.decode())
        self.assertIn(b"wrote 5 pictures and index.html", self.check.stderr)

    def test_rule_filter_hides_entries_without_the_rule(self):
        for view, expect_hidden in [("", set()),
                                    ("#rule=unknown-tag", set(SUBTITLES) - TAGGED),
                                    ("#severity=none", TAGGED),
                                    ("#search=second segment", set(SUBTITLES) - {"0x1a000304"})]:
            with self.subTest(view=view):
                dom = browse(self.url + view.replace(" ", "%20"), "--dump-dom").stdout.decode("utf-8")
                articles = Articles()
                articles.feed(dom)
                self.assertEqual(set(articles.hidden), set(SUBTITLES))
                self.assertEqual({key for key, hidden in articles.hidden.items() if hidden}, expect_hidden)

    def test_screenshot_shows_the_pictures(self):
        shot = os.path.join(ARGS.artifacts, "page.png")
        browse(self.url, "--screenshot=" + shot, "--window-size=1400,1000")
        image = read_png(shot)
        # The pictures are bands over mid grey with a dark box: count their pixels on screen.
        grey = box = 0
        for y in range(0, image.height, 2):
            for x in range(0, image.width, 2):
                r, g, b = image.pixel(x, y)
                if r == g == b == 128:
                    grey += 1
                elif r == g == b and 60 <= r <= 68:
                    box += 1
        self.assertGreater(grey, 20000, "no picture band on the page")
        self.assertGreater(box, 1000, "no subtitle box in the pictures")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--artifacts", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
