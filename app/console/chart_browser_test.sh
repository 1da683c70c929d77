#!/bin/sh
# chart_browser_test.sh TESMORA [PICTURE_DIR]: the charts that --plot writes
# open in a browser.  Headless Chromium reads the stress and the history
# chart: its document holds the points and no XML error, and its picture is
# made.  With PICTURE_DIR the pictures are kept there (stress.png,
# history.png).  Without Chromium the test is skipped (status 77).
set -u
tesmora=$1
keep=${2:-}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chart_browser_test: no Chromium installed: skipped"
  exit 77
fi
status=0
fail() { echo "chart_browser_test: $*" >&2; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
mkdir "$work/run"
cd "$work/run" || exit 1

"$tesmora" --runs 8 stress 64K --plot stress.svg >stress.out 2>&1 ||
  fail "stress --plot failed: $(cat stress.out)"
"$tesmora" history 64K --plot history.svg >history.out 2>&1 ||
  fail "history --plot failed: $(cat history.out)"

# Runs Chromium on the file $1 with the further options $2...; a fresh
# profile each time, nothing fetched.
chromium_on() {
  file=$1
  shift
  rm -rf "$work/profile"
  "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" "$@" "file://$work/run/$file" 2>>"$work/browser.err"
}

for chart in stress history; do
  chromium_on "$chart.svg" --dump-dom >"$chart.dom" ||
    fail "Chromium could not open $chart.svg: $(tail -3 "$work/browser.err")"
  points=$(grep -c 'class="point"' "$chart.dom")
  [ "$points" -eq 8 ] || fail "Chromium read $points points of $chart.svg"
  if grep -q -i 'parsererror' "$chart.dom"; then
    fail "Chromium found errors in $chart.svg: $(grep -i -A3 parsererror "$chart.dom")"
  fi
  chromium_on "$chart.svg" --screenshot="$work/run/$chart.png" --window-size=800,480 \
    >/dev/null || fail "Chromium made no picture of $chart.svg"
  size=$(wc -c <"$chart.png" 2>/dev/null || echo 0)
  [ "$size" -gt 5000 ] || fail "the picture of $chart.svg is empty ($size bytes)"
  [ -n "$keep" ] && cp "$chart.png" "$keep/$chart.png"
done
exit $status
