# Sourced by the shell tests that run a program in named locales.
# need_locales DIR LOCALE...: makes sure each LOCALE (NAME.UTF-8) exists.
# tools/setup generates them into the system; on a machine set up otherwise
# the missing ones are made under DIR from the locales package's sources and
# LOCPATH names them (with the system's directory for C.UTF-8).  Fails, with
# a line on standard error, when that cannot be done.
need_locales() {
  locales_dir=$1/locales
  shift
  locales_missing=""
  for locales_name in "$@"; do
    locale -a 2>/dev/null | grep -qix "${locales_name%%.*}\.utf-\{0,1\}8" ||
      locales_missing=yes
  done
  [ -z "$locales_missing" ] && return 0
  # With LOCPATH set the system's locale archive is not read: make them all.
  mkdir -p "$locales_dir"
  for locales_name in "$@"; do
    if ! localedef -i "${locales_name%%.*}" -c -f UTF-8 "$locales_dir/$locales_name" \
        >/dev/null 2>&1; then
      echo "the locale $locales_name is missing and cannot be made (install the locales" \
        "package: tools/setup)" >&2
      return 1
    fi
  done
  LOCPATH=$locales_dir:/usr/lib/locale
  export LOCPATH
}
