#!/bin/sh
# tesmora compute 64M with 400 MB of address space: the buffers cannot be
# obtained, so it must answer the memory warning with status 1, print no
# output line and leave no file.
tesmora=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
(ulimit -v 400000; exec "$tesmora" compute 64M) >out.txt 2>err.txt
status=$?
fail() { echo "FAIL: $*"; echo "stdout:"; cat out.txt; echo "stderr:"; cat err.txt; exit 1; }
[ "$status" -eq 1 ] || fail "status $status, expected 1"
[ "$(cat err.txt)" = "メモリが不足です。" ] || fail "unexpected standard error"
[ ! -s out.txt ] || fail "output lines were printed"
[ "$(ls)" = "$(printf 'err.txt\nout.txt')" ] || fail "unexpected files: $(ls)"
echo "ok"
