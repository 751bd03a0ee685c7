#!/usr/bin/env python3
"""Compares two capture_suite.sh runs: every written file, by base name and content hash.

Prints the names whose set of distinct contents differs and exits 1 if a content written
before is missing after (a changed file). Contents only written after (files of new tests)
are listed but pass. How often one content was written is not compared: a load test writes
as many files as its seconds allow."""
import collections
import sys


def load(folder):
    files = collections.defaultdict(collections.Counter)
    commands = {}
    with open(folder + "/files.log", encoding="utf-8", errors="replace") as log:
        for line in log:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 4:
                continue
            name, size, digest, command = parts[0], parts[1], parts[2], parts[3]
            files[name][(size, digest)] += 1
            commands.setdefault(name, command)
    return files, commands


def main():
    before, commands = load(sys.argv[1])
    after, _ = load(sys.argv[2])
    differing = 0
    added = 0
    total = sum(sum(c.values()) for c in before.values())
    for name in sorted(set(before) | set(after)):
        gone = set(before[name]) - set(after[name])
        new = set(after[name]) - set(before[name])
        if gone:
            differing += 1
            print(f"changed {name}: before {sorted(gone)} after {sorted(new)}"
                  f"  ({commands.get(name, '')[:160]})")
        elif new:
            added += 1
            print(f"added {name}: {sorted(new)}")
    print(f"{total} files before, {sum(sum(c.values()) for c in after.values())} after, "
          f"{differing} names changed, {added} names with added contents")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
