#!/bin/sh
# plot_test.sh TESMORA: --plot FILE writes the chart of stress (at the end,
# after Ctrl-C too) and of one digit count's history as a standalone SVG
# that an XML parser reads, one point per run, the fastest (and for stress
# the median) marked; a chart that cannot be written (a directory or a
# symbolic link under the name) is said on standard error with status 1,
# the link's target untouched.  The program runs as a user runs it, in a
# directory of its own, the history in a scratch data directory.
set -u
tesmora=$1
status=0
fail() { echo "plot_test: $*" >&2; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
unset LC_ALL LC_MESSAGES LC_CTYPE LANGUAGE LANG
. "$(dirname -- "$0")/test_locales.sh"
need_locales "$work" en_US.UTF-8 || exit 1
mkdir "$work/run"
cd "$work/run" || exit 1

# Prints "points fastest median viewBox" of the SVG file $1, or fails.
shape() {
  python3 - "$1" <<'EOF'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = "{http://www.w3.org/2000/svg}"
assert root.tag == ns + "svg", root.tag
count = lambda kind: sum(1 for e in root.iter() if e.get("class") == kind)
print(count("point"), count("fastest"), count("median"), root.get("viewBox"))
EOF
}

# Stress to its end: three runs, three points, both marks.
"$tesmora" --runs 3 stress 16K --plot stress.svg >stress.out 2>&1
code=$?
[ "$code" -eq 0 ] || fail "stress --plot ended with $code: $(cat stress.out)"
got=$(shape stress.svg) || fail "stress.svg is no SVG"
[ "$got" = "3 1 1 0 0 800 480" ] || fail "stress.svg holds '$got'"
grep -q "負荷試験 円周率16384桁" stress.svg || fail "stress.svg lacks its title"

# In English the chart's texts are English.
LANG=en_US.UTF-8 "$tesmora" --runs 2 stress 16K --plot english.svg >english.out 2>&1 ||
  fail "English stress --plot failed: $(cat english.out)"
if LC_ALL=C grep -q '[^ -~]' english.svg; then
  fail "english.svg holds text that is not English: $(LC_ALL=C grep '[^ -~]' english.svg)"
fi

# Ctrl-C after the first run: status 130 and a chart of the runs counted.
"$tesmora" stress 16K --plot stopped.svg >stopped.out 2>&1 &
pid=$!
tries=0
until grep -q "1回目" stopped.out 2>/dev/null || [ $tries -ge 600 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
kill -INT "$pid"
wait "$pid"
code=$?
[ "$code" -eq 130 ] || fail "stress stopped by Ctrl-C ended with $code: $(cat stopped.out)"
runs=$(sed -n 's/^計算回数=\([0-9]*\) .*/\1/p' stopped.out)
got=$(shape stopped.svg) || fail "stopped.svg is no SVG"
if [ -z "$runs" ] || [ "$got" != "$runs 1 1 0 0 800 480" ]; then
  fail "after Ctrl-C stopped.svg holds '$got' for '$runs' runs"
fi

# The history of 16K: five runs of stress (those above and after the
# interruption) and two of compute, oldest on the left; another digit count
# stays out.
"$tesmora" compute 16K >compute.out 2>&1 || fail "compute failed: $(cat compute.out)"
"$tesmora" compute 32K >>compute.out 2>&1 || fail "compute failed: $(cat compute.out)"
"$tesmora" history 16K --plot history.svg >history.out 2>&1
code=$?
[ "$code" -eq 0 ] || fail "history --plot ended with $code: $(cat history.out)"
rows=$(grep -c "16384桁" history.out)
got=$(shape history.svg) || fail "history.svg is no SVG"
[ "$got" = "$rows 1 0 0 0 800 480" ] || fail "history.svg holds '$got' for $rows runs"
[ "$rows" -ge 7 ] || fail "history lists $rows runs of 16K"

# history --plot needs a digit count; --plot only a file of this directory.
"$tesmora" history --plot all.svg >usage.out 2>&1
[ $? -eq 2 ] || fail "history --plot without digits is no usage error"
"$tesmora" history 16K --plot ../up.svg >usage.out 2>&1
[ $? -eq 2 ] || fail "--plot ../up.svg is no usage error"

# Charts that cannot be written: status 1 and the reason; nothing else
# touched.
mkdir folder.svg
echo mine >target.txt
ln -s target.txt link.svg
for name in folder.svg link.svg; do
  "$tesmora" history 16K --plot "$name" >failed.out 2>failed.err
  code=$?
  [ "$code" -eq 1 ] || fail "history --plot $name ended with $code"
  grep -q "グラフを${name}に書き込めませんでした。" failed.err ||
    fail "history --plot $name said: $(cat failed.err)"
  "$tesmora" --runs 1 stress 16K --plot "$name" >failed.out 2>failed.err
  code=$?
  [ "$code" -eq 1 ] || fail "stress --plot $name ended with $code"
  grep -q "グラフを${name}に書き込めませんでした。" failed.err ||
    fail "stress --plot $name said: $(cat failed.err)"
done
[ "$(cat target.txt)" = mine ] || fail "the link's target was written"
[ -L link.svg ] || fail "the link was replaced"
leftover=""
for name in * .[!.]*; do
  case $name in
    *.out | *.err | *.svg | target.txt | pi.* | kiroku.dat | '.[!.]*') ;;
    *) leftover="$leftover $name" ;;
  esac
done
[ -z "$leftover" ] || fail "left behind:$leftover"

exit $status
