# bash completion for kelpo-cli                             -*- shell-script -*-
# Loaded on demand by bash-completion, whose helpers it uses.

_kelpo_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W 'encode decode info -h --help -V --version' -- "$cur"))
        return
    fi
    local command=${words[1]}
    [[ $command == @(encode|decode|info) ]] || return

    # The options that take the next word as their argument: -o also last in a cluster (-fo).
    local takes_argument='@(--output|--code-page|--seed-name|-*([cfvh])o)'
    local i operand=0 options_end=
    for ((i = 2; i < cword; i++)); do
        if [[ $options_end || ${words[i]} != -?* ]]; then
            ((operand++))
        elif [[ ${words[i]} == -- ]]; then
            options_end=1
        elif [[ ${words[i]} == $takes_argument ]]; then
            ((i++))
        fi
    done

    if [[ ! $options_end ]]; then
        case $prev in
        --output | -*([cfvh])o)
            _filedir
            return
            ;;
        --code-page)
            COMPREPLY=($(compgen -W '874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256
                1257 1258' -- "$cur"))
            return
            ;;
        --seed-name) return ;;
        esac
        if [[ $cur == -* ]]; then
            local options='-h --help'
            case $command in
            encode) options+=' -o --output -c --stdout --code-page --seed-name -f --force
                -v --verbose' ;;
            decode) options+=' -o --output -c --stdout --seed-name -f --force -v --verbose' ;;
            esac
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            return
        fi
    fi

    # Seeds and figures are OBJ files, difference files PCF files; folders are offered too.
    case $command,$operand in
    encode,* | decode,0) _filedir obj ;;
    decode,* | info,0) _filedir pcf ;;
    esac
} &&
    complete -F _kelpo_cli kelpo-cli

# ex: filetype=sh
