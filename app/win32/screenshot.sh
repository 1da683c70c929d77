#!/bin/sh
# Starts tesmora-gui.exe under Wine on a virtual X server in a scratch
# directory, presses "説明" (Explanation) and saves a picture of the window.
# With --compute CHOICE it selects that item instead, presses "計算"
# (Compute), closes the box that ends the run and then takes the picture:
# the run's lines and the full progress bar.  With --stress SECONDS as well
# it checks "負荷試験" (Stress) first, so that "計算" runs stress, and takes
# the picture that many seconds in: the window and the chart window beside
# it.  The buttons are pressed by
# window_driver.exe of the same build, as a user presses them.  The window
# speaks the language of the environment (e.g. LANG=en_US.UTF-8) where the
# build has the catalogue.
#   app/win32/screenshot.sh [--compute CHOICE [--stress SECONDS]] OUTPUT.png [BUILD-DIR]
# BUILD-DIR is the Windows build (default build-windows of this tree), whose
# Wine prefix the window runs in.  Needs Wine, Xvfb (xvfb-run), xdotool and
# ImageMagick's import.
set -eu

usage="usage: $0 [--compute CHOICE [--stress SECONDS]] OUTPUT.png [BUILD-DIR]"
choice="" stress=""
if [ "${1:-}" = "--compute" ]; then
  case ${2:-} in
    [0-9] | 1[0-6]) choice=$2 ;;
    *) echo "$0: --compute needs a choice from 0 to 16" >&2; exit 2 ;;
  esac
  shift 2
  if [ "${1:-}" = "--stress" ]; then
    case ${2:-} in
      [0-9] | [0-9][0-9]) stress=$2 ;;
      *) echo "$0: --stress needs a number of seconds from 0 to 99" >&2; exit 2 ;;
    esac
    shift 2
  fi
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "$usage" >&2
  exit 2
fi
case $1 in
  /*) out=$1 ;;
  *) out=$(pwd)/$1 ;;
esac
build=${2:-$(dirname "$0")/../../build-windows}
build=$(CDPATH= cd -- "$build" && pwd)
gui=$build/app/win32/tesmora-gui.exe
driver=$build/app/win32/window_driver.exe
if [ ! -f "$gui" ] || [ ! -f "$driver" ]; then
  echo "$0: no tesmora-gui.exe and window_driver.exe in $build (tools/windows builds them)" >&2
  exit 1
fi
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine64

# The chart window of stress opens to the right of the window: a wider screen.
screen=1024x768
[ -n "$stress" ] && screen=1640x768
export OUT="$out" GUI="$gui" DRIVER="$driver" CHOICE="$choice" STRESS="$stress" WINE="$wine" \
  WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The script below is expanded by the shell that runs on the virtual server.
# shellcheck disable=SC2016
exec xvfb-run -a -s "-screen 0 ${screen}x24" sh -eu -c '
  work=$(mktemp -d)
  cd "$work"
  "$WINE" "$GUI" >/dev/null 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null; rm -rf \"$work\"" EXIT
  if [ -n "$STRESS" ]; then
    "$WINE" "$DRIVER" start-stress "$CHOICE" >/dev/null
    sleep "$STRESS"
    # The window and the chart window beside it: the screen without the
    # empty room around them.
    import -window root "$OUT"
    convert "$OUT" -trim +repage "$OUT"
    # The black screen below the shorter chart window becomes white.
    size=$(identify -format "%w %h" "$OUT")
    convert "$OUT" -fill white \
      -draw "color $((${size% *} - 1)),$((${size#* } - 1)) floodfill" "$OUT"
    # Closed during stress, the window stops it and then ends.
    "$WINE" "$DRIVER" close
    wait $pid || true
    echo "saved $OUT"
    exit 0
  fi
  if [ -z "$CHOICE" ]; then
    # Button3 "説明".
    "$WINE" "$DRIVER" press 113 >/dev/null
  else
    "$WINE" "$DRIVER" compute "$CHOICE" >/dev/null
  fi
  sleep 1
  win=$(xdotool search --sync --onlyvisible --name "^Tesmora" | head -n 1)
  import -window root -crop "$(xdotool getwindowgeometry --shell "$win" |
    sed -n "s/^WIDTH=//p; s/^HEIGHT=//p; s/^X=//p; s/^Y=//p" |
    { read -r x; read -r y; read -r w; read -r h; echo "${w}x${h}+${x}+${y}"; })" +repage "$OUT"
  "$WINE" "$DRIVER" close
  wait $pid || true
  echo "saved $OUT"
'
