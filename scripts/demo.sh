#!/usr/bin/env bash
# Builds Orvanta.asi and runs it in the stand-in game, printing where the
# frames it saved are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target Orvanta
echo "Orvanta.asi: $PWD/build/windows/bin/Orvanta.asi"
