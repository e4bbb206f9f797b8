#!/usr/bin/env bash
# The interface's translations, one file per language: translations/tarvel_<language>.ts.
#   tools/translations.sh check        fails when a text of the program is missing or unfinished in a language
#   tools/translations.sh update       brings every language's file up to date with the program's texts
#   tools/translations.sh new <lang>   starts the file of a new language (such as "es" or "pt_BR")
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."

bins=$(qtpaths6 --query QT_HOST_BINS 2>/dev/null || echo /usr/lib/qt6/bin)
lupdate=("$bins/lupdate" -silent -locations none -no-obsolete src -ts)

case "${1:-}" in
check)
    status=0
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    for ts in translations/tarvel_*.ts; do
        copy="$scratch/$(basename "$ts")"
        cp "$ts" "$copy"
        "${lupdate[@]}" "$copy" >/dev/null
        # Each message that lacks a translation or whose translation drops or adds a placeholder, by its
        # source text's first line.
        missing=$(python3 - "$copy" <<'PY'
import re, sys, xml.etree.ElementTree as ET
def marks(text):
    return set(re.findall(r"%(?:n|[1-9])", text or ""))
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    for m in context.iter("message"):
        source = m.findtext("source") or ""
        t = m.find("translation")
        forms = [f.text for f in t.iter("numerusform")] or [t.text]
        first = source.strip().splitlines()[0] if source.strip() else ""
        where = f'  {context.findtext("name")}: "{first}"'
        if t.get("type") == "unfinished" or not all(forms):
            print(where)
        # A numerus form may leave out the count itself ("one skin"), never another placeholder.
        elif any(marks(f) - {"%n"} != marks(source) - {"%n"} for f in forms):
            print(where + " (its placeholders differ)")
PY
)
        if [ -n "$missing" ]; then
            echo "translations: $ts lacks or has unfinished texts (tools/translations.sh update, then translate):" >&2
            echo "$missing" >&2
            status=1
        fi
    done
    exit $status
    ;;
update)
    "${lupdate[@]}" translations/tarvel_*.ts
    ;;
new)
    lang=${2:?give the language, such as es or pt_BR}
    [[ $lang =~ ^[a-z]{2,3}(_[A-Z]{2})?$ ]] || { echo "not a language code: $lang" >&2; exit 2; }
    file=translations/tarvel_$lang.ts
    [ -e "$file" ] && { echo "$file exists already" >&2; exit 1; }
    "${lupdate[@]}" "$file" -target-language "$lang"
    echo "Now translate $file (with Qt Linguist: linguist $file) and run make test."
    ;;
*)
    sed -n '2,5p' "$0" >&2
    exit 2
    ;;
esac
