#!/usr/bin/env python3
"""The Windows installer and archive, made by cpack from this build and used
under Wine as a user uses them:

- the installer installs silently into a scratch folder, with the console on
  PATH, and registers its uninstaller under the installed apps;
- the installed tesmora.exe computes choice 0 in a scratch directory and
  speaks English from the installed catalogue where LANG asks for it;
- the uninstaller (silent, in place: /S _?=DIR) takes out the PATH entry, the
  registration, the Start menu entry and every installed file, and leaves the
  user's result files in the install folder;
- a second install, uninstalled as from the installed apps (the uninstaller
  copies itself away and relaunches), leaves no folder at all;
- a PATH too long for the installer's strings is left as it is;
- the portable archive holds the same tree, whose program finds its catalogue;
- the icon made from the SVG (when the build made one) holds the five sizes.

windows_installer_test.py WINE64 CPACK BUILD_DIR SCRATCH [ICON]
"""
import os
import shutil
import struct
import subprocess
import sys
import time
import zipfile

FAILURES = []
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesmora"
ENVIRONMENT_KEY = r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
ENGLISH = "Tesmora computes pi with the quartic iteration"
JAPANESE = "プログラムについて"


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAILED: " + what, file=sys.stderr)
    return condition


def windows_path(path):
    """The Wine name of a path of this system (drive Z: is its root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(command, cwd=None, **env):
    environment = dict(os.environ)
    environment["TESMORA_NO_HISTORY"] = "1"
    for name in ("LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"):
        environment.pop(name, None)
    environment.update(env)
    done = subprocess.run(command, cwd=cwd, env=environment, capture_output=True, timeout=600)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode(
        "utf-8", "replace")


def files_under(top):
    """Every file and folder under top, as paths relative to it."""
    found = set()
    for folder, dirs, files in os.walk(top):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), top))
    return found


class Wine:
    def __init__(self, wine64):
        self.wine64 = wine64

    def run(self, *args, cwd=None, **env):
        return run([self.wine64] + list(args), cwd=cwd, **env)

    def reg_query(self, key, value=None):
        """The data of a registry value, or None where there is none (the key
        itself when value is None: its text, or None)."""
        args = ["reg", "query", key] + (["/v", value] if value else [])
        status, out, _ = self.run(*args)
        if status != 0:
            return None
        if value is None:
            return out
        for line in out.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == value.lower() and parts[1].startswith("REG_"):
                return parts[2] if len(parts) > 2 else ""
        return None

    def set_path(self, path):
        status, _, err = self.run("reg", "add", ENVIRONMENT_KEY, "/v", "Path", "/t",
                                  "REG_EXPAND_SZ", "/d", path, "/f")
        check(status == 0, "reg add Path: %d %r" % (status, err))

    def start_menu_entry(self):
        prefix = os.environ["WINEPREFIX"]
        return os.path.join(prefix, "drive_c", "ProgramData", "Microsoft", "Windows",
                            "Start Menu", "Programs", "Tesmora.lnk")


def installed_program_runs(wine, target, work):
    """The installed console computes choice 0 and explains in both languages."""
    program = os.path.join(target, "bin", "tesmora.exe")
    status, out, err = wine.run(program, "compute", "0", cwd=work, LANG="ja_JP.UTF-8")
    check(status == 0 and "計算結果は既知の値と一致しました。" in out,
          "installed compute 0: %d %r %r" % (status, out, err))
    check(sorted(os.listdir(work)) == ["kiroku.dat", "pi.dat", "pi.log"],
          "installed compute 0 wrote %r" % sorted(os.listdir(work)))
    status, out, err = wine.run(program, "verify", "pi.dat", cwd=work)
    check(status == 0 and "16384" in out, "installed verify: %d %r %r" % (status, out, err))
    status, out, err = wine.run(program, "explain", cwd=work, LANG="en_US.UTF-8")
    check(status == 0 and ENGLISH in out and JAPANESE not in out,
          "installed explain in English: %d %r %r" % (status, out[:200], err))
    status, out, err = wine.run(program, "explain", cwd=work, LANG="ja_JP.UTF-8")
    check(status == 0 and JAPANESE in out and ENGLISH not in out,
          "installed explain in Japanese: %d %r %r" % (status, out[:200], err))


def icon_sizes(path):
    """The sizes of the images of an .ico file (0 in its directory means 256)."""
    with open(path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        return None
    sizes = []
    for i in range(count):
        width, height = struct.unpack_from("<BB", data, 6 + 16 * i)
        length, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        if offset + length > len(data):
            return None
        sizes.append((width or 256, height or 256))
    return sizes


def wait_until_gone(path, seconds):
    """Waits for the relaunched uninstaller to take path away."""
    for _ in range(seconds * 4):
        if not os.path.exists(path):
            return True
        time.sleep(0.25)
    return False


def main():
    wine64, cpack, build, scratch = sys.argv[1:5]
    icon = sys.argv[5] if len(sys.argv) > 5 else ""
    if icon:
        sizes = icon_sizes(icon)
        check(sizes == [(s, s) for s in (16, 24, 32, 48, 256)], "icon sizes: %r" % sizes)
    wine = Wine(wine64)
    # Wine quotes an argument with a space, and NSIS takes /D= and _?= only
    # unquoted: the scratch folder's path must have none.
    if " " in os.path.abspath(scratch):
        print("the build directory's path has a space: %s" % scratch, file=sys.stderr)
        return 1
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)

    # The packages of this build, as a user makes them.
    packages = os.path.join(scratch, "packages")
    status, out, err = run([cpack, "-B", packages], cwd=build)
    if not check(status == 0, "cpack: %d %s %s" % (status, out, err)):
        return 1
    names = sorted(n for n in os.listdir(packages) if not n.startswith("_"))
    version_names = [n for n in names if n.startswith("tesmora-") and n.endswith("-win64.exe")]
    if not check(len(version_names) == 1 and names == [version_names[0],
                                                       version_names[0][:-4] + ".zip"],
                 "packages made: %r" % names):
        return 1
    installer = os.path.join(packages, version_names[0])
    archive = installer[:-4] + ".zip"
    with zipfile.ZipFile(archive) as z:
        with_window = any(n.endswith("/bin/tesmora-gui.exe") for n in z.namelist())

    old_path = wine.reg_query(ENVIRONMENT_KEY, "Path")
    check(old_path is not None, "the prefix has no system PATH to begin with")
    try:
        # An install with the console on PATH.
        target = os.path.join(scratch, "Programs", "Tesmora")
        status, out, err = wine.run(installer, "/S", "/PATH", "/D=" + windows_path(target))
        check(status == 0, "silent install: %d %r %r" % (status, out, err))
        expected = {"bin", "bin/tesmora.exe", "share", "share/locale", "share/locale/en",
                    "share/locale/en/LC_MESSAGES", "share/locale/en/LC_MESSAGES/tesmora.mo",
                    "LICENSE.txt", "Uninstall.exe"}
        if with_window:
            expected.add("bin/tesmora-gui.exe")
        check(files_under(target) == expected, "installed: %r" % sorted(files_under(target)))
        registered = wine.reg_query(UNINSTALL_KEY) or ""
        check("Tesmora" in registered and windows_path(target) + "\\Uninstall.exe" in registered,
              "uninstaller not registered: %r" % registered)
        check(os.path.exists(wine.start_menu_entry()) == with_window,
              "Start menu entry %s, window %s" % (os.path.exists(wine.start_menu_entry()),
                                                   with_window))
        bin_entry = windows_path(target) + "\\bin"
        check(wine.reg_query(ENVIRONMENT_KEY, "Path") == old_path + ";" + bin_entry,
              "PATH after install: %r" % wine.reg_query(ENVIRONMENT_KEY, "Path"))

        work = os.path.join(scratch, "work")
        os.makedirs(work)
        installed_program_runs(wine, target, work)
        # A run in the install folder itself: its results are the user's.
        status, _, err = wine.run(os.path.join(target, "bin", "tesmora.exe"), "compute", "0",
                                  cwd=target)
        check(status == 0, "compute 0 in the install folder: %d %r" % (status, err))

        # The uninstaller in place (it cannot remove itself while it runs).
        status, out, err = wine.run(os.path.join(target, "Uninstall.exe"), "/S",
                                    "_?=" + windows_path(target))
        check(status == 0, "silent uninstall: %d %r %r" % (status, out, err))
        left = files_under(target) - {"Uninstall.exe"}
        check(left == {"pi.dat", "pi.log", "kiroku.dat"}, "left after uninstall: %r" % left)
        check(wine.reg_query(UNINSTALL_KEY) is None, "uninstall key left")
        check(not os.path.exists(wine.start_menu_entry()), "Start menu entry left")
        check(wine.reg_query(ENVIRONMENT_KEY, "Path") == old_path,
              "PATH after uninstall: %r" % wine.reg_query(ENVIRONMENT_KEY, "Path"))
        check(sorted(os.listdir(work)) == ["kiroku.dat", "pi.dat", "pi.log"],
              "the results elsewhere: %r" % sorted(os.listdir(work)))

        # A PATH that an NSIS string cannot hold: installed without touching
        # it, then uninstalled as from the installed apps, which leaves nothing.
        long_path = old_path + "".join(";C:\\tools\\unused-%04d" % i for i in range(60))
        wine.set_path(long_path)
        target = os.path.join(scratch, "Second")
        status, out, err = wine.run(installer, "/S", "/PATH", "/D=" + windows_path(target))
        check(status == 0, "install beside a long PATH: %d %r %r" % (status, out, err))
        check(os.path.isfile(os.path.join(target, "bin", "tesmora.exe")),
              "install beside a long PATH: no tesmora.exe")
        check(wine.reg_query(ENVIRONMENT_KEY, "Path") == long_path,
              "a long PATH was changed: %r" % wine.reg_query(ENVIRONMENT_KEY, "Path"))
        status, out, err = wine.run(os.path.join(target, "Uninstall.exe"), "/S")
        check(status == 0, "relaunching uninstall: %d %r %r" % (status, out, err))
        check(wait_until_gone(target, 120), "left after uninstall: %r" % (
            sorted(files_under(target)) if os.path.exists(target) else None))
        check(wine.reg_query(UNINSTALL_KEY) is None, "uninstall key left after the second")
        check(wine.reg_query(ENVIRONMENT_KEY, "Path") == long_path, "a long PATH was changed")
    finally:
        if old_path is not None:
            wine.set_path(old_path)

    # The portable archive: unpacked anywhere, its program finds its catalogue.
    unpacked = os.path.join(scratch, "unpacked")
    with zipfile.ZipFile(archive) as z:
        z.extractall(unpacked)
    top = os.path.join(unpacked, os.path.basename(archive)[:-4])
    expected.discard("Uninstall.exe")
    check(files_under(top) == expected, "archive: %r" % sorted(files_under(top)))
    program = os.path.join(top, "bin", "tesmora.exe")
    status, out, _ = wine.run(program, "explain", cwd=unpacked, LANG="en_US.UTF-8")
    check(status == 0 and ENGLISH in out, "unpacked explain in English: %d %r" % (status, out[:200]))
    # Without its catalogue the same program is Japanese: the English came from the archive's.
    os.remove(os.path.join(top, "share", "locale", "en", "LC_MESSAGES", "tesmora.mo"))
    status, out, _ = wine.run(program, "explain", cwd=unpacked, LANG="en_US.UTF-8")
    check(status == 0 and JAPANESE in out and ENGLISH not in out,
          "unpacked explain without the catalogue: %d %r" % (status, out[:200]))

    if FAILURES:
        print("%d failures" % len(FAILURES), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
