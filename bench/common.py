"""Shared by bench/verify and bench/compare: the Release build of the console
program, the MPFR yardstick and runs in scratch directories."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

def digits_of(choice):
    return 1 << (choice + 14)

def expected_digit_file(decimals):
    """'3.', an empty line, lines of ten groups of ten, an empty line after
    every tenth line, the shorter last group; CR LF line ends."""
    groups = [decimals[i:i + 10] for i in range(0, len(decimals), 10)]
    lines = [" ".join(groups[i:i + 10]) for i in range(0, len(groups), 10)]
    out = ["3.\r\n\r\n"]
    for i, line in enumerate(lines):
        out.append(line + "\r\n")
        if i % 10 == 9 and i != len(lines) - 1:
            out.append("\r\n")
    return "".join(out).encode("ascii")

def tesmora_binary(build_dir):
    """The console program of build_dir, configured and built as Release when missing."""
    build_dir = os.path.abspath(build_dir)
    binary = os.path.join(build_dir, "app", "console", "tesmora")
    if not os.path.exists(binary):
        subprocess.run(["cmake", "-S", REPO, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                        "-DTESMORA_GUI=OFF", "-DTESMORA_TESTS=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build_dir, "--target", "tesmora", "--parallel",
                        str(os.cpu_count() or 1)], check=True, stdout=subprocess.DEVNULL)
    cache = os.path.join(build_dir, "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache) as f:
            if "CMAKE_BUILD_TYPE:STRING=Release" not in f.read():
                print(f"warning: {build_dir} is not a Release build", file=sys.stderr)
    return binary

def compiled_c(build_dir, name, libraries):
    """bench/NAME.c compiled into build_dir as bench_NAME (again when the source is newer)."""
    build_dir = os.path.abspath(build_dir)
    source = os.path.join(REPO, "bench", name + ".c")
    binary = os.path.join(build_dir, "bench_" + name)
    if not os.path.exists(binary) or os.path.getmtime(binary) < os.path.getmtime(source):
        os.makedirs(build_dir, exist_ok=True)
        subprocess.run(["cc", "-O2", source, "-o", binary] + libraries, check=True)
    return binary

def mpfr_pi_binary(build_dir):
    """bench/mpfr_pi.c, MPFR's pi as decimals in a file."""
    return compiled_c(build_dir, "mpfr_pi", ["-lmpfr", "-lgmp"])

def core_latency_binary(build_dir):
    """bench/core_latency.c, the round trip of a cache line between two CPUs."""
    return compiled_c(build_dir, "core_latency", ["-lpthread"])

def measured(command, cwd, stdout=subprocess.DEVNULL):
    """Runs command under /usr/bin/time -v: (exit status, wall seconds, CPU
    seconds of user and system, peak kB).  The wall time is read around the
    run to the microsecond; time's own report has only hundredths."""
    report = os.path.join(cwd, ".time")
    start = time.monotonic()
    status = subprocess.run(["/usr/bin/time", "-v", "-o", report] + command, cwd=cwd,
                            stdout=stdout, stderr=subprocess.DEVNULL).returncode
    seconds = time.monotonic() - start
    with open(report) as f:
        text = f.read()
    os.remove(report)
    cpu = sum(float(re.search(rf"{kind} time \(seconds\): (\S+)", text).group(1))
              for kind in ("User", "System"))
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return status, seconds, cpu, peak

def timed(command, cwd, stdout=subprocess.DEVNULL):
    """As measured, without the CPU time: (exit status, wall seconds, peak kB)."""
    status, seconds, _, peak = measured(command, cwd, stdout)
    return status, seconds, peak

class Scratch:
    """A scratch directory, removed on leaving."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="tesmora_bench_")
        return self.path

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)

