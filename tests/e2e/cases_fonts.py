"""A damaged subtitles.ttf: a font file cut short must not take the game down.
The plug-in checks the file before Dear ImGui reads it, logs why it is not
used, and draws the subtitles in the fallback font."""

import e2e_support
from e2e_support import TWO_LINES, DemoRun, RunCheck

CUTS = (1024, 64 * 1024, 600 * 1024)


class CutFontFallsBack(RunCheck):
    BUILDS = ("dx9", "dx10")

    @classmethod
    def setUpClass(cls):
        build = e2e_support.ARGS.build
        with open(e2e_support.ARGS.font, "rb") as f:
            font = f.read()
        cls.runs = {}
        for size in CUTS:
            cls.runs[size] = DemoRun("%s-font-cut-%d" % (build, size), build, [
                "2:voice=0x%08x" % TWO_LINES, "2:png=line",
            ], font=font[:size]).execute()

    def test_runs_to_its_end_with_the_reason_logged_and_a_subtitle_drawn(self):
        for size, run in self.runs.items():
            with self.subTest(size=size):
                self.assert_ran(run)
                self.assertIsNotNone(run.line(r"^subtitles\.ttf is not usable: .+$"), "\n".join(run.lines))
                self.assertIsNotNone(run.line(r"^Font failed to load!$"))
                self.assertIsNotNone(run.line(r"^Subtitle font: "), "\n".join(run.lines))
                self.assert_subtitle(run.subtitle("line"), 960, "line")
