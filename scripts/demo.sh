#!/usr/bin/env bash
# Installs, builds, then renders the built-in test chart through the plug-in in the test host:
# the default look and each of the five print looks, as EXR files with PNG previews in ./out, and
# the default look once more on the host's OpenCL queue (PoCL, on this machine's CPU cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
mkdir -p out
bundle=build/NOLT-Emulsia.ofx.bundle
host=build/host/emulsia-host
written=()
renders=()
# The renders run side by side: each spends most of its time writing its files, which the others'
# rendering can overlap.
render() {
  local name=$1
  shift
  "$host" --plugin "$bundle" --input chart --size 1920x1080 --output "out/$name.exr" --png "out/$name.png" "$@" &
  renders+=($!)
  written+=("out/$name.exr" "out/$name.png")
}
render default
render default-opencl --backend opencl
looks=(Premiere Classic Live Reversal BleachBypass)
for i in "${!looks[@]}"; do
  render "look-${looks[$i]}" --param printStock="$i" --param weave=0.5 --time 7
done
for pid in "${renders[@]}"; do wait "$pid"; done
printf 'Wrote %s\n' "${written[@]}"
