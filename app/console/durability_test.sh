#!/bin/sh
# What a run leaves must survive a power cut and a reader that goes away.
# 1. The order of the calls that make the files durable, read from a system
#    call trace: pi.dat's temporary is flushed before anything is renamed,
#    the log line is appended and flushed before the digits' rename (a log
#    line may lack its digits, digits never lack their line), the directory
#    is flushed after each rename, and the records the same way.
# 2. Standard output closed by its reader: the run still finishes all of its
#    files, then says on standard error that its output could not be written
#    and ends with status 1.
tesmora=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

if ! command -v strace >/dev/null 2>&1 || ! strace -o /dev/null true 2>/dev/null; then
  echo "strace cannot trace here: the order of the flushes is not checked"
  skipped=1
else
  # The leak checker of a sanitizer build cannot work under a tracer.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -qq -f -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o trace.txt \
    "$tesmora" compute 0 >out.txt 2>err.txt || fail "compute 0: status $? ($(cat err.txt))"
  # One event per line: "sync NAME", "rename FROM TO", the names of the
  # descriptors taken from the openat that gave them.
  events=$(sed 's/^[0-9]* *//' trace.txt | awk '
    /^openat\(/ {
      match($0, /"[^"]*"/); name = substr($0, RSTART + 1, RLENGTH - 2)
      n = split($0, part, "= "); fd = part[n] + 0
      if (fd >= 0) names[fd] = name
      next
    }
    /^f(data)?sync\(/ { sub(/^f(data)?sync\(/, ""); fd = $0 + 0; print "sync " names[fd]; next }
    /^rename/ {
      n = 0
      while (match($0, /"[^"]*"/)) { arg[++n] = substr($0, RSTART + 1, RLENGTH - 2); $0 = substr($0, RSTART + RLENGTH) }
      print "rename " arg[1] " " arg[2]
    }')
  echo "$events" >events.txt
  line() { grep -n -e "$1" events.txt | head -n 1 | cut -d: -f1; }
  digits_sync=$(line '^sync pi\.dat\.')
  log_sync=$(line '^sync pi\.log$')
  digits_rename=$(line '^rename pi\.dat\.[A-Za-z0-9]* pi\.dat$')
  records_sync=$(line '^sync kiroku\.dat\.')
  records_rename=$(line '^rename kiroku\.dat\.[A-Za-z0-9]* kiroku\.dat$')
  [ -n "$digits_sync" ] && [ -n "$log_sync" ] && [ -n "$digits_rename" ] &&
    [ -n "$records_sync" ] && [ -n "$records_rename" ] || fail "missing calls: $(cat events.txt)"
  [ "$digits_sync" -lt "$log_sync" ] || fail "pi.dat flushed after the log: $(cat events.txt)"
  [ "$log_sync" -lt "$digits_rename" ] || fail "log flushed after the rename: $(cat events.txt)"
  [ "$(sed -n "$((digits_rename + 1))p" events.txt)" = "sync ." ] ||
    fail "the directory is not flushed after pi.dat's rename: $(cat events.txt)"
  [ "$records_sync" -lt "$records_rename" ] || fail "kiroku.dat flushed late: $(cat events.txt)"
  [ "$(sed -n "$((records_rename + 1))p" events.txt)" = "sync ." ] ||
    fail "the directory is not flushed after kiroku.dat's rename: $(cat events.txt)"
  rm -f trace.txt events.txt out.txt err.txt
fi

# A pipe whose reader is gone before the first line (as after `| head -n 1`
# on a long run): every write to it fails.
rm -f pi.dat pi.log kiroku.dat
python3 -c '
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w, stderr=open("err.txt", "w")))
' "$tesmora" compute 1
status=$?
[ "$status" -eq 1 ] || fail "closed pipe: status $status, expected 1 ($(cat err.txt))"
grep -q '標準出力に書き込めませんでした。' err.txt || fail "closed pipe: not said: $(cat err.txt)"
[ "$(wc -c <pi.dat)" -eq 36443 ] || fail "closed pipe: pi.dat is not the run's"
[ "$(wc -l <pi.log)" -eq 1 ] || fail "closed pipe: no log line"
[ "$(sed -n 2p kiroku.dat | tr -d '\r')" != -1 ] || fail "closed pipe: no best time"
[ -z "$(ls -A | grep -v -x -e pi.dat -e pi.log -e kiroku.dat -e err.txt)" ] || fail "debris: $(ls -A)"
[ -z "$skipped" ] || exit 77
echo ok
