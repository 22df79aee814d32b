#!/usr/bin/env bash
# Checks that the subsystems under src/ include each other in one direction only:
#   - engine, the base, includes none of the subsystems built on it;
#   - brush, compose, history, mask and process include none of each other;
#   - only the exports include the document, and nothing includes the exports.
# Prints every include that breaks a rule and exits 1 when there is one.
set -euo pipefail

src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
if [[ ! -d "$src/engine" ]]; then
    echo "check_layers: no engine directory under '$src'" >&2
    exit 2
fi

subsystems=(brush compose history mask process)
status=0

# Prints the includes of directory $1 that name one of the directories after it.
report() {
    local dir="$1"
    shift
    local pattern
    pattern="$(IFS='|'; echo "$*")"
    [[ -d "$src/$dir" ]] || return 0
    local hits
    hits="$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)/" "$src/$dir" || true)"
    if [[ -n "$hits" ]]; then
        echo "$dir must not include $(IFS=','; echo "$*"):"
        echo "${hits//$src\//src/}"
        status=1
    fi
}

report engine "${subsystems[@]}" document exports
for s in "${subsystems[@]}"; do
    others=()
    for o in "${subsystems[@]}"; do [[ "$o" == "$s" ]] || others+=("$o"); done
    report "$s" "${others[@]}" document exports
done
for dir in platform imaging; do report "$dir" "${subsystems[@]}" document exports; done
report document exports

if [[ $status -eq 0 ]]; then echo "check_layers: every include points down"; fi
exit "$status"
