#!/usr/bin/env python3
"""Fails when a mirex2 folder includes a header of a folder that stands above it.

The folders stand in this order, lowest first: base < documents < tools < dialogs, panels < app. A
file may include headers of its own folder, of folders below it and of a folder of the same rank;
what two folders both need goes down, and what a lower folder needs of the window comes through an
interface of its own that the window implements (document_host, side_panel_host, options_host). Every
upward include fails.

  check_mirex2_layers.py [--list] [SOURCE_ROOT]
    --list   print every upward include and exit 0
"""
import pathlib
import re
import sys

RANK = {"base": 0, "documents": 1, "tools": 2, "dialogs": 3, "panels": 3, "app": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def upward_includes(root: pathlib.Path):
    companion = root / "companion"
    home = {}  # header name -> folder
    for group in RANK:
        for header in (companion / group).rglob("*.h"):
            home.setdefault(header.name, group)
    found = []
    for group, rank in RANK.items():
        for source in sorted((companion / group).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for name in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
                target = home.get(pathlib.PurePath(name).name)
                if target is not None and RANK[target] > rank:
                    found.append(f"{source.relative_to(companion).as_posix()} -> {target}/{name}")
    return found


def main(argv):
    listing = "--list" in argv
    args = [a for a in argv if a != "--list"]
    root = pathlib.Path(args[0]) if args else pathlib.Path(__file__).resolve().parents[2]
    found = upward_includes(root)
    if listing:
        print("\n".join(found) if found else "no upward includes")
        return 0
    for f in found:
        print(f"upward include: {f}")
    print(f"{len(found)} upward includes")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
