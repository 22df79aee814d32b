#!/usr/bin/env bash
# Checks that the subsystems under src/ include each other in one direction only.
#   - engine, imaging and platform form the base: they include no subsystem built on them;
#   - each subsystem may include only the subsystems listed for it below, which all sit
#     lower in the stack, so no two subsystems can ever include each other;
#   - only the exports include the document, and nothing includes the exports.
# A directory under src/ that the table does not know is reported, so a new subsystem
# gets its place in the stack when it is added.
# Prints every include that breaks a rule and exits 1 when there is one.
set -euo pipefail

src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
if [[ ! -d "$src/engine" ]]; then
    echo "check_layers: no engine directory under '$src'" >&2
    exit 2
fi

# The stack, lowest first. Each subsystem lists what it may include besides the base.
declare -A allowed=(
    [brush]=""
    [compose]=""
    [history]=""
    [process]="compose"
    [mask]="compose process"
    [files]="compose process mask"
    [effects]="compose process mask"
    [script]="brush compose process mask effects"
    [devices]="files"
)
subsystems=(brush compose history process mask files effects script devices)
base=(engine imaging platform)
status=0

# Prints the includes of directory $1 that name one of the directories after it.
report() {
    local dir="$1"
    shift
    [[ $# -gt 0 && -d "$src/$dir" ]] || return 0
    local pattern hits
    pattern="$(IFS='|'; echo "$*")"
    hits="$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)/" "$src/$dir" || true)"
    if [[ -n "$hits" ]]; then
        echo "$dir must not include $(IFS=','; echo "$*"):"
        echo "${hits//$src\//src/}"
        status=1
    fi
}

for dir in "$src"/*/; do
    name="$(basename "$dir")"
    case " ${base[*]} ${subsystems[*]} document exports " in
        *" $name "*) ;;
        *) echo "src/$name is not placed in the include stack (scripts/check_layers.sh)"; status=1 ;;
    esac
done

for b in "${base[@]}"; do report "$b" "${subsystems[@]}" document exports; done
for s in "${subsystems[@]}"; do
    forbidden=()
    for o in "${subsystems[@]}"; do
        [[ "$o" == "$s" || " ${allowed[$s]} " == *" $o "* ]] || forbidden+=("$o")
    done
    report "$s" "${forbidden[@]}" document exports
done
report document exports

if [[ $status -eq 0 ]]; then echo "check_layers: every include points down"; fi
exit "$status"
