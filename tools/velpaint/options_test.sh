#!/usr/bin/env bash
# velpaint's command line: help, version, the blend-mode list, option and argument errors,
# the demo's output formats, filter names in any case, and the progress bar (which only a
# terminal sees). Every invocation runs in an empty directory, so that a case can tell
# whether it wrote a file. Arguments: the velpaint executable, the picture fixtures, the
# library version and docs/resampling.md.
set -u
velpaint=$(realpath "$1")
data=$(realpath "$2")
version=$3
resampling_doc=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# check NAME STATUS FILES STDOUT-PATTERN COMMAND...
#   STATUS         the exit status wanted
#   FILES          the files the command leaves in its directory, space separated ("" none)
#   STDOUT-PATTERN an extended regular expression standard output must match ("" any)
# A failing status must come with a message on stderr; status 2 also with the usage.
check() {
    local name=$1 want_status=$2 want_files=$3 want_out=$4
    shift 4
    local dir="$work/run" out status files
    rm -rf "$dir" && mkdir "$dir"
    out=$(cd "$dir" && "$@" 2>"$work/stderr")
    status=$?
    files=$(cd "$dir" && ls -A | tr '\n' ' ' | sed 's/ $//')
    local ok=1
    [ "$status" = "$want_status" ] || { fail "$name: status $status, want $want_status"; ok=0; }
    [ "$files" = "$want_files" ] || { fail "$name: left '$files', want '$want_files'"; ok=0; }
    if [ -n "$want_out" ] && ! grep -qE -- "$want_out" <<<"$out"; then
        fail "$name: output does not match '$want_out':"
        echo "$out" | head -5
        ok=0
    fi
    if [ "$want_status" != 0 ] && ! [ -s "$work/stderr" ]; then
        fail "$name: no error message"
        ok=0
    fi
    if [ "$want_status" = 2 ] && ! grep -q '^usage: velpaint' "$work/stderr"; then
        fail "$name: no usage on stderr"
        ok=0
    fi
    if [ "$want_status" = 0 ] && [ -s "$work/stderr" ]; then
        fail "$name: unexpected stderr: $(head -c 200 "$work/stderr")"
        ok=0
    fi
    [ $ok = 1 ] && passed=$((passed + 1))
    if [ $ok = 0 ]; then head -c 300 "$work/stderr"; fi
    return 0
}

png=$data/rgba8.png
commands=$("$velpaint" --help | awk '/^Commands:/ { inside = 1; next } /^$/ { inside = 0 } inside { print $1 }')
[ "$(echo $commands)" = "convert demo effect gallery info resize" ] || fail "velpaint --help lists '$(echo $commands)'"

# Help: exit 0, on stdout, no file, whatever else is on the line.
check help 0 "" '^usage: velpaint \[OPTIONS\] COMMAND' "$velpaint" --help
check help-short 0 "" '^usage: velpaint \[OPTIONS\] COMMAND' "$velpaint" -h
check help-quiet 0 "" '^usage: velpaint' "$velpaint" --quiet --help
for c in $commands; do
    check "$c-help" 0 "" "^usage: velpaint $c \\[OPTIONS\\]" "$velpaint" "$c" --help
    check "help-$c" 0 "" "^usage: velpaint $c \\[OPTIONS\\]" "$velpaint" --help "$c"
    check "$c-help-short" 0 "" "^Options:" "$velpaint" "$c" -h
done
check demo-out-help 0 "" '--seed N' "$velpaint" demo out.png --help
check demo-bad-seed-help 0 "" '--seed N' "$velpaint" demo out.png --seed abc --help
check demo-help-after-end 2 "" "" "$velpaint" demo -- --help  # a file name after --
check convert-help 0 "" '^usage: velpaint convert' "$velpaint" convert "$png" out.png --help
check resize-help 0 "" 'Filters' "$velpaint" resize "$png" out.png 8 8 --filter Box --help

# Version and blend modes.
check version 0 "" "^velpaint $version\$" "$velpaint" --version
check version-with-command 2 "" "" "$velpaint" --version info "$png"
check blend-modes 0 "" '^Normal$' "$velpaint" --list-blend-modes
modes=$("$velpaint" --list-blend-modes)
[ "$(wc -l <<<"$modes")" = 40 ] || fail "--list-blend-modes prints $(wc -l <<<"$modes") lines"
[ "$(head -n 1 <<<"$modes")" = Normal ] || fail "--list-blend-modes starts with '$(head -n 1 <<<"$modes")'"
[ "$(sort -u <<<"$modes" | grep -c .)" = 40 ] || fail "--list-blend-modes repeats or leaves blank lines"

# Unknown commands and options, missing or extra arguments, bad values: exit 2, no file.
check no-command 2 "" "" "$velpaint"
check unknown-command 2 "" "" "$velpaint" paint out.png
check unknown-global-option 2 "" "" "$velpaint" --bogus
check unknown-option-info 2 "" "" "$velpaint" info --bogus "$png"
check unknown-option-demo 2 "" "" "$velpaint" demo --bogus
check unknown-short-option 2 "" "" "$velpaint" demo -x out.png
check unknown-option-convert 2 "" "" "$velpaint" convert "$png" out.png --to-png
check option-of-another-command 2 "" "" "$velpaint" convert "$png" out.png --seed 3
check flag-with-value 2 "" "" "$velpaint" demo --quiet=yes
check seed-without-value 2 "" "" "$velpaint" demo out.png --seed
check info-missing 2 "" "" "$velpaint" info
check info-extra 2 "" "" "$velpaint" info "$png" "$png"
check convert-missing 2 "" "" "$velpaint" convert "$png"
check resize-missing 2 "" "" "$velpaint" resize "$png" out.png 8
check resize-extra 2 "" "" "$velpaint" resize "$png" out.png 8 8 9
check demo-extra 2 "" "" "$velpaint" demo a.png b.png
for seed in abc "" -1 1.5 12x 0x10 " 7" 4294967296 99999999999; do
    check "seed-'$seed'" 2 "" "" "$velpaint" demo out.png --seed "$seed"
done
check seed-equals-abc 2 "" "" "$velpaint" demo out.png --seed=abc
for out in out.xyz out.wmf out noext. .png/x; do
    check "demo-refuses-$out" 2 "" "" "$velpaint" demo "$out"
done
check resize-wmf 2 "" "" "$velpaint" resize "$png" out.wmf 8 8
check convert-wmf 2 "" "" "$velpaint" convert "$png" out.wmf

# Failures of the work itself: exit 1.
check info-unreadable 1 "" "" "$velpaint" info missing.png
check demo-unwritable 1 "" "" "$velpaint" demo /nonexistent-dir/out.png

# Seeds at both ends of the range; options after the arguments, before them, with '='.
check seed-0 0 "out.png" "seed 0" "$velpaint" demo out.png --seed 0
check seed-max 0 "out.png" "seed 4294967295" "$velpaint" demo --seed=4294967295 out.png
check demo-default-name 0 "velpaint-demo.png" "velpaint-demo.png" "$velpaint" demo
check dash-file-name 0 "-x.png" "" "$velpaint" demo -- -x.png

# The demo writes the format its extension names: the file's first bytes say which.
magic_of() {  # the first $2 bytes of file $1 in hex
    head -c "$2" "$1" | od -An -tx1 | tr -d ' \n'
}
while read -r ext magic; do
    check "demo-$ext" 0 "out.$ext" "written to" "$velpaint" demo "out.$ext" --seed 2
    got=$(magic_of "$work/run/out.$ext" $((${#magic} / 2)))
    [ "$got" = "$magic" ] || fail "demo out.$ext starts with $got, want $magic"
done <<'TABLE'
png 89504e470d0a1a0a
bmp 424d
jpg ffd8ff
JPEG ffd8ff
tif 49492a00
gif 47494638
pcx 0a
psd 38425053
emf 01000000
TABLE
# TGA has no signature at its start. Bytes 12..17 of its header: width 640 and height 400
# (16-bit little-endian: 80 02, 90 01), 32 bits per pixel (20) and the descriptor 28 (8 alpha
# bits, first row at the top).
check demo-tga 0 "out.tga" "written to" "$velpaint" demo out.tga
[ "$(magic_of "$work/run/out.tga" 18 | cut -c 25-36)" = "800290012028" ] ||
    fail "demo out.tga header: $(magic_of "$work/run/out.tga" 18)"
for ext in png bmp tif tga psd; do
    "$velpaint" demo "$work/info.$ext" --seed 2 >/dev/null
    want=$("$velpaint" info "$work/info.$ext" | cut -d' ' -f1)
    [ "$want" = "$(tr a-z A-Z <<<"$ext" | sed 's/TIF/TIFF/')" ] || fail "demo .$ext reads back as $want"
done

# Filter names in any case; the doc's kernel table names exactly the filters resize accepts.
for f in lanczos3 LANCZOS3 box "cubic 1" "CUBIC 2" b-spline Catrom; do
    check "filter-$f" 0 "out.png" "" "$velpaint" resize "$png" out.png 7 5 --filter "$f"
done
check filter-equals 0 "out.png" "" "$velpaint" resize "$png" out.png 7 5 --filter=mitchell
for f in lanczos cubic1 B_Spline "Box " Bilinear; do
    check "filter-unknown-$f" 2 "" "" "$velpaint" resize "$png" out.png 7 5 --filter "$f"
done
help_filters=$("$velpaint" resize --help | tr '\n' ' ' | sed -E 's/.*Filters[^:]*: ([^.]*)\..*/\1/' |
    sed 's/, /\n/g; s/"//g')
doc_filters=$(grep -oE '^\| "[^"]+" \([0-9]+\)' "$resampling_doc" | sed -E 's/^\| "([^"]+)".*/\1/')
[ -n "$help_filters" ] && [ "$help_filters" = "$doc_filters" ] ||
    fail "filters: resize --help lists '$(echo $help_filters)', $resampling_doc '$(echo $doc_filters)'"
while read -r f; do  # every listed name is accepted as written
    check "filter-listed-$f" 0 "out.bmp" "" "$velpaint" resize "$png" out.bmp 3 3 --filter "$f"
done <<<"$help_filters"

# The progress bar: never drawn when stderr is not a terminal, even when it would show at
# once; on a terminal (a pseudo-terminal made by script(1)) it shows after the delay and is
# removed at the end, and --quiet keeps it off.
export VELPAINT_PROGRESS_DELAY=0
check no-terminal-demo 0 "out.png" "" "$velpaint" demo out.png
check no-terminal-resize 0 "out.tga" "" "$velpaint" resize "$png" out.tga 300 200
check no-terminal-convert 0 "out.bmp" "" "$velpaint" convert "$png" out.bmp
if command -v script >/dev/null && script -qec true /dev/null >/dev/null 2>&1; then
    on_terminal() {  # the bytes a terminal receives from the command line $1
        script -qec "$1" /dev/null </dev/null | tr -d '\000'
    }
    cd "$work"
    shown=$(on_terminal "'$velpaint' demo pty.png")
    grep -q 'velpaint demo \[[#.]*\] [0-9]*/11 ' <<<"$shown" || fail "no progress bar on a terminal: $shown"
    # The last thing before the result line is the blanked line and a return to its start.
    grep -qE $'\r +\r''demo picture written' <<<"$shown" || fail "progress line not removed: $shown"
    shown=$(on_terminal "'$velpaint' --quiet demo pty.png")
    grep -q '\[' <<<"$shown" && fail "progress bar in spite of --quiet: $shown"
    shown=$(on_terminal "'$velpaint' demo -q pty.png")
    grep -q '\[' <<<"$shown" && fail "progress bar in spite of demo -q: $shown"
    shown=$(on_terminal "'$velpaint' demo pty.png 2>pty.err")
    [ -s pty.err ] && fail "progress bar on stderr redirected to a file: $(cat -v pty.err)"
    shown=$(VELPAINT_PROGRESS_DELAY=3600 on_terminal "'$velpaint' demo pty.png")
    grep -q '\[' <<<"$shown" && fail "progress bar before its delay: $shown"
    cd - >/dev/null
else
    echo "script(1) cannot make a terminal here: the terminal cases are skipped"
fi

echo "$passed passed, $failures failed"
[ "$failures" = 0 ]
