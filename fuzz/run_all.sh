#!/usr/bin/env bash
# `make fuzz`: every fuzz target in turn for the given time. Usage: fuzz/run_all.sh <fuzz build> <app> <seconds>
set -uo pipefail
build=$1 app=$2 seconds=$3
here=$(cd "$(dirname "$0")" && pwd)
status=0
for name in ini skin bmp ani autostart; do
    "$here/run.sh" "$build/fuzz/fuzz_$name" "$name" "$seconds" "$build/fuzz-work" "$app" || status=1
done
exit $status
