#!/bin/sh
# The memory a run needs, as the memory line shows it (and the check before a
# run uses it), against the peak resident memory that compute and stress
# report for their runs: the peak never passes the need, and the need is no
# more than a few MiB above it, at several choices.
tesmora=$1
dir=$(mktemp -d) || exit 1
export TESMORA_NO_HISTORY=1
export LC_ALL=C
unset LANGUAGE
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
mib=1048576
for choice in 5 7; do
  "$tesmora" compute "$choice" >out.txt 2>err.txt || { cat err.txt; exit 1; }
  # "使用メモリ=NNMB" or "使用メモリ=NNkB", each rounded up.
  line=$(sed -n 's/^.*使用メモリ=\([0-9]*\)\([Mk]\)B$/\1 \2/p' out.txt)
  set -- $line
  [ -n "$1" ] || { echo "FAIL: choice $choice: no memory line"; cat out.txt; exit 1; }
  if [ "$2" = M ]; then need=$(($1 * mib)); else need=$(($1 * 1024)); fi
  for command in compute "--runs 1 stress"; do
    # shellcheck disable=SC2086
    peak=$("$tesmora" --json $command "$choice" 2>err.txt |
           sed -n 's/^{"type":"run".*"peak_memory_bytes":\([0-9]*\)}$/\1/p')
    if [ -z "$peak" ]; then
      echo "FAIL: $command $choice: no peak"
      cat err.txt
      failures=$((failures + 1))
    elif [ "$peak" -gt "$need" ] || [ $((need - peak)) -gt $((5 * mib)) ]; then
      echo "FAIL: $command $choice: peak $peak bytes, need shown $need bytes"
      failures=$((failures + 1))
    else
      echo "$command $choice: peak $peak bytes, need shown $need bytes"
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "ok"
