#!/bin/sh
# form_terminal_test.sh TESMORA: the console form on a pseudo-terminal
# (script(1)) in every kind of locale, as a user types into it: an item,
# records, the Up arrow and Return, then Ctrl-D.  Where the locale's character
# set is UTF-8 the line editor runs and Up recalls "records"; in the C and
# POSIX locales, with no locale set and in a locale that is not installed, the
# form reads plain lines from the terminal (Up arrives as an unknown command).
# In every case the UTF-8 prompt shows, the records are listed in the
# locale's language and the form ends by Ctrl-D instead of crashing.
set -u
tesmora=$1
status=0
fail() { echo "form_terminal_test: $*" >&2; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs' history goes to the scratch directory, never into a home.
export XDG_DATA_HOME="$work/data"
unset LC_ALL LC_MESSAGES LC_CTYPE LANGUAGE LANG
. "$(dirname -- "$0")/test_locales.sh"
need_locales "$work" en_US.UTF-8 ja_JP.UTF-8 || exit 1
up=$(printf '\033[A')

# Case name, environment settings, whether the editor runs, the text of a
# records line.
cases="c|LANG=C|no|まだ未計算です。
posix|LANG=POSIX|no|まだ未計算です。
unset||no|まだ未計算です。
absent|LANG=xx_NONE.UTF-8|no|まだ未計算です。
c_all|LC_ALL=C LANG=ja_JP.UTF-8|no|まだ未計算です。
c_utf8|LANG=C.UTF-8|yes|まだ未計算です。
ja|LANG=ja_JP.UTF-8|yes|まだ未計算です。
en|LANG=en_US.UTF-8|yes|not computed yet"

# The lines come a second apart, so that each meets the prompt it answers.
type_lines() {
  sleep 1
  for line in 0 records "$up" ""; do
    printf '%s\n' "$line"
    sleep 1
  done
  printf '\004'
  sleep 1
}
old_ifs=$IFS
IFS='
'
for case in $cases; do
  name=${case%%|*}
  settings=$(echo "$case" | cut -d'|' -f2)
  mkdir "$work/$name"
  (
    IFS=$old_ifs
    # shellcheck disable=SC2086
    cd "$work/$name" &&
      type_lines | env $settings script -qec "'$tesmora'" /dev/null >"$work/$name.out" 2>&1
    echo $? >"$work/$name.status"
  ) &
done
wait
for case in $cases; do
  name=${case%%|*}
  settings=$(echo "$case" | cut -d'|' -f2)
  editor=$(echo "$case" | cut -d'|' -f3)
  text=$(echo "$case" | cut -d'|' -f4)
  out=$work/$name.out
  got=$(cat "$work/$name.status")
  records=$(grep -c "$text" "$out")
  if [ "$editor" = yes ]; then
    want_status=0 want_records=34
  else
    want_status=1 want_records=17
  fi
  failed=$status
  status=0
  [ "$got" = "$want_status" ] || fail "'$settings': status $got, not $want_status"
  [ "$records" -eq "$want_records" ] ||
    fail "'$settings': $records records lines, not $want_records"
  # The prompt, in UTF-8, once with nothing selected and again with item 0.
  grep -q '^\[.*\] > ' "$out" || fail "'$settings': no prompt"
  [ "$(grep -c '\] > ' "$out")" -ge 3 ] || fail "'$settings': fewer than three prompts"
  if LC_ALL=C grep -q '?' "$out"; then fail "'$settings': a question mark in place of a text"; fi
  if [ "$editor" = no ]; then
    grep -q '命令はありません' "$out" || fail "'$settings': Up did not arrive as a line"
  fi
  [ "$status" -eq 0 ] || { echo "--- '$settings':" >&2; cat "$out" >&2; }
  [ "$failed" -eq 0 ] || status=1
done
IFS=$old_ifs

[ "$status" -eq 0 ] && echo "form_terminal_test: the form works on a terminal in every locale"
exit "$status"
