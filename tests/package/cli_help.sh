# What tickvale-cli's help says, for the checks of what follows from it (the
# bash completion, the man page). Sourced; the caller sets $program and a
# $scratch folder.

# The program as the checks run it: in the scratch folder, with a data folder
# that cannot be made, so that nothing is written anywhere.
run_program() {
    (cd "$scratch" && TICKVALE_HOME=/dev/null/none TICKVALE_STORE= "$program" "$@" </dev/null)
}
sorted_words() { tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' ' | sed 's/ $//'; }

# The commands of the overview help: its "Commands:" part, a name a line.
help_commands() {
    run_program --help | sed -n '/^Commands:$/,/^$/p' | sed -nE 's/^  ([a-z][a-z0-9-]*) .*/\1/p'
}

# "--name" of each option line read, with "=" after it when the line names a
# value.
option_lines() {
    local line re='^  (-[a-z], )?(--[a-z0-9-]+)( [^ ]+)?( |$)'
    while IFS= read -r line; do
        [[ $line =~ $re ]] || continue
        if [[ -n ${BASH_REMATCH[3]} ]]; then
            echo "${BASH_REMATCH[2]}="
        else
            echo "${BASH_REMATCH[2]}"
        fi
    done
}

# The options of a command's help.
help_options() {
    run_program "$1" --help | option_lines
}

# The options of the overview help's "Common options:" part.
common_options() {
    run_program --help | sed -n '/^Common options:$/,/^$/p' | option_lines
}

# The words of an option's value name in a command's help ("csv|json").
value_words() {
    run_program "$1" --help | sed -nE "s/^  $2 ([^ ]+)( .*)?\$/\1/p" | tr '|' '\n'
}
