#!/usr/bin/env bash
# check_bash_completion.sh SEPAL_CLI: the bash completion offers commands and options, and entry
# titles only once SEPAL_COMPLETION_PASSWORD_COMMAND is set. The zsh and fish scripts are checked
# for their syntax where those shells are installed.
set -euo pipefail
cli=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
ln -s "$cli" "$scratch/bin/sepal-cli"
export PATH="$scratch/bin:$PATH" HOME="$scratch" XDG_DATA_HOME="$scratch/data"
master=Kebun-Teh-Pagi-27-Hujan
printf '%s\n%s\n' "$master" "$master" | sepal-cli --data-dir "$scratch/v" init --password-stdin -q
printf '%s\n[{"title":"Toko Baju"},{"title":"Tab\\"el"}]' "$master" |
    sepal-cli --data-dir "$scratch/v" add --json --password-stdin -q

source "$(dirname "$0")/sepal-cli.bash"
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _sepal_cli
    printf '%s|' "${COMPREPLY[@]}"
}
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(complete_words sepal-cli sh)" = "show|shell|" ] || fail "commands: $(complete_words sepal-cli sh)"
[ "$(complete_words sepal-cli clip Toko --field '')" = "password|username|" ] || fail "clip fields"
[ "$(complete_words sepal-cli --data-dir "$scratch/v" show '')" = "|" ] ||
    fail "titles without being set up: $(complete_words sepal-cli --data-dir "$scratch/v" show '')"
export SEPAL_COMPLETION_PASSWORD_COMMAND="echo $master"
got=$(complete_words sepal-cli --data-dir "$scratch/v" show '')
[ "$got" = 'Tab"el|Toko Baju|' ] || fail "titles: $got"
here=$(dirname "$0")
if command -v zsh >/dev/null; then zsh -n "$here/_sepal-cli" || fail "zsh syntax"; fi
if command -v fish >/dev/null; then fish -n "$here/sepal-cli.fish" || fail "fish syntax"; fi
echo "bash completion: passed"
