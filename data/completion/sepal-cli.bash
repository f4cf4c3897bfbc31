# bash completion for sepal-cli. Entry titles are completed only when
# SEPAL_COMPLETION_PASSWORD_COMMAND names a command that prints the master password.

_sepal_cli_titles() {
    [ -n "${SEPAL_COMPLETION_PASSWORD_COMMAND:-}" ] || return 0
    eval "$SEPAL_COMPLETION_PASSWORD_COMMAND" 2>/dev/null |
        sepal-cli "$@" ls --json --password-stdin 2>/dev/null |
        grep -o '"title":"\([^"\\]\|\\.\)*"' | sed 's/^"title":"//; s/"$//; s/\\\(.\)/\1/g'
}

_sepal_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
    local commands="init ls show clip add edit rm fav generate passphrase estimate import
        export health breaches shell help"
    local generator="--length --no-upper --no-digits --no-symbols --exclude"
    local command="" dir=() i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        --data-dir) dir=(--data-dir "${words[i + 1]}"); ((i++)) ;;
        -*) ;;
        *) [ -z "$command" ] && command=${words[i]} ;;
        esac
    done
    case $prev in
    --data-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --field | -f)
        [ "$command" = clip ] && COMPREPLY=($(compgen -W "password username" -- "$cur")) ||
            COMPREPLY=($(compgen -W "password username url notes history" -- "$cur"))
        return ;;
    --title | --username | --url | --notes | --length | -l | --words | -w | --separator | \
        --exclude | --seconds | -s) return ;;
    esac
    if [ -z "$command" ]; then
        COMPREPLY=($(compgen -W "$commands --data-dir --help --version" -- "$cur"))
        return
    fi
    local options="--quiet --help --password-stdin"
    case $command in
    ls) options+=" --favorites --ids --json" ;;
    show) options+=" --field --json" ;;
    clip) options+=" --field --seconds" ;;
    add) options+=" --title --username --url --notes --favorite --generate --no-password --json $generator" ;;
    edit) options+=" --title --username --url --notes --ask-password --generate $generator" ;;
    rm) options+=" --yes" ;;
    generate) options="--quiet --help $generator" ;;
    passphrase) options="--help --words --separator" ;;
    estimate) options="--help --json" ;;
    import) options+=" --dry-run --delete-file --json" ;;
    export) options+=" --yes" ;;
    health | breaches) options+=" --json" ;;
    help) COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
    show | clip | edit | rm | fav)
        # Matched by hand: compgen -W would take quotes in titles for its own.
        local title
        while IFS= read -r title; do
            [[ $title == "$cur"* ]] && COMPREPLY+=("$title")
        done < <(_sepal_cli_titles "${dir[@]}")
        ;;
    import | export) COMPREPLY=($(compgen -f -X '!*.csv' -- "$cur") $(compgen -d -- "$cur")) ;;
    esac
}
complete -o filenames -F _sepal_cli sepal-cli
