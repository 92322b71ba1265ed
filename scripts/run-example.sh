#!/usr/bin/env bash
# Installs what is missing, builds the project and runs the main job on the bundled example root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$top/build"
exec bash "$top/examples/run.sh" "$top/build/bin"
