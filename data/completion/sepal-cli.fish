# fish completion for sepal-cli. Entry titles are completed only when
# SEPAL_COMPLETION_PASSWORD_COMMAND names a command that prints the master password.

function __sepal_cli_titles
    set -q SEPAL_COMPLETION_PASSWORD_COMMAND; or return
    eval $SEPAL_COMPLETION_PASSWORD_COMMAND 2>/dev/null |
        sepal-cli ls --json --password-stdin 2>/dev/null |
        string match -ra '"title":"(?:[^"\\\\]|\\\\.)*"' |
        string replace -r '^"title":"(.*)"$' '$1' | string replace -ra '\\\\(.)' '$1'
end

set -l commands init ls show clip add edit rm fav generate passphrase estimate import export health breaches shell help
complete -c sepal-cli -f
complete -c sepal-cli -n "not __fish_seen_subcommand_from $commands" -a "$commands"
complete -c sepal-cli -l data-dir -r -a '(__fish_complete_directories)' -d 'the vault directory'
complete -c sepal-cli -l version -d "the program's version"
complete -c sepal-cli -s h -l help -d help
complete -c sepal-cli -s q -l quiet -d 'no line that says what was done'
complete -c sepal-cli -l password-stdin -d 'master password from standard input'
complete -c sepal-cli -n '__fish_seen_subcommand_from ls' -l favorites -l ids
complete -c sepal-cli -n '__fish_seen_subcommand_from ls show health breaches import estimate add' -l json
complete -c sepal-cli -n '__fish_seen_subcommand_from show' -s f -l field -x -a 'password username url notes history'
complete -c sepal-cli -n '__fish_seen_subcommand_from clip' -s f -l field -x -a 'password username'
complete -c sepal-cli -n '__fish_seen_subcommand_from clip' -s s -l seconds -x
complete -c sepal-cli -n '__fish_seen_subcommand_from show clip edit rm fav' -a '(__sepal_cli_titles)'
complete -c sepal-cli -n '__fish_seen_subcommand_from add edit' -l title -l username -l url -l notes -x
complete -c sepal-cli -n '__fish_seen_subcommand_from add' -l favorite -l no-password
complete -c sepal-cli -n '__fish_seen_subcommand_from add edit' -l generate
complete -c sepal-cli -n '__fish_seen_subcommand_from edit' -l ask-password
complete -c sepal-cli -n '__fish_seen_subcommand_from add edit generate' -s l -l length -x
complete -c sepal-cli -n '__fish_seen_subcommand_from add edit generate' -l no-upper -l no-digits -l no-symbols
complete -c sepal-cli -n '__fish_seen_subcommand_from add edit generate' -l exclude -x
complete -c sepal-cli -n '__fish_seen_subcommand_from passphrase' -s w -l words -x
complete -c sepal-cli -n '__fish_seen_subcommand_from passphrase' -l separator -x
complete -c sepal-cli -n '__fish_seen_subcommand_from rm export' -l yes
complete -c sepal-cli -n '__fish_seen_subcommand_from import' -l dry-run -l delete-file
complete -c sepal-cli -n '__fish_seen_subcommand_from import export' -F
complete -c sepal-cli -n '__fish_seen_subcommand_from help' -a "$commands"
