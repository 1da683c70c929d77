#!/usr/bin/env python3
"""tesmora.exe run under Wine as a user runs it, in a scratch directory:
compute writes pi.dat, pi.log and kiroku.dat, passes its self-check and
verify accepts the digits; --json gives one run object; the exit statuses of
a choice that selects nothing, a usage error and the history (not built on
Windows).  With the Linux build's program, both compute the same choices in
directories of their own and their files are compared byte by byte, the
time-dependent fields of pi.log and kiroku.dat aside.

windows_console_test.py WINE64 TESMORA.EXE SCRATCH [LINUX_TESMORA]
"""
import json
import os
import re
import shutil
import subprocess
import sys

CHOICES = range(0, 5)
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAILED: " + what, file=sys.stderr)


def run(command, cwd):
    env = dict(os.environ)
    env["TESMORA_NO_HISTORY"] = "1"
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=600)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode(
        "utf-8", "replace")


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def without_times(log):
    """pi.log with what changes from run to run blanked: the date and the
    time of each line."""
    log = re.sub(rb"\w{3} \w{3} \d\d \d\d:\d\d:\d\d \d{4}", b"DATE", log)
    return re.sub(rb"\d+" + "時間 ".encode("cp932") + rb"\d\d" + "分 ".encode("cp932") +
                  rb"\d\d" + "秒".encode("cp932"), b"TIME", log)


def main():
    wine, program, scratch = sys.argv[1:4]
    linux = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else None
    windows_dir = fresh(os.path.join(scratch, "windows"))
    linux_dir = fresh(os.path.join(scratch, "linux")) if linux else None
    exe = [wine, program]

    for choice in CHOICES:
        status, out, err = run(exe + ["compute", str(choice)], windows_dir)
        check(status == 0, "compute %d: status %d, stderr %r" % (choice, status, err))
        check("計算結果は既知の値と一致しました。" in out,
              "compute %d: no passed self-check in %r" % (choice, out))
        check(err == "", "compute %d: stderr %r" % (choice, err))
        status, out, err = run(exe + ["verify", "pi.dat"], windows_dir)
        check(status == 0 and str(16384 << choice) in out,
              "verify after compute %d: status %d, %r %r" % (choice, status, out, err))
        if linux:
            status, _, err = run([linux, "compute", str(choice)], linux_dir)
            check(status == 0, "Linux compute %d: status %d %r" % (choice, status, err))
            same = read(os.path.join(windows_dir, "pi.dat")) == read(os.path.join(linux_dir, "pi.dat"))
            check(same, "compute %d: pi.dat differs from the Linux program's" % choice)
    names = sorted(os.listdir(windows_dir))
    check(names == ["kiroku.dat", "pi.dat", "pi.log"], "files left: %r" % names)

    # pi.log: code page 932, CR LF, one line per run.
    log = read(os.path.join(windows_dir, "pi.log"))
    lines = log.split(b"\r\n")
    check(lines[-1] == b"" and len(lines) == len(CHOICES) + 1, "pi.log lines: %r" % log)
    check(b"\n" not in log.replace(b"\r\n", b""), "pi.log has a bare line feed")
    check("桁を".encode("cp932") in log, "pi.log is not code page 932: %r" % log)
    # kiroku.dat: a time for each computed choice, -1 for the others.
    records = read(os.path.join(windows_dir, "kiroku.dat")).split(b"\r\n")
    check(len(records) == 18 and records[-1] == b"", "kiroku.dat lines: %r" % records)
    for i, line in enumerate(records[:17]):
        check((re.fullmatch(rb"\d+", line) is not None) == (i in CHOICES) and
              (i in CHOICES or line == b"-1"), "kiroku.dat line %d: %r" % (i, line))
    if linux:
        linux_log = read(os.path.join(linux_dir, "pi.log"))
        check(without_times(log) == without_times(linux_log),
              "pi.log differs from the Linux program's beyond the times:\n%r\n%r"
              % (log, linux_log))
        linux_records = read(os.path.join(linux_dir, "kiroku.dat")).split(b"\r\n")
        check([re.sub(rb"\d+", b"T", r) for r in records] ==
              [re.sub(rb"\d+", b"T", r) for r in linux_records],
              "kiroku.dat differs from the Linux program's in its layout")

    # --json: one run object, and the files written as usual.
    status, out, err = run(exe + ["--json", "compute", "1"], windows_dir)
    check(status == 0, "--json compute 1: status %d %r" % (status, err))
    objects = [json.loads(line) for line in out.splitlines()]
    check(len(objects) == 1 and objects[0]["type"] == "run" and objects[0]["passed"] is True and
          objects[0]["digits"] == 32768 and objects[0]["checks"]["known_digits"] == "passed" and
          objects[0]["peak_memory_bytes"] > 0 and objects[0]["memory_bytes"] > 0,
          "--json compute 1: %r" % out)

    # The exit statuses: nothing selected, a usage error, no history.
    for args, expected in ((["compute", "1000000"], 1), (["--threads", "0", "compute", "0"], 2),
                           (["history"], 1), (["--version"], 0)):
        status, out, err = run(exe + args, windows_dir)
        check(status == expected, "%r: status %d, expected %d (%r)" % (args, status, expected, err))
        if linux and args[0] != "history":
            linux_status, linux_out, _ = run([linux] + args, linux_dir)
            check(status == linux_status and (args[0] != "--version" or out == linux_out),
                  "%r: %d %r on Windows, %d %r on Linux"
                  % (args, status, out, linux_status, linux_out))
    status, out, err = run(exe + ["history"], windows_dir)
    check("SQLite" in err and out == "", "history: %r %r" % (out, err))

    if FAILURES:
        print("%d failures" % len(FAILURES), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
