#!/usr/bin/env python3
"""The shipped programs are lean and a crash in them can still be read.

Checks every ELF file of the installation tree, the same files as the
installer's payload carries them, and the installer itself: no debug
information and no symbol table in the shipped file, a GNU debug link, and a
debug file under DEBUG_DIR/.build-id/ named by the file's build id that
holds the debug information. gdb, pointed at DEBUG_DIR, finds Velk's main
in its source file.

usage: lean_release_test.py TREE_DIR PAYLOAD_ZIP SETUP_PROGRAM DEBUG_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile


def sections(path):
    out = subprocess.run(["readelf", "-S", "-W", path], check=True,
                         capture_output=True, text=True).stdout
    return set(re.findall(r"\]\s+(\.\S+)", out))


def build_id(path):
    out = subprocess.run(["readelf", "-n", path], check=True,
                         capture_output=True, text=True).stdout
    m = re.search(r"Build ID:\s*([0-9a-f]+)", out)
    return m.group(1) if m else None


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def check_lean(path, label, debug_dir, failures):
    found = sections(path)
    for unwanted in (".debug_info", ".debug_line", ".symtab"):
        if unwanted in found:
            failures.append(f"{label}: still carries {unwanted}")
    if ".gnu_debuglink" not in found:
        failures.append(f"{label}: no debug link")
    bid = build_id(path)
    if not bid:
        failures.append(f"{label}: no build id")
        return
    debug_file = os.path.join(debug_dir, ".build-id", bid[:2], bid[2:] + ".debug")
    if not os.path.isfile(debug_file):
        failures.append(f"{label}: no debug file {os.path.relpath(debug_file, debug_dir)}")
    elif ".debug_info" not in sections(debug_file):
        failures.append(f"{label}: its debug file holds no debug information")


def main():
    tree, payload, setup, debug_dir = sys.argv[1:5]
    failures = []

    shipped = []
    for root, _, files in os.walk(tree):
        for name in files:
            path = os.path.join(root, name)
            if is_elf(path):
                shipped.append(os.path.relpath(path, tree))
    expected = {"Velk", "velk_web_engine.so", "EcVelk/VelkFeedback", "EcVelk/VelkUpdate"}
    missing = expected - set(shipped)
    if missing:
        failures.append(f"tree lacks {sorted(missing)}")
    for rel in sorted(shipped):
        check_lean(os.path.join(tree, rel), f"tree/{rel}", debug_dir, failures)

    # The payload is what users install: its programs must be the lean ones.
    with tempfile.TemporaryDirectory() as work, zipfile.ZipFile(payload) as archive:
        for rel in sorted(shipped):
            try:
                data = archive.read(rel)
            except KeyError:
                failures.append(f"payload lacks {rel}")
                continue
            copy = os.path.join(work, os.path.basename(rel))
            with open(copy, "wb") as f:
                f.write(data)
            check_lean(copy, f"payload/{rel}", debug_dir, failures)

    check_lean(setup, "VelkSetup", debug_dir, failures)

    gdb = subprocess.run(
        ["gdb", "-batch", "-nx", "-iex", f"set debug-file-directory {debug_dir}",
         "-ex", "info functions ^main", os.path.join(tree, "Velk")],
        capture_output=True, text=True)
    if not re.search(r"^File .*velk_main\.cpp:$", gdb.stdout, re.M):
        failures.append("gdb did not find Velk's main with the debug files:\n"
                        + gdb.stdout + gdb.stderr)

    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print(f"{len(shipped)} programs in the tree, the payload and VelkSetup are lean; "
              "gdb reads them with the debug files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
