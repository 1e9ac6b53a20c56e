# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for dialgleaner-cli

_dialgleaner_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

    case $prev in
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'lines csv commas text jsonl tsv counts e164' -- "$cur")
            return
            ;;
        --converter)
            mapfile -t COMPREPLY < <(compgen -W 'reader pdftotext' -- "$cur")
            return
            ;;
        --color)
            mapfile -t COMPREPLY < <(compgen -W 'never auto always' -- "$cur")
            return
            ;;
        --match)
            mapfile -t COMPREPLY < <(compgen -W 'lengths phone' -- "$cur")
            return
            ;;
        -o | --output | --password-file | --files-from | --report | --skip-done)
            # Empty: the shell's own file-name completion takes over (complete -o default).
            return
            ;;
        -l | --lengths | -j | --jobs | --page-timeout | -g | --glob | --max-depth | --region | --ocr-lang)
            COMPREPLY=()
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--lengths --unique --count-only --quiet --format --output
            --password-file --files-from --null --list-files --report --skip-done --glob --hidden --follow --max-depth --jobs --converter
            --page-timeout --no-ocr --no-cache --ocr-lang --match --region --valid-only --by-e164 --color --help --version' -- "$cur")
    fi
}
complete -o default -F _dialgleaner_cli dialgleaner-cli
