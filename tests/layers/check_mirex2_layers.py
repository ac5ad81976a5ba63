#!/usr/bin/env python3
"""Fails when a mirex2 folder includes a header of a folder that stands above it.

The folders stand in this order, lowest first: base < documents < tools < dialogs, panels < app. A
file may include headers of its own folder, of folders below it and of a folder of the same rank;
what two folders both need goes down. The includes from a lower folder up that are still waiting for
their move are listed in upward_includes_left.txt: a new one fails, and so does a listed one that is
gone (take it off the list, so the list only shrinks).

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
    known_file = pathlib.Path(__file__).with_name("upward_includes_left.txt")
    known = {line.strip() for line in known_file.read_text(encoding="utf-8").splitlines()
             if line.strip() and not line.startswith("#")}
    new = [f for f in found if f not in known]
    gone = sorted(known - set(found))
    for f in new:
        print(f"upward include: {f}")
    for f in gone:
        print(f"no longer there, take it off {known_file.name}: {f}")
    print(f"{len(found)} upward includes, {len(known)} listed as left")
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
