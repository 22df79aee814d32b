#!/usr/bin/env bash
# The effect commands: --list-effects names the whole catalogue in order, `effect` refuses
# names that are not exact, and `gallery` writes a page whose every picture exists and
# decodes. Arguments: the velpaint executable and the picture fixtures directory.
set -u
velpaint=$1
fixtures=$2
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=$("$velpaint" --list-effects) || fail "--list-effects exits with $?"
[ "$(grep -c . <<<"$names")" = 159 ] || fail "--list-effects prints $(grep -c . <<<"$names") names"
[ "$(sort -u <<<"$names" | grep -c .)" = 159 ] || fail "--list-effects repeats a name"
[ "$(head -n 1 <<<"$names")" = Charcoal ] || fail "the catalogue starts with '$(head -n 1 <<<"$names")'"
[ "$(tail -n 1 <<<"$names")" = "Lua Filter" ] || fail "the catalogue ends with '$(tail -n 1 <<<"$names")'"

picture=$fixtures/rgba8.png
[ -f "$picture" ] || picture=$(ls "$fixtures"/*.png | head -n 1)

# Names are exact: a case difference is a command-line error, and so is a bad slider.
"$velpaint" -q effect "gaussian blur" "$picture" "$work/x.png" 2>/dev/null
[ $? = 2 ] || fail "effect with a name in the wrong case does not exit with 2"
"$velpaint" -q effect "Gaussian Blur" "$picture" "$work/x.png" --s1 ten 2>/dev/null
[ $? = 2 ] || fail "effect with a slider that is not a number does not exit with 2"
"$velpaint" -q effect "Gaussian Blur" "$picture" "$work/x.png" --s1 -100000 --o3 77 \
    --color 1,2,3 || fail "effect with extreme settings exits with $?"
"$velpaint" info "$work/x.png" >/dev/null || fail "effect wrote no readable picture"

"$velpaint" -q gallery "$picture" "$work/gallery" --max-side 40 || fail "gallery exits with $?"
index=$work/gallery/index.html
[ -f "$index" ] || fail "gallery wrote no index.html"
sources=$(grep -oE 'src="[^"]+"' "$index" | sed -E 's/^src="//; s/"$//')
[ "$(grep -c . <<<"$sources")" = 160 ] ||
    fail "the page shows $(grep -c . <<<"$sources") pictures, not the original and 159 effects"
while IFS= read -r file; do
    [ -f "$work/gallery/$file" ] || { fail "the page shows $file, which is missing"; continue; }
    info=$("$velpaint" info "$work/gallery/$file") || { fail "$file does not decode"; continue; }
    grep -q '^PNG ' <<<"$info" || fail "$file is not a PNG: $info"
done <<<"$sources"
for name in "Gaussian Blur" "Lua Filter" "Outliner 1"; do
    grep -qF ">$name<" "$index" || fail "the page does not name \"$name\""
done

[ "$failures" = 0 ] && echo "effect commands and gallery pass"
[ "$failures" = 0 ]
