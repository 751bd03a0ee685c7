#!/usr/bin/env python3
"""Compare the dynamic symbols a shared library exports with the functions its header declares.

Usage: check_exports.py <public header> <shared library>
Exits non-zero and lists the difference when the two sets are not equal.
"""
import re
import subprocess
import sys


def declared_functions(header_path):
    text = open(header_path, encoding="utf-8").read()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r"^\s*#[^\n]*", " ", text, flags=re.M)  # the macro's own definition
    names = set()
    for declaration in re.findall(r"\bVKFBX_API\b([^;{]*)\(", text):
        match = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*$", declaration)
        if match:
            names.add(match.group(1))
    return names


def exported_symbols(library_path):
    output = subprocess.run(
        ["nm", "-D", "--defined-only", "--format=posix", library_path],
        check=True, capture_output=True, text=True).stdout
    names = set()
    for line in output.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind == "A":  # version definition nodes, not code or data
            continue
        names.add(name.split("@")[0])
    return names


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    declared = declared_functions(sys.argv[1])
    exported = exported_symbols(sys.argv[2])
    if not declared:
        print("no VKFBX_API declarations found in " + sys.argv[1], file=sys.stderr)
        return 1
    leaked = sorted(exported - declared)
    missing = sorted(declared - exported)
    for name in leaked:
        print("exported but not declared: " + name)
    for name in missing:
        print("declared but not exported: " + name)
    if leaked or missing:
        return 1
    print(f"{len(declared)} exported functions match the header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
