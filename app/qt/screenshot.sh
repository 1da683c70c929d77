#!/bin/sh
# Starts the window on a virtual X server, presses "説明" (Explanation) and
# saves a picture of the window.  With --compute CHOICE it selects that item
# instead, presses "計算" (Compute) in a scratch directory, closes the box
# that ends the run and then takes the picture; with --during SECONDS as well,
# the picture is taken that many seconds into the run instead, with the
# progress bar and the time left under the output area.  With --stress
# SECONDS instead of --during it checks "負荷試験" (Stress) first, so that
# "計算" runs stress, and takes the picture that many seconds in: the window
# and, beside it, the chart window drawing the runs.  With --records it
# then presses "記録" (Records) before the picture, and with --list it opens
# the digit-count list last, so that the picture shows the list as a user
# sees it.  The window speaks the language of the environment, e.g.
# LANG=en_US.UTF-8 (the catalogue beside the program, in the build tree or an
# installed one).
#   app/qt/screenshot.sh [--compute CHOICE [--during SECONDS | --stress SECONDS]] [--records] [--list] OUTPUT.png [path/to/tesmora-gui]
# Needs Xvfb (xvfb-run), xdotool and ImageMagick's import.
set -eu

usage="usage: $0 [--compute CHOICE [--during SECONDS | --stress SECONDS]] [--records] [--list] OUTPUT.png [path/to/tesmora-gui]"
choice="" during="" records="" list="" stress=""
while [ $# -gt 0 ]; do
  case $1 in
    --compute)
      case ${2:-} in
        [0-9] | 1[0-6]) choice=$2 ;;
        *) echo "$0: --compute needs a choice from 0 to 16" >&2; exit 2 ;;
      esac
      shift 2
      ;;
    --during)
      case ${2:-} in
        [0-9] | [0-9][0-9]) during=$2 ;;
        *) echo "$0: --during needs a number of seconds from 0 to 99" >&2; exit 2 ;;
      esac
      shift 2
      ;;
    --stress)
      case ${2:-} in
        [0-9] | [0-9][0-9]) during=$2; stress=yes ;;
        *) echo "$0: --stress needs a number of seconds from 0 to 99" >&2; exit 2 ;;
      esac
      shift 2
      ;;
    --records) records=yes; shift ;;
    --list) list=yes; shift ;;
    --) shift; break ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -n "$during" ] && [ -z "$choice" ]; then
  echo "$0: --during and --stress go with --compute" >&2
  exit 2
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "$usage" >&2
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

# The chart window of stress opens to the right of the window: a wider screen.
screen=1024x768
[ -n "$stress" ] && screen=1640x768
export OUT="$out" GUI="$gui" CHOICE="$choice" DURING="$during" RECORDS="$records" LIST="$list" \
  STRESS="$stress"
# The script below is expanded by the shell that runs on the virtual server.
# shellcheck disable=SC2016
exec xvfb-run -a -s "-screen 0 ${screen}x24" sh -eu -c '
  work=$(mktemp -d)
  cd "$work"
  QT_QPA_PLATFORM=xcb "$GUI" &
  pid=$!
  trap "kill $pid 2>/dev/null; rm -rf \"$work\"" EXIT
  win=$(xdotool search --sync --onlyvisible --name "^Tesmora " | head -n 1)
  sleep 1
  if [ -z "$CHOICE" ]; then
    # The centre of Button3 "説明" (347, 16, 73 x 33) in window coordinates.
    xdotool mousemove --window "$win" 383 32 click 1
    sleep 1
  else
    # Into the list (24, 24, 97 x 20), Down to the item, then Button1 "計算"
    # (144, 16, 73 x 33); the box "円周率" that ends the run is closed with
    # Return once it shows.
    if [ -n "$STRESS" ]; then
      # The check box "負荷試験" under the list (24, 46).
      xdotool mousemove --window "$win" 32 54 click 1
    fi
    xdotool mousemove --window "$win" 60 34 click 1
    xdotool key --repeat $((CHOICE + 1)) Down
    xdotool mousemove --window "$win" 180 32 click 1
    if [ -n "$DURING" ]; then
      sleep "$DURING"
    else
      xdotool search --sync --onlyvisible --name "^(円周率|Pi)\$" >/dev/null
      sleep 1
      xdotool key Return
      sleep 1
    fi
  fi
  if [ -n "$RECORDS" ]; then
    # The centre of Button4 "記録" (245, 16, 73 x 33).
    xdotool mousemove --window "$win" 281 32 click 1
    sleep 1
  fi
  if [ -n "$LIST" ]; then
    # The arrow at the right end of the list (24, 24, 97 x 20) opens it.
    xdotool mousemove --window "$win" 112 34 click 1
    sleep 1
  fi
  if [ -n "$STRESS" ]; then
    # The window and the chart window beside it: the screen without the
    # empty room around them.
    import -window root "$OUT"
    convert "$OUT" -trim +repage "$OUT"
    echo "saved $OUT"
    exit 0
  fi
  # The open list is a window of its own above the form: the picture is the
  # screen where the form lies, so that it shows the list too.
  import -window root -crop "$(xdotool getwindowgeometry --shell "$win" |
    sed -n "s/^WIDTH=//p; s/^HEIGHT=//p; s/^X=//p; s/^Y=//p" |
    { read -r x; read -r y; read -r w; read -r h; echo "${w}x${h}+${x}+${y}"; })" +repage "$OUT"
  echo "saved $OUT"
'
