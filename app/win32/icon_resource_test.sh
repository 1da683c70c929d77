#!/bin/sh
# icon_resource_test.sh WRESTOOL ICOTOOL ICON DIR PROGRAM...: each Windows
# PROGRAM holds the icon group 1 in its resources, and that group holds
# every image of ICON (the build's tesmora.ico), the sizes Explorer, the
# caption and the task bar ask for.  DIR is a scratch directory.
set -u
wrestool=$1
icotool=$2
icon=$3
dir=$4
shift 4
rm -rf "$dir"
mkdir -p "$dir"
"$icotool" --list "$icon" >"$dir/expected" || { echo "cannot list $icon" >&2; exit 1; }
[ -s "$dir/expected" ] || { echo "$icon holds no image" >&2; exit 1; }
status=0
for program in "$@"; do
  name=$(basename "$program")
  # Type 14 is a group icon.
  if ! "$wrestool" --list --type=14 "$program" >"$dir/$name.groups" 2>&1 ||
      ! grep -q -- "--name=1 " "$dir/$name.groups"; then
    echo "$name: no icon group 1 among its resources:" >&2
    cat "$dir/$name.groups" >&2
    status=1
    continue
  fi
  "$wrestool" --extract --type=14 --name=1 --output="$dir/$name.ico" "$program"
  "$icotool" --list "$dir/$name.ico" >"$dir/$name.images" 2>&1
  if ! cmp -s "$dir/expected" "$dir/$name.images"; then
    echo "$name: the icon group differs from $icon:" >&2
    diff "$dir/expected" "$dir/$name.images" >&2
    status=1
  fi
done
exit $status
