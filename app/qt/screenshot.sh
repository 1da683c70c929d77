#!/bin/sh
# Starts the window on a virtual X server, presses "説明" (Explanation) and
# saves a picture of the window.
#   app/qt/screenshot.sh OUTPUT.png [path/to/tesmora-gui]
# Needs Xvfb (xvfb-run), xdotool and ImageMagick's import.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 OUTPUT.png [path/to/tesmora-gui]" >&2
  exit 2
fi
case $1 in
  /*) out=$1 ;;
  *) out=$(pwd)/$1 ;;
esac
gui=${2:-$(dirname "$0")/../../build/app/qt/tesmora-gui}
case $gui in
  /*) ;;
  *) gui=$(pwd)/$gui ;;
esac
if [ ! -x "$gui" ]; then
  echo "$0: no tesmora-gui at $gui (build it, or give its path)" >&2
  exit 1
fi

export OUT="$out" GUI="$gui"
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
  work=$(mktemp -d)
  cd "$work"
  QT_QPA_PLATFORM=xcb "$GUI" &
  pid=$!
  trap "kill $pid 2>/dev/null; rm -rf \"$work\"" EXIT
  win=$(xdotool search --sync --onlyvisible --name "^Tesmora\$" | head -n 1)
  sleep 1
  # The centre of Button3 "説明" (347, 16, 73 x 33) in window coordinates.
  xdotool mousemove --window "$win" 383 32 click 1
  sleep 1
  import -window "$win" "$OUT"
  echo "saved $OUT"
'
