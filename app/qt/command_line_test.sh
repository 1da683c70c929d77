#!/bin/sh
# command_line_test.sh TESMORA_GUI: the window program answers --version,
# --help and -h on standard output without opening a window, as the console
# program does; without a display it says so in one line and ends with
# status 1 instead of aborting.
set -u
gui=$1
status=0
fail() { echo "command_line_test: $*" >&2; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ja_JP.UTF-8

"$gui" --version >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "--version: status is not 0"
version=$(cat "$work/out")
case $version in
  "tesmora-gui "[0-9]*.[0-9]*.[0-9]*) ;;
  *) fail "--version prints '$version'" ;;
esac
[ -s "$work/err" ] && fail "--version writes to standard error: $(cat "$work/err")"

for option in --help -h; do
  "$gui" "$option" >"$work/out" 2>"$work/err"
  [ $? -eq 0 ] || fail "$option: status is not 0"
  head -n 1 "$work/out" | grep -q '^使い方: tesmora-gui ' ||
    fail "$option: the first line is not the Japanese usage: $(head -n 1 "$work/out")"
  grep -q -- '--version' "$work/out" || fail "$option does not name --version"
  # Every line within 80 columns, a full-width character taking two.
  width=$(LC_ALL=C.UTF-8 wc -L <"$work/out")
  [ "$width" -le 80 ] || fail "$option: a line is $width columns wide"
  [ -s "$work/err" ] && fail "$option writes to standard error: $(cat "$work/err")"
done

# No display to connect to: one line, status 1, no core dump.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$gui" >"$work/out" 2>"$work/err"
code=$?
[ $code -eq 1 ] || fail "without a display: status $code, not 1"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "without a display: not one line: $(cat "$work/err")"
grep -q '^tesmora-gui: .*DISPLAY' "$work/err" || fail "without a display: $(cat "$work/err")"
[ -s "$work/out" ] && fail "without a display: writes to standard output"

[ $status -eq 0 ] && echo "tesmora-gui answers its command line"
exit $status
