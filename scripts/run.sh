#!/usr/bin/env bash
# Installs what is missing, builds Quillon, and plays the demo project.
# Any arguments are passed to quillon-run instead of the demo project.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
if [ $# -eq 0 ]; then
  set -- --variables examples/demo
fi
exec ./build/bin/quillon-run "$@"
