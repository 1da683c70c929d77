#!/bin/sh
# english_test.sh TESMORA: the texts follow the locale's language, the files
# do not.  The build's program is run as a user runs it, with nothing set but
# the locale: it finds the build's catalogue from its own place.  An English
# compute writes pi.dat, pi.log and kiroku.dat byte for byte as a Japanese one
# (the date of the run aside); every line of compute, records, explain, stress
# and the console form is English in an English locale and Japanese in the C,
# POSIX and Japanese locales.
set -u
tesmora=$1
status=0
fail() { echo "english_test: $*" >&2; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs' history goes to the scratch directory, never into a home.
export XDG_DATA_HOME="$work/data"
unset LC_ALL LC_MESSAGES LC_CTYPE LANGUAGE LANG
. "$(dirname -- "$0")/test_locales.sh"
need_locales "$work" en_US.UTF-8 ja_JP.UTF-8 || exit 1

# Runs the program in directory $1 with the environment settings $2 and
# arguments $3...; standard output and error go to $1.out.
run() {
  dir=$1 settings=$2
  shift 2
  mkdir -p "$dir"
  (cd "$dir" && env $settings "$tesmora" "$@" >"$dir.out" 2>&1 </dev/null)
}
# Fails when a line of file $2 ($1 names the case) holds a byte beyond ASCII.
english() {
  if LC_ALL=C grep -n '[^ -~]' "$2" >"$work/japanese"; then
    fail "$1 shows text that is not English:"
    cat "$work/japanese" >&2
  fi
}
japanese() {
  grep -q "$3" "$2" || { fail "$1 lacks the Japanese text '$3':"; cat "$2" >&2; }
}

# The same compute in each language; the files compare equal, the date of
# the run in pi.log aside.  The time of a run is whole seconds of the clock,
# so a busy machine can give one run a second more: a pair that differs is
# run again, and only a difference that stays is one.
undated() { LC_ALL=C sed 's/[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]* [0-9]*/DATE/' "$1"; }
same_files() {
  for file in pi.dat kiroku.dat; do
    cmp -s "$work/ja/$file" "$work/en/$file" || return 1
  done
  [ -s "$work/en/pi.log" ] || return 1
  undated "$work/ja/pi.log" >"$work/ja.log"
  undated "$work/en/pi.log" >"$work/en.log"
  cmp -s "$work/ja.log" "$work/en.log"
}
attempt=1
while :; do
  rm -rf "$work/ja" "$work/en"
  run "$work/ja" "LANG=C" compute 0
  run "$work/en" "LANG=en_US.UTF-8" compute 0
  same_files && break
  if [ "$attempt" -eq 3 ]; then
    fail "the files of an English and a Japanese compute differ:"
    for file in pi.dat kiroku.dat; do cmp "$work/ja/$file" "$work/en/$file" >&2; done
    cmp "$work/ja.log" "$work/en.log" >&2
    break
  fi
  attempt=$((attempt + 1))
done
english "LANG=en_US.UTF-8 compute" "$work/en.out"
japanese "LANG=C compute" "$work/ja.out" "計算が終了しました。"
grep -q 'Computation finished' "$work/en.out" || fail "the English compute did not finish: $(cat "$work/en.out")"

# Every variable that names the language, and LANGUAGE before the others.
for settings in "LANG=en_US.UTF-8" "LC_ALL=en_US.UTF-8" "LC_MESSAGES=en_US.UTF-8" \
                "LANG=C.UTF-8 LANGUAGE=en" "LANG=en_US.UTF-8 LANGUAGE=en_GB:en" \
                "LANG=ja_JP.UTF-8 LANGUAGE=en" "LC_ALL=en_US.UTF-8 LANG=ja_JP.UTF-8"; do
  run "$work/records" "$settings" records
  english "$settings records" "$work/records.out"
done
for settings in "LANG=C" "LANG=POSIX" "LANG=ja_JP.UTF-8" "LANG=en_US.UTF-8 LANGUAGE=ja" \
                "LC_ALL=C LANG=en_US.UTF-8"; do
  run "$work/records" "$settings" records
  japanese "$settings records" "$work/records.out" "まだ未計算です。"
done

# The other commands, and the console form with the English and the
# Japanese command words.
run "$work/en" "LANG=en_US.UTF-8" records
english "records" "$work/en.out"
# The history knows the run: its milliseconds follow in a second column.
grep -q '^ *16K digits   0 h 00 min 0[0-9] s    [0-9]\.[0-9][0-9][0-9] s$' "$work/en.out" ||
  fail "records shows no time for 16K digits: $(cat "$work/en.out")"
# The labels are padded to one width: every row's label ends in one column.
[ "$(sed 's/ digits.*//' "$work/en.out" | awk '{ print length }' | sort -u | wc -l)" -eq 1 ] ||
  fail "the records' labels do not line up: $(cat "$work/en.out")"
run "$work/en" "LANG=en_US.UTF-8" explain
english "explain" "$work/en.out"
run "$work/en" "LANG=en_US.UTF-8" stress 0 --runs 2
english "stress" "$work/en.out"
grep -q '^Runs 2, failures 0,' "$work/en.out" || fail "stress gave no summary: $(cat "$work/en.out")"
printf '0\nrecords\n記録\nexplain\nfoo\n終了\n' >"$work/form.in"
(cd "$work/en" && LANG=en_US.UTF-8 "$tesmora" <"$work/form.in" >"$work/form.out" 2>&1)
english "the console form" "$work/form.out"
[ "$(grep -c 'not computed yet' "$work/form.out")" -eq 32 ] ||
  fail "the console form did not take records and 記録 alike: $(cat "$work/form.out")"
grep -q "Unknown command 'foo'" "$work/form.out" || fail "the console form took foo"
run "$work/en" "LANG=en_US.UTF-8" compute 99
english "a refused digit count" "$work/en.out"
run "$work/en" "LANG=en_US.UTF-8" --level none compute 0
english "a usage error" "$work/en.out"

# The system's reason in a refusal comes in the locale's language too, never
# as question marks: a directory under the lock file's name refuses a run, for
# root as well.
mkdir -p "$work/reason/.tesmora.lock"
for case in "LANG=ja_JP.UTF-8|.tesmora.lockを開けませんでした。（ディレクトリです）" \
            "LC_ALL=ja_JP.UTF-8 LANG=C|.tesmora.lockを開けませんでした。（ディレクトリです）" \
            "LANG=C|.tesmora.lockを開けませんでした。（Is a directory）" \
            "LANG=POSIX|.tesmora.lockを開けませんでした。（Is a directory）" \
            "LANG=en_US.UTF-8|Cannot open .tesmora.lock: Is a directory"; do
  settings=${case%%|*}
  want=${case#*|}
  run "$work/reason" "$settings" compute 0
  grep -qxF "$want" "$work/reason.out" ||
    fail "'$settings' does not give the reason '$want': $(cat "$work/reason.out")"
  if LC_ALL=C grep -q '?' "$work/reason.out"; then
    fail "'$settings' shows question marks: $(cat "$work/reason.out")"
  fi
done

[ "$status" -eq 0 ] && echo "english_test: texts follow the locale, files do not"
exit "$status"
