#!/usr/bin/zsh -f
# Prints what zsh completes a line to, one match a line, folders with a slash:
#   complete_in_zsh.zsh FUNCTIONS LINE
# An interactive zsh in a pseudo-terminal loads the completion functions of the folder FUNCTIONS
# with compinit and completes LINE as Tab does. Every completion function adds its matches with
# compadd, which the shell there wraps to write them to a file as well.

if [[ -n $KELPO_ZSH_MATCHES ]]; then
    # Sourced by that shell.
    PS1=
    fpath=($KELPO_ZSH_FUNCTIONS $fpath)
    autoload -Uz compinit
    compinit -u -D
    bindkey '^I' complete-word
    compadd() {
        # -O, -A and -D ask which words would match, and add none.
        if (( ${@[(I)-[OAD]]} )); then
            builtin compadd "$@"
            return
        fi
        local -a matches
        builtin compadd -O matches "$@"
        # A file in a folder typed on the line is added with the folder as its prefix (-p) and
        # as the folder to look in (-W).
        local prefix= folder= i match
        for ((i = 1; i < $#; i++)); do
            case $@[i] in
            -p) prefix=$@[i+1] ;;
            -W) folder=$@[i+1] ;;
            esac
        done
        for match in $matches; do
            [[ -d $folder$match ]] && match+=/
            print -r -- $prefix$match >>$KELPO_ZSH_MATCHES
        done
        builtin compadd "$@"
    }
    completion_done() { print -n "${:-completion}-done" }
    comppostfuncs=(completion_done)
    print "${:-setup}-done"
    return
fi

zmodload zsh/zpty
matches=$(mktemp) || exit 1
zpty shell KELPO_ZSH_FUNCTIONS=${(q)1} KELPO_ZSH_MATCHES=${(q)matches} zsh -f -i
zpty -w shell "source ${(q)0:A}"
zpty -r shell output '*setup-done*' || exit 1
zpty -w -n shell "$2"$'\t'
zpty -r shell output '*completion-done*' || exit 1
zpty -d shell
sort -u $matches
rm $matches
