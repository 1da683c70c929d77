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

LAST_CHOICE = 16

def expected_digit_file(decimals):
    """'3.', an empty line, lines of ten groups of ten, an empty line after
    every tenth line, the shorter last group; CR LF line ends."""
    return b"".join(digit_file_chunks(iter([decimals])))

def digit_file_chunks(pieces):
    """expected_digit_file of the decimals that the strings of pieces hold in
    turn, as a series of byte strings, so that a billion digits never sit in
    memory twice: every piece but the last must hold a multiple of 1000."""
    yield b"3.\r\n\r\n"
    pending = None
    for piece in pieces:
        if pending is not None:
            yield _laid_out(pending, last=False)
        pending = piece
    if pending is not None:
        yield _laid_out(pending, last=True)

def _laid_out(decimals, last):
    lines = []
    for start in range(0, len(decimals), 100):
        line = decimals[start:start + 100]
        lines.append(" ".join(line[i:i + 10] for i in range(0, len(line), 10)) + "\r\n")
        if (start // 100) % 10 == 9 and not (last and start + 100 >= len(decimals)):
            lines.append("\r\n")
    return "".join(lines).encode("ascii")

def decimal_pieces(path, digits, size=1_000_000):
    """The first digits decimals of an oracle's text file ("3.<decimals>..."),
    read in pieces of size digits (a multiple of 1000).  Raises ValueError
    when the file does not start with "3." or holds fewer decimals."""
    with open(path) as f:
        if f.read(2) != "3.":
            raise ValueError(f"{path} does not start with 3.")
        left = digits
        while left > 0:
            piece = f.read(min(size, left))
            if len(piece) != min(size, left) or not piece.isdigit():
                raise ValueError(f"{path} holds fewer than {digits} decimals")
            left -= len(piece)
            yield piece

def kept_reference(directory, choice):
    """The oracle text of choice, or of a larger choice (its decimals start
    with those of choice), kept in directory as pi-CHOICE.txt; None if none."""
    if directory is None:
        return None
    for larger in range(choice, LAST_CHOICE + 1):
        path = os.path.join(directory, f"pi-{larger}.txt")
        if os.path.exists(path):
            return path
    return None

def choice_range(parser, default_first, default_last):
    """Adds FIRST [LAST] to parser's arguments; after parsing, range_of(args)
    is the range of choices (FIRST alone is one choice, none is default_first
    to default_last)."""
    parser.add_argument("choices", nargs="*", type=int, metavar="FIRST [LAST]")

    def range_of(args):
        if len(args.choices) > 2:
            parser.error("at most FIRST and LAST")
        first = args.choices[0] if args.choices else default_first
        last = args.choices[1] if len(args.choices) > 1 else (first if args.choices else
                                                              default_last)
        if not 0 <= first <= last <= LAST_CHOICE:
            parser.error(f"choices run from 0 to {LAST_CHOICE}")
        return range(first, last + 1)
    return range_of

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

WINE = "/usr/lib/wine/wine64"

def tesmora_command(build_dir):
    """The command that runs the console program of build_dir: a Windows cross
    build's tesmora.exe runs under Wine (its notes on standard error off), any
    other build as tesmora_binary finds it."""
    exe = os.path.join(os.path.abspath(build_dir), "app", "console", "tesmora.exe")
    if os.path.exists(exe):
        os.environ.setdefault("WINEDEBUG", "-all")
        os.environ.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
        return [WINE, exe]
    return [tesmora_binary(build_dir)]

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

def chudnovsky_pi_binary(build_dir):
    """bench/chudnovsky_pi.c, the Chudnovsky series summed with GMP integers."""
    return compiled_c(build_dir, "chudnovsky_pi", ["-lgmp", "-lpthread"])

def oracle_binary(build_dir, name):
    """The program that writes the reference decimals: "mpfr" or "chudnovsky"."""
    return {"mpfr": mpfr_pi_binary, "chudnovsky": chudnovsky_pi_binary}[name](build_dir)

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

