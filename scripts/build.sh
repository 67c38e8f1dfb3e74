#!/usr/bin/env bash
# Configures and builds everything into ./build (Release). Extra CMake options go after the
# script; a sanitizer build (-DEMULSIA_SANITIZE=address or thread) goes to a folder of its own,
# build-asan or build-tsan, so ./build stays the plain build the README's commands use.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=build
sanitize=()
for option in "$@"; do
  case "$option" in
    -DEMULSIA_SANITIZE=address) folder=build-asan ;;
    -DEMULSIA_SANITIZE=thread) folder=build-tsan ;;
  esac
done
# A stale sanitizer setting in ./build's cache would otherwise survive a plain configure.
if [ "$folder" = build ]; then sanitize=(-DEMULSIA_SANITIZE=); fi
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release "${sanitize[@]}" "$@"
cmake --build "$folder" -j"$(nproc)"
