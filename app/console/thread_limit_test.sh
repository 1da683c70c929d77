#!/bin/sh
# tesmora with more threads than the address space allows, and with more
# threads than cores: the run falls back to the threads it can create (with a
# warning) or lets the extra threads sleep, and writes the digits either way.
# Stress falls back the same way, and its header names the threads that run.
tesmora=$1
dir=$(mktemp -d) || exit 1
# No history: these runs are about memory and threads, and write no home.
export TESMORA_NO_HISTORY=1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail() { echo "FAIL: $*"; echo "stdout:"; cat out.txt; echo "stderr:"; cat err.txt; exit 1; }
# limit: the ulimit -v of the run ("-" for none); threads; whether stderr warns.
for row in "1000000 4096 warns" "- 64 quiet"; do
  set -- $row
  rm -f pi.dat
  if [ "$1" = "-" ]; then
    "$tesmora" --threads "$2" compute 0 >out.txt 2>err.txt
  else
    (ulimit -v "$1"; exec "$tesmora" --threads "$2" compute 0) >out.txt 2>err.txt
  fi
  status=$?
  [ "$status" -eq 0 ] || fail "$row: status $status, expected 0"
  [ "$(wc -c <pi.dat)" -gt 16384 ] || fail "$row: pi.dat too short"
  head -c 40 pi.dat | grep -q '1415926535 8979323846' || fail "$row: pi.dat does not hold pi"
  if [ "$3" = warns ]; then
    grep -q 'スレッドで計算します。' err.txt || fail "$row: no fallback warning"
  else
    [ ! -s err.txt ] || fail "$row: unexpected standard error"
  fi
done
(ulimit -v 1000000; exec "$tesmora" --threads 4096 stress 0 --runs 2) >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "stress: status $status, expected 0"
made=$(sed -n 's/^tesmora: スレッドを作れないため、4096 スレッドではなく \([0-9]*\) スレッドで計算します。$/\1/p' err.txt)
[ -n "$made" ] || fail "stress: no fallback warning"
head -n 1 out.txt | grep -q "スレッド数=$made " || fail "stress: the header does not say $made threads"
echo "ok"
