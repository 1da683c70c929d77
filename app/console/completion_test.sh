#!/bin/bash
# Drives the bash completion of tesmora as bash-completion does on <TAB> and
# checks what it offers; every command, option and digit shorthand that
# `tesmora --help` names must be among those offered.
#   completion_test.sh BASH_COMPLETION COMPLETION_SCRIPT TESMORA
set -u
# shellcheck disable=SC1090
source "$1" || exit 1
# shellcheck disable=SC1090
source "$2" || exit 1
tesmora=$3
status=0

# offered LINE: the words offered for the cursor at the end of LINE, sorted.
offered() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _tesmora tesmora "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local got
  got=$(offered "$1")
  if [[ $got != "$2" ]]; then
    echo "after '$1': offered '$got', expected '$2'"
    status=1
  fi
}

# The command line so far | what <TAB> offers.
while IFS='|' read -r line wanted; do
  expect "$line" "$wanted"
done <<'CASES'
tesmora |--help --json --level --minutes --no-history --plot --runs --threads --version compute explain history records stress verify
tesmora --th|--threads
tesmora compute 1|128K 128M 16K 16M 1G 1M
tesmora --threads 4 stress 2|256K 256M 2M
tesmora --threads=4 compute 6|64K 64M
tesmora --level |avx2 avx512 plain
tesmora --level=a|avx2 avx512
tesmora --threads |
tesmora records |
tesmora compute 1M |
tesmora stress 1M --r|--runs
tesmora ver|verify
tesmora --json history 1|128K 128M 16K 16M 1G 1M
tesmora --no|--no-history
tesmora --plot times.svg stress 1|128K 128M 16K 16M 1G 1M
tesmora history 1M --pl|--plot
CASES

# After verify, the names of files.
scratch=$(mktemp -d) || exit 1
touch "$scratch/one.dat" "$scratch/other.txt"
(cd "$scratch" && expect 'tesmora verify o' 'one.dat other.txt' && [[ $status -eq 0 ]]) || status=1
rm -r "$scratch"

# What --help names: commands (first word after "tesmora" in the usage lines
# that is neither an option nor bracketed), options and shorthands.
help=$("$tesmora" --help) || { echo "tesmora --help failed"; exit 1; }
all=" $(offered 'tesmora ') "
digits=" $(offered 'tesmora compute ') "
for command in $(sed -n 's/^ *\([^ ]*:\)\? *tesmora \(\[[^]]*\] *\)*\([a-z]\+\).*/\3/p' <<<"$help" | sort -u); do
  [[ $all == *" $command "* ]] || { echo "--help names command '$command', not offered"; status=1; }
done
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  [[ $all == *" $option "* ]] || { echo "--help names option '$option', not offered"; status=1; }
done
shorthands=$(grep -o '\b[0-9]\+[KMG]\b' <<<"$help" | sort -u)
[[ -n $shorthands ]] || { echo "found no digit shorthand in --help"; status=1; }
for shorthand in $shorthands; do
  [[ $digits == *" $shorthand "* ]] || { echo "--help names '$shorthand', not offered"; status=1; }
done

[[ $status -eq 0 ]] && echo "completion offers what it should"
exit $status
