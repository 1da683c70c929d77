#!/usr/bin/env python3
"""The window tesmora-gui.exe under Wine, driven as a user drives it.

window_test.py WINE GUI DRIVER CONSOLE WORKDIR: for each case a fresh
directory, the window started there, the driver selects an item (or none),
presses 計算 and reads the box that ends the run and the output area (after
a run, 記録 and 説明 too); the window is then closed from its frame and must
end with status 0, or it is asked to close right after 計算 and must wait
for the run and its box, then close by itself.  A run that got through
leaves a pi.dat that tesmora.exe verify accepts; a run refused leaves no
file.  Then stress: the check box 負荷試験 checked, 計算 of choice 0 reads
停止 and repeats the checked run until the driver has seen three runs end and
presses 停止; the label beside the bar gives where stress stood, the output
area a line per run and the summary, the chart window beside the form has
painted one marker per run and the two marks (fastest and median), and no
file is written.  The window started in its own folder, as the Start menu
starts it, works in the user's Documents\Tesmora (a scratch Documents folder
given to the prefix for the test), which it makes and names in its caption.
Needs an X display (the test runs under xvfb-run).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

wine, gui, driver, console, workdir = sys.argv[1:6]

# choice, closed during the run, box text, the output area holds, pi.dat written
CASES = [
    (-1, False, "桁数を設定してください。", None, False),
    (0, False, "計算が終了しました。", "計算結果は既知の値と一致しました。", True),
    (0, True, "計算が終了しました。", "計算結果は既知の値と一致しました。", True),
]

# After the run of choice 0, in the same window: the button's identifier
# (app/win32/unit1.h), its name, and what the output area's lines must be.
RECORDS, EXPLANATION = 114, 113
PRESSES = [
    (RECORDS, "記録", lambda lines: len(lines) == 17 and "0時間 00分 00秒" in lines[0]
     and all("まだ未計算です。" in line for line in lines[1:])),
    (EXPLANATION, "説明", lambda lines: lines[0] == "１．プログラムについて"
     and all(line.strip() for line in lines[:5])),
]

failures = []


def run(args, cwd, timeout):
    """Runs a program under Wine; its output goes through files, since a
    pipe stays open as long as the Wine processes it started live on."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run([wine] + args, cwd=cwd, stdout=out, stderr=err, timeout=timeout)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())


def close_window(name, window, cwd, ask=True):
    """Asks the window to close (unless it closes by itself) and waits for its
    end, which must be status 0."""
    if ask:
        closed = run([driver, "close"], cwd, 120)
        if closed.returncode != 0:
            failures.append(f"{name}: close: {closed.stderr.decode('utf-8', 'replace').strip()}")
    status = window.wait(timeout=120)
    if status != 0:
        failures.append(f"{name}: the window ended with status {status}")


def kill_if_alive(window):
    if window.poll() is None:
        window.kill()
        window.wait()


for choice, close_during, box_text, output_text, written in CASES:
    name = f"choice {choice}" + (", closed during the run" if close_during else "")
    work = os.path.join(workdir, f"choice{choice}" + ("-closed" if close_during else ""))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    window = subprocess.Popen([wine, gui], cwd=work, stdout=subprocess.DEVNULL)
    try:
        driven = run([driver, "close-during" if close_during else "compute", str(choice)], work,
                     900)
        if driven.returncode != 0:
            failures.append(f"{name}: {driven.stderr.decode('utf-8', 'replace').strip()}")
            continue
        # The output area's lines end in "\r\n", as in every edit control.
        printed = driven.stdout.decode("utf-8").replace("\r\n", "\n")
        box, separator, output = printed.partition("\n--\n")
        caption, _, text = box.partition("\n")
        if not separator:
            failures.append(f"{name}: the driver printed {box!r}")
            continue
        if caption != "円周率":
            failures.append(f"{name}: box caption {caption!r}")
        if text != box_text:
            failures.append(f"{name}: box text {text!r}, expected {box_text!r}")
        if output_text is not None and output_text not in output:
            failures.append(f"{name}: the output area lacks {output_text!r}:\n{output}")
        if choice == 0 and not close_during:
            for button, caption, expected in PRESSES:
                pressed = run([driver, "press", str(button)], work, 120)
                lines = pressed.stdout.decode("utf-8").replace("\r\n", "\n").split("\n")[:-1]
                if pressed.returncode != 0 or not lines or not expected(lines):
                    failures.append(f"{name}: {caption} shows {lines!r} "
                                    f"{pressed.stderr.decode('utf-8', 'replace')}")
        close_window(name, window, work, ask=not close_during)
    finally:
        kill_if_alive(window)
    has_digits = os.path.exists(os.path.join(work, "pi.dat"))
    if has_digits != written:
        failures.append(f"{name}: pi.dat {'written' if has_digits else 'missing'}")
    if written and has_digits:
        verified = run([console, "verify", "pi.dat"], work, 300)
        if verified.returncode != 0:
            failures.append(f"{name}: tesmora.exe verify pi.dat: status {verified.returncode} "
                            f"{verified.stdout.decode('utf-8', 'replace')}"
                            f"{verified.stderr.decode('utf-8', 'replace')}")



def check_stress():
    """Stress of choice 0 in the window, stopped by 停止 after three runs."""
    name = "stress of choice 0"
    work = os.path.join(workdir, "stress")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    window = subprocess.Popen([wine, gui], cwd=work, stdout=subprocess.DEVNULL)
    try:
        runs = 3
        driven = run([driver, "stress", "0", str(runs)], work, 900)
        if driven.returncode != 0:
            failures.append(f"{name}: {driven.stderr.decode('utf-8', 'replace').strip()}")
            return
        printed = driven.stdout.decode("utf-8").replace("\r\n", "\n")
        head, separator, output = printed.partition("\n--\n")
        if not separator or len(head.split("\n")) != 4:
            failures.append(f"{name}: the driver printed {printed!r}")
            return
        standing, caption, chart_title, painted = head.split("\n")
        # Before 停止: the run under way, the fastest and the latest of those
        # that ended.
        label = re.fullmatch(r"(\d+)回目  最速 (\d+\.\d{3})秒  前回 (\d+\.\d{3})秒", standing)
        if label is None or int(label.group(1)) <= runs:
            failures.append(f"{name}: the label reads {standing!r}")
        if caption != "計算":
            failures.append(f"{name}: the button reads {caption!r} after stress")
        if chart_title != "負荷試験のグラフ":
            failures.append(f"{name}: the chart window's title is {chart_title!r}")
        lines = output.split("\n")
        run_lines = [line for line in lines if re.match(r"\s*\d+回目 .*秒  正常  丸め誤差=", line)]
        summary = [line for line in lines if line.startswith("計算回数=")]
        if not lines[0].startswith("負荷試験：円周率16384桁の計算を繰り返します。"):
            failures.append(f"{name}: the output area starts {lines[0]!r}")
        if "中断しました。" not in lines:
            failures.append(f"{name}: the output area does not say it was stopped:\n{output}")
        if len(run_lines) < runs or not summary or \
                not summary[0].startswith(f"計算回数={len(run_lines)} 失敗=0 "):
            failures.append(f"{name}: runs and summary do not agree:\n{output}")
        # The fastest of the label is one of the runs' times, none faster.
        times = [float(re.search(r"(\d+\.\d{3})秒", line).group(1)) for line in run_lines]
        if label is not None and times and float(label.group(2)) != min(times[:int(label.group(1)) - 1]):
            failures.append(f"{name}: the label's fastest {label.group(2)} is not of {times}")
        # One marker per run that ended, the fastest and the median ringed.
        if painted != f"{len(run_lines)} 2":
            failures.append(f"{name}: the chart painted {painted!r} (markers, rings) "
                            f"for {len(run_lines)} runs")
        close_window(name, window, work)
    finally:
        kill_if_alive(window)
    left = sorted(n for n in os.listdir(work) if n != ".tesmora.lock")
    if left:
        failures.append(f"{name}: stress left files {left}")


check_stress()


def decoded(done):
    return (done.stdout + done.stderr).decode("utf-8", "replace").strip()


# The user's Documents folder, as the registry of the prefix gives it to
# SHGetKnownFolderPath: for the test a scratch folder, since Wine's own is a
# link to the home directory.  The prefix's values (the folder and the
# system's copy of it) are put back afterwards.
EXPLORER = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer"
FOLDER_KEYS = [EXPLORER + r"\User Shell Folders", EXPLORER + r"\Shell Folders"]
documents = os.path.join(workdir, "documents")
shutil.rmtree(documents, ignore_errors=True)
os.makedirs(documents)
documents_windows = "Z:" + os.path.abspath(documents).replace("/", "\\")
old_values = {}
for key in FOLDER_KEYS:
    queried = run(["reg", "query", key, "/v", "Personal"], workdir, 120)
    old_values[key] = None
    for line in queried.stdout.decode("utf-8", "replace").splitlines():
        fields = line.split(None, 2)
        if len(fields) == 3 and fields[0] == "Personal":
            old_values[key] = (fields[1], fields[2].strip())
added = run(["reg", "add", FOLDER_KEYS[0], "/v", "Personal", "/t", "REG_EXPAND_SZ", "/d",
             documents_windows, "/f"], workdir, 120)
program_folder = os.path.dirname(os.path.abspath(gui))


def in_own_folder(name, folder, steps):
    """Starts the window in its own folder, as the Start menu does, checks
    that its caption names folder, runs steps(), closes the window."""
    window = subprocess.Popen([wine, gui], cwd=program_folder, stdout=subprocess.DEVNULL)
    try:
        steps()
        captioned = run([driver, "caption"], program_folder, 120)
        caption = captioned.stdout.decode("utf-8", "replace").strip()
        expected = "Tesmora — " + folder
        if caption.lower() != expected.lower():
            failures.append(f"{name}: caption {caption!r}, expected {expected!r}")
        close_window(name, window, program_folder)
    finally:
        kill_if_alive(window)


def box_lines(done):
    return done.stdout.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")


def compute_there():
    driven = run([driver, "compute", "0"], program_folder, 900)
    if driven.returncode != 0 or box_lines(driven)[1:2] != ["計算が終了しました。"]:
        failures.append(f"in its own folder: the run ended with {box_lines(driven)[:2]!r} "
                        f"{decoded(driven)}")


made = os.path.join(documents, "Tesmora")
made_windows = documents_windows + "\\Tesmora"


def refused_folder():
    boxed = run([driver, "box"], program_folder, 120)
    box = box_lines(boxed)
    if (boxed.returncode != 0 or box[0] != "円周率"
            or not box[1].startswith("作業フォルダ" + made_windows + "を作れませんでした。")):
        failures.append(f"Documents\\Tesmora not a folder: the box says {box[:3]!r} "
                        f"{decoded(boxed)}")


try:
    if added.returncode != 0:
        failures.append(f"the scratch Documents cannot be set: {decoded(added)}")
    else:
        for stale in ("pi.dat", "pi.log", "kiroku.dat"):
            if os.path.exists(os.path.join(program_folder, stale)):
                os.remove(os.path.join(program_folder, stale))
        # The folder is made, named in the caption, and the run's files go there.
        in_own_folder("in its own folder", made_windows, compute_there)
        if not os.path.isdir(made):
            failures.append("in its own folder: Documents\\Tesmora not made")
        elif not os.path.exists(os.path.join(made, "pi.dat")):
            failures.append(f"in its own folder: no pi.dat in Documents\\Tesmora: "
                            f"{os.listdir(made)}")
        else:
            verified = run([console, "verify", "pi.dat"], made, 300)
            if verified.returncode != 0:
                failures.append(f"in its own folder: tesmora.exe verify pi.dat: "
                                f"{decoded(verified)}")
        if os.path.exists(os.path.join(program_folder, "pi.dat")):
            failures.append("in its own folder: pi.dat written into the program's folder")
        # A file where Documents\Tesmora would be: a box names the folder, and
        # the window stays where it was started.
        shutil.rmtree(made, ignore_errors=True)
        with open(made, "w", encoding="utf-8") as blocker:
            blocker.write("not a folder\n")
        in_own_folder("Documents\\Tesmora not a folder", "Z:" + program_folder.replace("/", "\\"),
                      refused_folder)
finally:
    for key, value in old_values.items():
        if value is not None:
            run(["reg", "add", key, "/v", "Personal", "/t", value[0], "/d", value[1], "/f"],
                workdir, 120)
        else:
            run(["reg", "delete", key, "/v", "Personal", "/f"], workdir, 120)

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
