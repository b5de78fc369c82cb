# fish completion for kelpo-cli

function __kelpo_cli_command_is
    contains -- (commandline -opc)[2] $argv
end

# Whether the word being completed is an operand of the command: with "first", its first one;
# with "later", one after the first; with neither, any.
function __kelpo_cli_operand_of -a command position
    set -l words (commandline -opc)
    test "$words[2]" = $command; or return
    argparse -i o/output= c/stdout code-page= seed-name= f/force v/verbose h/help -- $words[3..] 2>/dev/null
    or return
    switch "$position"
        case first
            test (count $argv) -eq 0
        case later
            test (count $argv) -gt 0
    end
end

# The completed word's files of one type (a suffix in any case), and folders to look in.
function __kelpo_cli_files -a suffix
    __fish_complete_suffix .$suffix | string match -ri -- ".*(?:\.$suffix|/)\$"
end

complete -c kelpo-cli -f
complete -c kelpo-cli -n __fish_is_first_arg -a encode -d 'Make a difference file from a seed and a figure'
complete -c kelpo-cli -n __fish_is_first_arg -a decode -d 'Rebuild the figure from a seed and a difference file'
complete -c kelpo-cli -n __fish_is_first_arg -a info -d 'Show what a difference file records'
complete -c kelpo-cli -n __fish_is_first_arg -s V -l version -d 'Print the version'
complete -c kelpo-cli -s h -l help -d 'Print the usage'

complete -c kelpo-cli -n '__kelpo_cli_command_is encode decode' -s o -l output -r -F -d 'Write the output to FILE'
complete -c kelpo-cli -n '__kelpo_cli_command_is encode decode' -s c -l stdout -d 'Write the output to standard output'
complete -c kelpo-cli -n '__kelpo_cli_command_is encode' -l code-page -x -a '874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258' -d 'Record the seed name in this ANSI code page'
complete -c kelpo-cli -n '__kelpo_cli_command_is encode decode' -l seed-name -x -d 'Take NAME as the seed\'s name'
complete -c kelpo-cli -n '__kelpo_cli_command_is encode decode' -s f -l force -d 'Replace an existing output'
complete -c kelpo-cli -n '__kelpo_cli_command_is encode decode' -s v -l verbose -d 'Print a line on success'

complete -c kelpo-cli -n '__kelpo_cli_operand_of encode' -a '(__kelpo_cli_files obj)'
complete -c kelpo-cli -n '__kelpo_cli_operand_of decode first' -a '(__kelpo_cli_files obj)'
complete -c kelpo-cli -n '__kelpo_cli_operand_of decode later' -a '(__kelpo_cli_files pcf)'
complete -c kelpo-cli -n '__kelpo_cli_operand_of info first' -a '(__kelpo_cli_files pcf)'
