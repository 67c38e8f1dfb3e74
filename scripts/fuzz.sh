#!/usr/bin/env bash
# Fuzzes the effect through the test host under AddressSanitizer and UndefinedBehaviorSanitizer
# (builds build-asan first). Options go to the driver, for example
#   bash scripts/fuzz.sh --seconds 1800 --seed 7
#   bash scripts/fuzz.sh --seed 7 --case 1234            (one case again)
#   bash scripts/fuzz.sh --seconds 60 --categories nonfinite,amounts --keep-going
# Without --seed the time picks one; without --seconds or --cases it runs for 60 seconds. The
# cases follow from the seed alone; a failure prints its seed and case and how to run it again.
set -euo pipefail
cd "$(dirname "$0")/.."
args=("$@")
[[ " $* " == *" --seed "* ]] || args+=(--seed "$(date +%s)")
[[ " $* " == *" --seconds "* || " $* " == *" --cases "* || " $* " == *" --case "* ]] || args+=(--seconds 60)
bash scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DEMULSIA_SANITIZE=address -DEMULSIA_BUILD_BENCH=OFF
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
exec build-asan/tests/fuzz/emulsia_fuzz --bundle build-asan/NOLT-Emulsia.ofx.bundle "${args[@]}"
