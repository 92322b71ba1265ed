#!/usr/bin/env bash
# Installs what is missing, builds the four programs and the menu (no tests, no benchmarks)
# and runs the main job on the bundled example root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j "$(nproc)" --target DIFFEQ NBODIX FITKEP LOWDYN tl_menu
exec bash "$top/examples/run.sh" "$top/build/bin"
