#!/usr/bin/env python3
"""Every program answers --version with the product's version, and does so without a display;
the dialog without a display says so in one line and exits 1.

    program_identity_test.py VERSION BIN_DIR
"""
import os
import subprocess
import sys

PROGRAMS = ["tessaro-cli", "tessaro-camsim", "tessaro", "tessaro-fleet"]


def run(binary, *arguments):
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return subprocess.run([binary, *arguments], capture_output=True, text=True, timeout=60,
                          env=environment, check=False)


def main():
    version, bin_dir = sys.argv[1], sys.argv[2]
    failures = []
    for program in PROGRAMS:
        binary = os.path.join(bin_dir, program)
        if not os.path.exists(binary):
            continue
        answer = run(binary, "--version")
        if answer.returncode != 0 or answer.stdout != f"{program} {version}\n":
            failures.append(f"{program} --version: exit {answer.returncode}, {answer.stdout!r}")
    for program in ("tessaro", "tessaro-fleet"):
        binary = os.path.join(bin_dir, program)
        if not os.path.exists(binary):
            continue
        answer = run(binary)
        if (answer.returncode, answer.stderr) != (1, "no display: set DISPLAY or use tessaro-cli\n"):
            failures.append(f"{program} without a display: exit {answer.returncode}, "
                            f"{answer.stderr!r}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
