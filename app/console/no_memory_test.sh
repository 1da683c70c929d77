#!/bin/sh
# tesmora compute 64M with 400 MB of address space: the buffers cannot be
# obtained, so it must answer the memory warning with status 1, print no
# output line and leave no file.  Then a stress with a run limit far beyond
# the address space: nothing is reserved per run, so it runs until its
# minutes are over and ends normally.
tesmora=$1
dir=$(mktemp -d) || exit 1
# No history: these runs are about memory and threads, and write no home.
export TESMORA_NO_HISTORY=1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
(ulimit -v 400000; exec "$tesmora" compute 64M) >out.txt 2>err.txt
status=$?
fail() { echo "FAIL: $*"; echo "stdout:"; cat out.txt; echo "stderr:"; cat err.txt; exit 1; }
[ "$status" -eq 1 ] || fail "status $status, expected 1"
[ "$(cat err.txt)" = "メモリが不足です。" ] || fail "unexpected standard error"
[ ! -s out.txt ] || fail "output lines were printed"
[ "$(ls)" = "$(printf 'err.txt\nout.txt')" ] || fail "unexpected files: $(ls)"
rm -f out.txt err.txt
(ulimit -v 2000000; exec "$tesmora" --threads 1 --runs 1000000000 --minutes 0.01 stress 0) >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "stress: status $status, expected 0"
[ ! -s err.txt ] || fail "stress: unexpected standard error"
tail -n 1 out.txt | grep -q '^計算回数=[1-9][0-9]* 失敗=0 ' || fail "stress: no summary"
echo "ok"
