#!/usr/bin/env bash
# Runs each fuzz target of a coverage build over its corpora and prints the share of the lines of the code
# under test that they reach. Usage: fuzz/coverage.sh <coverage build> <work folder of the fuzz runs>
set -euo pipefail
build=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../src" && pwd)
declare -A files=(
    [ini]="formats/IniDocument.cpp formats/NumberFormat.cpp formats/SafeFile.cpp core/Options.cpp core/UnitTable.cpp"
    [skin]="skin/Skin.cpp skin/SkinElement.cpp formats/Dib.cpp"
    [bmp]="formats/Dib.cpp"
    [ani]="formats/AniCursor.cpp formats/Dib.cpp"
    [autostart]="platform/Autostart.cpp"
)
out="$build/coverage"
mkdir -p "$out"
for name in ini skin bmp ani autostart; do
    dirs=()
    for d in "$work/corpus/$name" "$here/corpus/$name" "$work/seeds/$name"; do [ -d "$d" ] && dirs+=("$d"); done
    rm -f "$out/$name".profraw
    LLVM_PROFILE_FILE="$out/$name.profraw" ASAN_OPTIONS=detect_leaks=0 \
        "$build/fuzz/fuzz_$name" -runs=0 "${dirs[@]}" >"$out/$name.log" 2>&1
    llvm-profdata merge -sparse "$out/$name.profraw" -o "$out/$name.profdata"
    paths=()
    for f in ${files[$name]}; do paths+=("$src/$f"); done
    echo "== fuzz_$name, $(find "${dirs[@]}" -type f | wc -l) inputs"
    # Columns: regions, missed, cover; functions, missed, cover; lines, missed, cover; branches, missed, cover.
    llvm-cov report "$build/fuzz/fuzz_$name" -instr-profile="$out/$name.profdata" "${paths[@]}" | sed "s|$src/||" |
        awk '$1 == "TOTAL" || $1 ~ /\.cpp$/ {
                 printf "   %-26s lines %4d of %4d (%7s)   branches %4d of %4d (%7s)\n", $1, $8 - $9, $8, $10,
                        $11 - $12, $11, $13 }'
done
