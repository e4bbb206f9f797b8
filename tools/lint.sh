#!/usr/bin/env bash
# The code's habits, checked: formatting, a small clang-tidy set, libraries that include only the folders
# below them, and translations that hold every text. Usage: tools/lint.sh <build folder with compile_commands.json>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0

# Each folder and the folders it may include, lowest first.
declare -A allowed=(
    [formats]=""
    [core]="formats"
    [skin]="formats core"
    [render]="formats core skin"
    [platform]="formats core"
    [input]="formats core skin render platform"
    [ui]="formats core skin render platform input"
    [app]="formats core skin render platform input ui"
)
for folder in "${!allowed[@]}"; do
    [ -d "src/$folder" ] || continue
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")
        [ -d "src/$target" ] && [ "$target" != "$folder" ] || continue
        if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
            echo "layering: $file includes $target/, which lies above $folder/" >&2
            status=1
        fi
    done < <(grep -HE '^#include "[a-z]+/' -r "src/$folder" || true)
done

# Every shipped language has every text the program shows, translated.
tools/translations.sh check || status=1

sources=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' \
    'fuzz/*.cpp' 'fuzz/*.h')
if ! clang-format --dry-run --Werror $sources; then
    echo "formatting: run clang-format -i on the files above" >&2
    status=1
fi

if [ ! -f "$build/compile_commands.json" ]; then
    echo "clang-tidy: no $build/compile_commands.json; configure the build first" >&2
    exit 1
fi
# clang-tidy reads the GCC flags of the build; it only needs to parse, so unknown warnings are not errors.
if ! git ls-files 'src/*.cpp' | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
        --extra-arg=-Wno-unknown-warning-option 2>/dev/null; then
    echo "clang-tidy: see the findings above" >&2
    status=1
fi
exit $status
