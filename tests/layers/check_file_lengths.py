#!/usr/bin/env python3
"""Fails when a source file of the project grows past 1,000 lines: a file that long holds more than one
concern and is split along them before it grows further."""
import os
import sys

LIMIT = 1000
FOLDERS = ("platform", "foundation", "core", "mainwindow", "companion", "engine", "tests", "bench", "cmake")
SUFFIXES = (".cpp", ".h", ".py", ".cmake")


def long_files(root):
    for folder in FOLDERS:
        for dirpath, _dirs, files in os.walk(os.path.join(root, folder)):
            if "fixtures" in dirpath.split(os.sep) or "corpus" in dirpath.split(os.sep):
                continue
            for name in files:
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, "rb") as f:
                    count = sum(1 for _ in f)
                if count > LIMIT:
                    yield os.path.relpath(path, root), count


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    found = sorted(long_files(root))
    for path, count in found:
        print(f"{path}: {count} lines (at most {LIMIT})")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
