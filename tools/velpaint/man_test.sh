#!/usr/bin/env bash
# The manual page and the help texts describe the same command line: every command and
# every option that a help text shows is in the manual page, in the right section, with the
# command's usage line, and the manual page names no command or option that the help does
# not. Arguments: the velpaint executable and the manual page.
set -u
velpaint=$1
manpage=$2
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# The manual page as plain text: no comments, no font changes, dashes unescaped.
man_text=$(grep -v '^\.\\"' "$manpage" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\(lq/"/g' \
    -e 's/\\(rq/"/g')

# The lines of one section: `section .SH NAME` or `section .SS NAME`, up to the next heading
# of the same or a higher level.
section() {
    awk -v level="$1" -v name="$2" '
        $1 == level || $1 == ".SH" { inside = ($1 == level && $2 == name) ; if (inside) next }
        inside' <<<"$man_text"
}

# The option names (short and long) of the Options block of a help text.
help_options() {
    awk '/^Options:/ { inside = 1; next } /^$/ { inside = 0 } inside' |
        sed -E 's/^ +//; s/  .*//' | tr ', ' '\n\n' | grep -E '^--?[a-z]' | sed -E 's/=.*//'
}

# The option names a piece of the manual page mentions.
man_options() {
    grep -oE '(^|[^a-zA-Z0-9-])--?[a-z][a-z0-9-]*' | sed -E 's/^[^-]*//' | sort -u
}

main_help=$("$velpaint" --help) || fail "velpaint --help exits with $?"
commands=$(awk '/^Commands:/ { inside = 1; next } /^$/ { inside = 0 } inside { print $1 }' \
    <<<"$main_help")
[ -n "$commands" ] || fail "velpaint --help lists no commands"

# Commands: the same set in the help and in the manual page.
man_commands=$(grep -E '^\.SS ' "$manpage" | awk '{ print $2 }' | sort)
[ "$(sort <<<"$commands")" = "$man_commands" ] ||
    fail "commands: help has '$(echo $commands)', manual page has '$(echo $man_commands)'"

# Global options: in the OPTIONS section.
global_options=$(help_options <<<"$main_help" | sort -u)
man_global=$(section .SH OPTIONS | grep -A1 '^\.TP' | man_options)
for o in $global_options; do
    grep -qxF -- "$o" <<<"$man_global" || fail "option $o of velpaint --help is not in OPTIONS"
done
all_options=$global_options

for c in $commands; do
    help=$("$velpaint" "$c" --help) || fail "velpaint $c --help exits with $?"
    usage=$(sed -n 's/^usage: //p' <<<"$help")
    part=$(section .SS "$c")
    grep -qxF -- "$usage" <<<"$part" || fail "usage line '$usage' is not in the section of $c"
    own=$(help_options <<<"$help" | sort -u)
    all_options=$(printf '%s\n%s\n' "$all_options" "$own" | sort -u)
    man_own=$(grep -A1 '^\.TP' <<<"$part" | man_options)
    for o in $own; do
        if grep -qxF -- "$o" <<<"$global_options"; then continue; fi  # described once, globally
        grep -qxF -- "$o" <<<"$man_own" || fail "option $o of velpaint $c is not in its section"
    done
    for o in $man_own; do
        grep -qxF -- "$o" <<<"$own" || fail "the section of $c describes $o, which velpaint $c lacks"
    done
done

# Nothing in the manual page that no help text shows.
for o in $(man_options <<<"$man_text"); do
    grep -qxF -- "$o" <<<"$all_options" || fail "the manual page names $o, which no help shows"
done

[ "$failures" = 0 ] && echo "manual page matches the help texts"
[ "$failures" = 0 ]
