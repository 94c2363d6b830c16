# Prints, one a line, what bash offers on TAB at the end of a command line,
# with the completion scripts installed under a prefix and found the way a
# user's interactive shell finds them: bash-completion's loader, registered
# for every command without a completion of its own, looks for a script named
# after the command in the bash-completion/completions folder of each folder
# of XDG_DATA_DIRS, where PREFIX/share comes first (as /usr/local/share and
# /usr/share do by default).
#   bash --norc --noprofile complete.bash PREFIX 'kestrelle-einvoice check inv'
# A line ending in a space completes a new, empty word. bash splits '=' off
# as a word of its own, and so does this script.
prefix=$1 line=$2
export XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
unset BASH_COMPLETION_USER_DIR XDG_DATA_HOME
source /usr/share/bash-completion/bash_completion || exit 1

read -ra COMP_WORDS <<<"${line//=/ = }"
[[ $line == *' ' ]] && COMP_WORDS+=('')
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line COMP_POINT=${#line}
cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}

# What bash runs for a command it has no completion for: the loader, which
# sources the command's script and answers 124, "try again".
default=$(complete -p -D) || exit 1
loader=${default#*-F }
loader=${loader%% *}
"$loader" "${COMP_WORDS[0]}" "$cur" "$prev"
(($? == 124)) || exit 1
registration=$(complete -p "${COMP_WORDS[0]}") || exit 1
function=${registration#*-F }
function=${function%% *}
COMPREPLY=()
"$function" "${COMP_WORDS[0]}" "$cur" "$prev"

# Registered with -o default, an empty answer lets readline offer its own
# file names instead.
if ((${#COMPREPLY[@]} == 0)) && [[ " $registration " == *' -o default '* ]]; then
  [[ $cur == = ]] && cur=
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
fi
((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}"
