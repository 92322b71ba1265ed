#!/usr/bin/env bash
# Installs what is missing, builds the project and runs every test; then builds the
# computation programs under AddressSanitizer and UndefinedBehaviorSanitizer and runs their tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
jobs=$(nproc)

bash "$top/scripts/build.sh" "$top/build"
(cd "$top/build" && ctest --output-on-failure --timeout 600 -j "$jobs")

bash "$top/scripts/build.sh" "$top/build-asan" -DTL_SANITIZE=ON -DTL_BUILD_MENU=OFF -DTL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure --timeout 600 -j "$jobs")
