# Prints, one a line, what zsh offers on TAB at the end of a command line,
# with the completion functions installed under a prefix: an interactive zsh
# in a pseudo-terminal (zpty) with PREFIX/share/zsh/site-functions on its
# fpath runs compinit, is sent the line and a TAB, and every match its
# completion system adds is also written to OUT (compadd -O).
#   zsh -f complete.zsh PREFIX OUT 'kestrelle-einvoice check inv'
zmodload zsh/zpty || exit 1
prefix=$1 out=$2 line=$3
zpty -b shell zsh -f -i || exit 1
zpty -w shell "PS1='' RPS1=''; fpath=(${(q)prefix}/share/zsh/site-functions \$fpath)"
zpty -w shell "autoload -Uz compinit && compinit -u -D"
zpty -w shell "compadd() { local -a hits; builtin compadd -O hits \"\$@\"; print -rl -- \$hits >>${(q)out}; builtin compadd \"\$@\"; }"
# Each marker is read twice: once as the terminal echoes the line, once as
# printed.
zpty -w shell "print -r -- READY"
zpty -r shell reply '*READY*' && zpty -r shell reply '*READY*' || exit 1
zpty -n -w shell "$line"$'\t\C-u'"print -r -- DONE"$'\n'
zpty -r shell reply '*DONE*' && zpty -r shell reply '*DONE*' || exit 1
zpty -d shell
