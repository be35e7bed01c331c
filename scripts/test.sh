#!/usr/bin/env bash
# Runs every test of Orvanta, native and Windows (under Wine), after setting
# the machine up. Exits non-zero when anything fails.
#   scripts/test.sh            everything
#   ORVANTA_PRESETS="host windows" scripts/test.sh   a subset of the presets
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

scripts/setup.sh || exit 1

JOBS="${ORVANTA_JOBS:-$(nproc)}"
PRESETS="${ORVANTA_PRESETS:-host host-tsan host-bench windows}"
failed=()

step() {
    local name="$1"
    shift
    printf '\n== %s\n' "$name"
    local start=$SECONDS
    if "$@"; then
        printf '== %s: ok (%ss)\n' "$name" $((SECONDS - start))
    else
        printf '== %s: FAILED (%ss)\n' "$name" $((SECONDS - start))
        failed+=("$name")
        return 1
    fi
}

build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$JOBS"; }

# One Xvfb and one Wine server for all Windows test programs: a warm Wine
# server makes each program start in about a second instead of five.
start_wine_session() {
    export WINEPREFIX="${ORVANTA_CACHE:-/var/cache/orvanta}/wineprefix" WINEDEBUG=-all
    local fifo
    fifo="$(mktemp -u)"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    read -r display <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$display"
    wineserver -p
    # Start Wine's services now, detached from our output: started by the
    # first test program, they would inherit ctest's pipe and hold it open.
    wine wineboot >/dev/null 2>&1 </dev/null || true
    trap stop_wine_session EXIT
}
stop_wine_session() {
    wineserver -k 2>/dev/null || true
    kill "$XVFB_PID" 2>/dev/null || true
}

for preset in $PRESETS; do
    case "$preset" in
        host) step "host: build" build host && step "host: tests (ASan+UBSan, fuzz corpora)" ctest --preset host -j "$JOBS" ;;
        host-tsan) step "host-tsan: build" build host-tsan && step "host-tsan: concurrency tests (TSan)" ctest --preset host-tsan --no-tests=ignore ;;
        host-bench) step "host-bench: build benchmarks" build host-bench ;;
        windows)
            step "windows: build" build windows || continue
            step "windows: Orvanta.asi imports only system DLLs" scripts/check-imports.sh "$ROOT/build/windows/bin/Orvanta.asi"
            start_wine_session
            step "windows: tests (Wine)" ctest --preset windows
            ;;
        *) echo "unknown preset $preset" && failed+=("$preset") ;;
    esac
done

echo
if [ "${#failed[@]}" -gt 0 ]; then
    printf 'FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "All tests passed."
