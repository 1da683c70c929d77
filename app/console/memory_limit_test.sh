#!/bin/sh
# tesmora in a real memory cgroup of 40 MiB, made below the test's own group:
# compute 4M (about 48 MiB) must be refused with the warning that names the
# group's limit file, status 1 and no file left; compute 16K fits and runs.
# Where no group can be made (no permission, no memory controller), the test
# says so and is skipped (status 77).
tesmora=$1
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; echo "stdout:"; cat "$dir/out.txt"; echo "stderr:"; cat "$dir/err.txt"; exit 1; }

v1=$(sed -n 's/^[0-9]*:\([^:]*,\)\{0,1\}memory\(,[^:]*\)\{0,1\}:\(.*\)$/\3/p' /proc/self/cgroup)
v2=$(sed -n 's/^0::\(.*\)$/\1/p' /proc/self/cgroup)
if [ -n "$v1" ] && [ -f "/sys/fs/cgroup/memory${v1%/}/memory.limit_in_bytes" ]; then
  parent="/sys/fs/cgroup/memory${v1%/}"
  limit_file=memory.limit_in_bytes
elif [ -n "$v2" ] && grep -qw memory "/sys/fs/cgroup${v2%/}/cgroup.controllers" 2>/dev/null; then
  parent="/sys/fs/cgroup${v2%/}"
  limit_file=memory.max
else
  skip "no memory cgroup of this process is mounted where it is usually"
fi
group="$parent/tesmora-test-$$"
mkdir "$group" 2>/dev/null || skip "cannot make a cgroup below $parent"
dir=$(mktemp -d) || exit 1
# No history: these runs are about memory and threads, and write no home.
export TESMORA_NO_HISTORY=1
trap 'rmdir "$group" 2>/dev/null; rm -rf "$dir"' EXIT
echo $((40 * 1048576)) > "$group/$limit_file" 2>/dev/null || skip "cannot set $group/$limit_file"
cd "$dir" || exit 1

# Each run starts in the group: the shell moves itself there, then becomes tesmora.
in_group() {
  sh -c 'echo $$ > "$1/cgroup.procs" || exit 99; shift; exec "$@"' sh "$group" "$@"
}
in_group "$tesmora" compute 4M >out.txt 2>err.txt
status=$?
[ "$status" -ne 99 ] || skip "cannot move a process into $group"
[ "$status" -eq 1 ] || fail "status $status, expected 1"
case "$(cat err.txt)" in
  "メモリが不足です。$group/${limit_file}の制限40MBのうち"*"MBが使用中で、計算に要る"*"MBが残っていません。") ;;
  *) fail "the warning does not name the limit" ;;
esac
[ ! -s out.txt ] || fail "output lines were printed"
[ "$(ls)" = "$(printf 'err.txt\nout.txt')" ] || fail "unexpected files: $(ls)"

in_group "$tesmora" compute 16K >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "compute 16K: status $status, expected 0"
grep -q "計算が終了しました。" out.txt || fail "compute 16K did not finish"
echo "ok"
