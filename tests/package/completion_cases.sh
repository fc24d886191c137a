#!/usr/bin/env bash
# Drives tickvale-cli's bash completion through a table of command lines and
# compares what it offers.  With the program given, also checks it against the
# program: the commands of its help, each command's options as its help lists
# them (both ways, and which take a value), and that the program takes every
# option the completion offers for each command.
# Usage: completion_cases.sh COMPLETION_FILE [TICKVALE_CLI]
set -uo pipefail
completion="${1:?usage: $0 COMPLETION_FILE [TICKVALE_CLI]}"
program="${2:-}"
# shellcheck source=/dev/null
source "$completion"
# shellcheck source-path=SCRIPTDIR source=cli_help.sh
source "$(dirname "$0")/cli_help.sh"
status=0
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/calls" "$scratch/cache"
touch "$scratch/calls.pdf"

# Offers for a command line; its last word (possibly empty) is the one completed.
offers() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tickvale_cli
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

# The offers the program's help gives for a case's "@..." (so that a case
# follows the option table): "@commands", "@common" (the options before a
# command), "@COMMAND" (its options), "@COMMAND PREFIX" (those that start
# so), "@COMMAND --option=" (the words of its value name).
from_help() {
    local what=$1 prefix=${2:-}
    case $what in
        commands) help_commands ;;
        common) common_options | tr -d = ;;
        *)
            if [[ $prefix == *= ]]; then
                value_words "$what" "${prefix%=}"
            else
                help_options "$what" | tr -d = | grep -- "^$prefix"
            fi ;;
    esac | sorted_words
}

# rule | words of the line ('' for an empty last word) | the offers, sorted
while IFS='|' read -r rule line expected; do
    [[ -z $rule || $rule == \#* ]] && continue
    eval "words=($line)"
    if [[ $expected == @* ]]; then
        if [[ -z $program ]]; then
            echo "completion, $rule: '$expected' needs the program" >&2
            status=1
            continue
        fi
        read -r what prefix <<<"${expected#@}"
        expected=$(from_help "$what" "$prefix")
        if [[ -z $expected ]]; then
            echo "completion, $rule: the help gives nothing for '@$what $prefix'" >&2
            status=1
        fi
    fi
    got=$(cd "$scratch" && offers "${words[@]}")
    if [[ $got != "$expected" ]]; then
        echo "completion, $rule: '$line' offers '$got', not '$expected'" >&2
        status=1
    fi
done <<'CASES'
the commands first|tickvale-cli ''|@commands
a command by its start, completed|tickvale-cli re|report
before a command, the common options|tickvale-cli --|@common
an option's value is no command|tickvale-cli --store list li|list
the data folder's value is a folder|tickvale-cli --data-dir ca|cache calls
after a command, its options and not the commands|tickvale-cli list ''|@list
after a command, its options by their start|tickvale-cli add --re|@add --re
a value that looks like a command is no command|tickvale-cli list --user add --f|@list --f
a word that is no option offers nothing|tickvale-cli add --task Printer l|
summary's formats include text|tickvale-cli summary --format ''|@summary --format=
list's formats|tickvale-cli list --format ''|@list --format=
summary's groupings|tickvale-cli summary --by f|field1 field2
import takes only --yes of its own|tickvale-cli import --|@import
delete takes the key|tickvale-cli delete --|@delete
purge's age|tickvale-cli purge --o|@purge --o
copy-store appends under new keys|tickvale-cli copy-store --n|@copy-store --n
copy-store's stores are folders|tickvale-cli copy-store --from c|cache calls
report's file|tickvale-cli report --pdf calls.|calls.pdf
report's own options|tickvale-cli report --f|@report --f
update's options after its key|tickvale-cli update --id 3 --user-|@update --user-
a flag takes no value|tickvale-cli list --all-dates --u|@list --u
list's spreadsheet file|tickvale-cli list --format xlsx --output calls.|calls.pdf
summary's spreadsheet file|tickvale-cli summary --output calls.|calls.pdf
CSV's exact texts, a flag|tickvale-cli list --exact-texts --f|@list --f
summary's own options by their start|tickvale-cli summary --e|@summary --e
CASES

# The program's help against the completion. The help's lines come from the
# program's option table, as the completion does: an option in one and not
# the other is a fault of one of them.
if [[ -n $program ]]; then
    mapfile -t commands < <(help_commands)
    if [[ ${#commands[@]} == 0 ]]; then
        echo "the program's help lists no commands" >&2
        status=1
    fi
    from_help=$(printf '%s ' "${commands[@]}" | sorted_words)
    from_completion=$(_tickvale_cli_commands | sorted_words)
    if [[ $from_help != "$from_completion" ]]; then
        echo "the help's commands '$from_help' are not the completion's '$from_completion'" >&2
        status=1
    fi
    for command in "${commands[@]}"; do
        listed=$(help_options "$command" | sorted_words)
        offered=""
        for option in $(_tickvale_cli_options "$command"); do
            _tickvale_cli_takes_value "$command" "$option" && option+="="
            offered+=" $option"
        done
        offered=$(sorted_words <<<"$offered")
        if [[ $listed != "$offered" ]]; then
            echo "$command: its help lists '$listed', the completion offers '$offered'" \
                "('=': takes a value)" >&2
            status=1
        fi
    done
fi

# Every option offered for a command is one the program takes for it.
if [[ -n $program ]]; then
    for command in "${commands[@]}"; do
        for option in $(_tickvale_cli_options "$command"); do
            [[ $option == --help ]] && continue
            args=("$option")
            _tickvale_cli_takes_value "$command" "$option" && args+=(x)
            # A data folder that cannot be made: a command whose line is taken
            # stops at once, in the scratch folder.
            err=$(run_program "$command" "${args[@]}" 2>&1 >/dev/null)
            if [[ $err == *"does not apply"* || $err == *"Unknown option"* ]]; then
                echo "completion offers $option for $command, which the program refuses: $err" >&2
                status=1
            fi
        done
    done
fi
[[ $status == 0 ]] && echo "completion: passed"
exit $status
