#!/usr/bin/env bash
# Builds Orvanta.asi and the stand-in game, runs the plug-in in it with the
# sample subtitles (demo/sample/subtitles.json: English and Arabic lines with
# wait segments), its Orvanta.ini (a padding that fits two-line subtitles) and
# DejaVu Sans as subtitles.ttf, and prints where the frames
# it saved are.
#   scripts/demo.sh [dx9|dx10] [--measure]
# dx9 (the default) or dx10 picks the build of the game to stand in for;
# --measure also compares frame times with and without the plug-in while a
# subtitle is shown. ORVANTA_BUILD_DIR overrides the build folder
# (build/windows).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
scripts/setup.sh

GAME_BUILD=dx9
MEASURE=0
for arg in "$@"; do
    case "$arg" in
        dx9 | dx10) GAME_BUILD="$arg" ;;
        --measure) MEASURE=1 ;;
        *) echo "usage: scripts/demo.sh [dx9|dx10] [--measure]" >&2 && exit 2 ;;
    esac
done

BUILD_DIR="${ORVANTA_BUILD_DIR:-$ROOT/build/windows}"
cmake --preset windows -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target Orvanta orvanta_demo

OUT="$BUILD_DIR/demo/$GAME_BUILD"
rm -rf "$OUT"
mkdir -p "$OUT"
RUN="$(mktemp -d)"
trap 'rm -rf "$RUN"' EXIT
# The plug-in finds its files beside itself, as in the game's plug-in folder.
cp "$BUILD_DIR/bin/Orvanta.asi" "$ROOT/demo/sample/subtitles.json" "$ROOT/demo/sample/Orvanta.ini" "$RUN/"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$RUN/subtitles.ttf"

winpath() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
stand_in_game() {
    (cd "$RUN" && "$ROOT/scripts/wine-run.sh" "$BUILD_DIR/bin/orvanta_demo.exe" "$GAME_BUILD" \
        --plugin="$(winpath "$RUN/Orvanta.asi")" --out="$(winpath "$OUT")" "$@" 2>/dev/null)
}

echo "== the stand-in game ($GAME_BUILD) with Orvanta.asi"
stand_in_game \
    2:voice=0x1a000101 2:png=1-english 3:sleep=3000 3:png=2-english-after-wait \
    4:voice=0x1a000102 4:png=3-arabic 5:sleep=3000 5:png=4-arabic-after-wait \
    6:voice=0x1a000103 6:png=5-two-lines 7:f1 7:png=6-settings-window 8:f1 | tee "$OUT/output.txt"

if [ "$MEASURE" -eq 1 ]; then
    echo "== frame times while a subtitle is shown, with and without the plug-in"
    script=(2:voice=0x1a000104 --frames=30 --stats-from=5)
    stat() { sed -n "s/^stats: .* $2=\\([0-9.]*\\).*/\\1/p" "$1"; }
    with="$OUT/measure-with-plugin.txt"
    without="$OUT/measure-without-plugin.txt"
    stand_in_game "${script[@]}" >"$with"
    stand_in_game --no-plugin "${script[@]}" >"$without"
    grep '^stats:' "$with" | sed 's/^/with plug-in:    /'
    grep '^stats:' "$without" | sed 's/^/without plug-in: /'
    for s in median_ms cpu_mean_ms; do
        awk -v name="$s" -v a="$(stat "$with" "$s")" -v b="$(stat "$without" "$s")" \
            'BEGIN { printf "frame-time ratio with / without, %s: %.3f\n", name, a / b }'
    done
fi

echo
echo "Frames saved in $OUT:"
ls -1 "$OUT"/*.png
