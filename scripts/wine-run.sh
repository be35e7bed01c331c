#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's quiet, reused prefix.
# Used by ctest as the cross-compiling emulator. Without a DISPLAY it starts a
# private Xvfb for the one program.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-${ORVANTA_CACHE:-/var/cache/orvanta}/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" wine "$@"
fi
exec wine "$@"
