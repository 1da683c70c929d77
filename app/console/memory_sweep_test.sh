#!/bin/sh
# Address-space limits swept from where the program barely starts to where
# every run fits: whatever step the memory runs out at (the buffers, the
# workers, the histogram, the digit text, the copy to pi.dat, the log), the
# program ends with status 0 or 1, never by abort, and leaves no lock, no
# pai.dat and no temporary file behind.
tesmora=$1
dir=$(mktemp -d) || exit 1
# No history: these runs are about memory and threads, and write no home.
export TESMORA_NO_HISTORY=1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
sweep() {  # FIRST STEP LAST ARGUMENTS...
  first=$1 step=$2 last=$3
  shift 3
  limit=$first
  while [ "$limit" -le "$last" ]; do
    (ulimit -v "$limit"; exec "$tesmora" "$@") >/dev/null 2>../err.txt
    status=$?
    debris=$(ls -A | grep -v -x -e pi.dat -e pi.log -e kiroku.dat)
    if [ "$status" -gt 1 ] || [ -n "$debris" ]; then
      echo "FAIL: ulimit -v $limit; tesmora $*: status $status, left: $debris"
      cat ../err.txt
      failures=$((failures + 1))
      rm -f -- .tesmora.lock pai.dat pi.dat.* kiroku.dat.*
    fi
    limit=$((limit + step))
  done
}
mkdir work && cd work || exit 1
# About 9 MB of address space is what the loader needs for the program and
# its libraries (SQLite among them) before main.
sweep 9000 100 31000 compute 0
sweep 9000 200 31000 --runs 1 stress 0
sweep 20000 400 60000 --runs 1 stress 3
[ "$failures" -eq 0 ] || exit 1
echo "ok"
