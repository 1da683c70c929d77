#!/usr/bin/env python3
"""tesmora.exe under Wine computes choices 0 to 8 (16,384 to 4,194,304
digits), one after another in a scratch directory as a user runs them: each
run passes its self-check, and verify, reading the pi.dat of that run, finds
it the right digits of that choice by the known digests.

windows_choices_test.py WINE64 TESMORA.EXE SCRATCH
"""
import os
import shutil
import subprocess
import sys

CHOICES = range(0, 9)


def run(command, cwd):
    env = dict(os.environ)
    env["TESMORA_NO_HISTORY"] = "1"
    env["LANG"] = "ja_JP.UTF-8"
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=1800)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode(
        "utf-8", "replace")


def main():
    wine, program, scratch = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    failures = 0
    for choice in CHOICES:
        digits = 16384 << choice
        status, out, err = run([wine, program, "compute", str(choice)], scratch)
        if status != 0 or "計算結果は既知の値と一致しました。" not in out or err:
            print("FAILED: compute %d: status %d, %r %r" % (choice, status, out[-300:], err),
                  file=sys.stderr)
            failures += 1
            continue
        status, out, err = run([wine, program, "verify", "pi.dat"], scratch)
        if status != 0 or "円周率%d桁（項目 %d）" % (digits, choice) not in out:
            print("FAILED: verify after compute %d: status %d, %r %r" % (choice, status, out, err),
                  file=sys.stderr)
            failures += 1
        else:
            print(out.strip())
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
