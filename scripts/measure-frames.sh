#!/usr/bin/env bash
# Measures what the plug-in adds to the stand-in game's frames. The game runs
# at 64x64, where its own frame is as cheap as it gets, so that the plug-in's
# share shows: without the plug-in, with it idle (no subtitle, no settings
# window) and with a subtitle shown, in a rotating order over several rounds
# in one run, each run a few hundred frames. It prints each round's frame
# times and, per mode, the ratio to the run without the plug-in of the same
# round: the median over the rounds and the spread (lowest to highest), for
# the median frame, the 10th-percentile frame (on a busy machine the one
# least disturbed by other programs) and the processor time per frame.
#   scripts/measure-frames.sh [dx9|dx10] [--rounds=N] [--frames=N]
# dx9 (the default) or dx10 picks the build of the game to stand in for;
# 5 rounds of 300 frames by default. Run it after scripts/setup.sh (or
# scripts/demo.sh) has set the machine up. ORVANTA_BUILD_DIR overrides the
# build folder (build/windows); ORVANTA_PLUGIN measures another Orvanta.asi
# (an earlier build, say) in the same stand-in game.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

GAME_BUILD=dx9
ROUNDS=5
FRAMES=300
for arg in "$@"; do
    case "$arg" in
        dx9 | dx10) GAME_BUILD="$arg" ;;
        --rounds=*) ROUNDS="${arg#--rounds=}" ;;
        --frames=*) FRAMES="${arg#--frames=}" ;;
        *) echo "usage: scripts/measure-frames.sh [dx9|dx10] [--rounds=N] [--frames=N]" >&2 && exit 2 ;;
    esac
done

BUILD_DIR="${ORVANTA_BUILD_DIR:-$ROOT/build/windows}"
cmake --preset windows -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target Orvanta orvanta_demo >/dev/null

RUN="$(mktemp -d)"
trap 'rm -rf "$RUN"' EXIT
cp "${ORVANTA_PLUGIN:-$BUILD_DIR/bin/Orvanta.asi}" "$RUN/Orvanta.asi"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$RUN/subtitles.ttf"
echo '{"0x1a000001": "<duration=3600>A subtitle shown while the frames are measured"}' >"$RUN/subtitles.json"

winpath() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
# The first frames (Dear ImGui's start, the font atlas, the first subtitle
# frame) are left out of the statistics.
measure() {
    local mode="$1" extra=()
    case "$mode" in
        none) extra=(--no-plugin) ;;
        idle) extra=() ;;
        subtitle) extra=(2:voice=0x1a000001) ;;
    esac
    (cd "$RUN" && "$ROOT/scripts/wine-run.sh" "$BUILD_DIR/bin/orvanta_demo.exe" "$GAME_BUILD" \
        --plugin="$(winpath "$RUN/Orvanta.asi")" --out="$(winpath "$RUN")" --size=64x64 \
        --frames="$FRAMES" --stats-from=10 "${extra[@]}" 2>/dev/null) | grep '^stats:' || true
}

RESULTS="$RUN/results.txt"
MODES=(none idle subtitle)
echo "== the stand-in game ($GAME_BUILD) at 64x64, $FRAMES frames a run, $ROUNDS rounds"
for ((round = 1; round <= ROUNDS; round++)); do
    # A rotating order, so that no mode always runs first or last.
    for ((i = 0; i < 3; i++)); do
        mode="${MODES[$(((i + round) % 3))]}"
        stats="$(measure "$mode")"
        [ -n "$stats" ] || { echo "round $round: the $mode run printed no statistics" >&2 && exit 1; }
        echo "$round $mode $stats" >>"$RESULTS"
        echo "round $round, $mode: ${stats#stats: }"
    done
done

python3 - "$RESULTS" <<'EOF'
import re
import statistics
import sys

rounds = {}
for line in open(sys.argv[1]):
    round_, mode, stats = line.split(" ", 2)
    values = dict(re.findall(r"(\w+)=([\d.]+)", stats))
    rounds.setdefault(int(round_), {})[mode] = {k: float(v) for k, v in values.items()}

print()
for metric, label in (("median_ms", "median wall-clock frame"),
                      ("p10_ms", "10th-percentile wall-clock frame, the least disturbed by other programs"),
                      ("cpu_mean_ms", "processor time per frame")):
    print(f"{label} ({metric}), ratio to no plug-in:")
    for mode in ("idle", "subtitle"):
        ratios = [r[mode][metric] / r["none"][metric] for r in rounds.values()]
        listed = " ".join(f"{x:.3f}" for x in ratios)
        print(f"  {mode:8} median {statistics.median(ratios):.3f}, spread {min(ratios):.3f} to {max(ratios):.3f}"
              f"  (rounds: {listed})")
EOF
