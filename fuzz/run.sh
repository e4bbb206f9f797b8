#!/usr/bin/env bash
# Runs one fuzz target for a given time and prints its executions and coverage.
# Usage: fuzz/run.sh <binary> <name> <seconds> <work folder> [<built app folder for seeds>]
# The committed seeds are in fuzz/corpus/<name>; what the run finds goes to <work folder>/corpus/<name>;
# a crash leaves its input in <work folder>/crashes/.
set -euo pipefail
binary=$1 name=$2 seconds=$3 work=$4 app=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
corpus="$work/corpus/$name"
seeds="$work/seeds/$name"
mkdir -p "$corpus" "$seeds" "$work/crashes"

# The shipped files the build made, where they fit this target.
if [ -n "$app" ] && [ -d "$app" ]; then
    case $name in
        ini) cp "$app"/Tarvel.ini "$app"/default/*.ini "$seeds"/ 2>/dev/null || true
             for f in "$app"/skins/*/*.ini; do [ -f "$f" ] && cp "$f" "$seeds/skin-$(basename "$f")"; done ;;
        ani) cp "$app"/img/*.ani "$seeds"/ 2>/dev/null || true ;;
    esac
fi

# A smaller quarantine than AddressSanitizer's default doubles the speed of the targets that allocate much,
# and still catches a use after free of anything freed within the last 64 MB.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
log="$work/$name.log"
set +e
"$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/$name-" "$corpus" "$here/corpus/$name" "$seeds" >"$log" 2>&1
status=$?
set -e

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
total=$(sed -n 's/.*Loaded 1 modules *(\([0-9]*\) inline 8-bit counters).*/\1/p' "$log" | head -1)
cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo 0)
features=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo 0)
inputs=$(find "$corpus" -type f | wc -l)
printf 'fuzz_%-10s %10s runs in %3s s   coverage %5s of %s edges   %6s features   corpus %s inputs\n' \
    "$name" "${runs:-?}" "$seconds" "$cov" "${total:-?}" "$features" "$inputs"
if [ $status -ne 0 ]; then
    echo "fuzz_$name failed (exit $status); the end of $log:" >&2
    tail -60 "$log" >&2
fi
exit $status
