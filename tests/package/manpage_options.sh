#!/usr/bin/env bash
# tickvale-cli's man page follows from its help: every option of every
# command's help is named in the page, and every option the page names is one
# of the program's. An option only a command's own help shows is missing from
# the page: the overview help, which help2man turns into the page, names it.
# Usage: manpage_options.sh MAN_PAGE TICKVALE_CLI
set -uo pipefail
page="${1:?usage: $0 MAN_PAGE TICKVALE_CLI}"
program="${2:?usage: $0 MAN_PAGE TICKVALE_CLI}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# shellcheck source-path=SCRIPTDIR source=cli_help.sh
source "$(dirname "$0")/cli_help.sh"
status=0

# As man shows the page, each paragraph on one line, so that no name is broken.
text=$(MANWIDTH=1000 man -l "$page" 2>/dev/null | col -bx)
if [[ -z $text ]]; then
    echo "man cannot show $page" >&2
    exit 1
fi
in_page=$(grep -oE -- '(^|[^[:alnum:]-])--[a-z][a-z0-9-]*' <<<"$text" | sed -E 's/^[^-]*//' |
    sorted_words)

mapfile -t commands < <(help_commands)
[[ ${#commands[@]} -gt 0 ]] || { echo "the program's help lists no commands" >&2; exit 1; }
in_help=$(for command in "${commands[@]}"; do help_options "$command"; done | tr -d '=' |
    sorted_words)

for option in $in_help; do
    [[ " $in_page " == *" $option "* ]] ||
        { echo "the man page does not name $option, which the help lists" >&2; status=1; }
done
for option in $in_page; do
    [[ " $in_help " == *" $option "* ]] ||
        { echo "the man page names $option, which no command's help lists" >&2; status=1; }
done
for command in "${commands[@]}"; do
    grep -qE -- "^ {7}$command( |\$)" <<<"$text" ||
        { echo "the man page does not list the command $command" >&2; status=1; }
done
[[ $status == 0 ]] && echo "man page: passed"
exit $status
