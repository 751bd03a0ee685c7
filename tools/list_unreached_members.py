#!/usr/bin/env python3
"""Lists the member functions of core/ and scene/ that no source of the repository names
outside their own declaration and definition: not the library, the tools, the tests nor the
benchmarks.

   tools/list_unreached_members.py

Prints `file:line: Name` per function and a count. It reads the sources as text, so it is
an audit, not a proof: it leaves out virtual functions and overrides (reached through the
base), operators, and lower-case names; a name that two classes share counts as used when
either is. A function kept on purpose says why in a comment above it."""
import collections
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from check_parameter_names import ROOT, strip  # noqa: E402

DECLARATION = re.compile(
    r"^[ \t]*(?:(?:static|virtual|inline|constexpr|explicit|friend|\[\[nodiscard\]\])[ \t]+)*"
    r"([\w:<>,* \t&]+?[ \t*&])([A-Z]\w*)[ \t]*\(", re.M)


def sources():
    listing = subprocess.run(["git", "ls-files"], cwd=ROOT, check=True, capture_output=True,
                             text=True).stdout.split()
    return [f for f in listing if f.endswith((".h", ".cpp", ".c", ".inc"))]


def main():
    files = sources()
    texts = {f: strip((ROOT / f).read_text(encoding="utf-8", errors="replace")) for f in files}
    words = collections.Counter()
    for text in texts.values():
        words.update(re.findall(r"[A-Za-z_]\w*", text))
    found = []
    for path in files:
        if not path.startswith(("core/", "scene/")) or not path.endswith(".h"):
            continue
        text = texts[path]
        for match in DECLARATION.finditer(text):
            name = match.group(2)
            line_text = text[match.start():text.find("\n", match.end())]
            declarator = text[match.end():match.end() + 300].split(";")[0].split("{")[0]
            if "virtual" in line_text or "override" in declarator or "operator" in line_text:
                continue
            if re.match(r"^\s*(?:return|else|if|new|delete)\b", match.group(1)):
                continue
            if words[name] > 2:
                continue  # named elsewhere: more than a declaration and a definition
            line = text.count("\n", 0, match.start()) + 1
            uses = 0
            for other, other_text in texts.items():
                for use in re.finditer(r"\b" + name + r"\b", other_text):
                    use_line = other_text.count("\n", 0, use.start()) + 1
                    if other == path and use_line == line:
                        continue
                    start = other_text.rfind("\n", 0, use.start()) + 1
                    statement = other_text[start:other_text.find("\n", use.start())].strip()
                    if re.match(r"^[\w:<>,\s*&]+::" + name + r"\s*\(", statement):
                        continue  # the out-of-class definition
                    uses += 1
            if uses == 0:
                found.append((path, line, name))
    for path, line, name in found:
        print(f"{path}:{line}: {name}")
    print(f"{len(found)} member functions named nowhere else", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
