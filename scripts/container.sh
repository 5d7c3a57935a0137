#!/usr/bin/env bash
# Builds the container image of a headless Quillon (container/Containerfile)
# from the programs this machine builds in build/:
#
#   ./scripts/container.sh [--tag NAME] [--base IMAGE]
#
# NAME is quillon:latest unless given, IMAGE debian:12. The programs must be
# built on the image's system, Debian 12 (docs/many-machines.md says how on
# another one). Uses podman, or docker where there is no podman; words in
# $QUILLON_CONTAINER_FLAGS go to its build command.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=quillon:latest base=debian:12
while [ $# -gt 0 ]; do
  case "$1" in
    --tag) tag="$2"; shift 2 ;;
    --base) base="$2"; shift 2 ;;
    *) echo "usage: $0 [--tag NAME] [--base IMAGE]" >&2; exit 2 ;;
  esac
done
engine="$(command -v podman || command -v docker || true)"
[ -n "$engine" ] || { echo "$0: needs podman or docker" >&2; exit 1; }

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quillon-run glimmer quillon_tesseract

# The build context holds only what the image takes.
context=build/container
rm -rf "$context"
mkdir -p "$context/bin"
cp container/Containerfile container/entrypoint.sh scripts/xvfb.sh scripts/install-deps.sh "$context/"
for program in quillon-run libglimmer.so libquillon_tesseract.so; do
  strip --strip-debug -o "$context/bin/$program" "build/bin/$program"
done
# shellcheck disable=SC2086  # the flags are words
"$engine" build ${QUILLON_CONTAINER_FLAGS:-} --build-arg BASE="$base" -t "$tag" -f "$context/Containerfile" "$context"
