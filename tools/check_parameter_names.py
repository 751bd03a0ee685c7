#!/usr/bin/env python3
"""Lists the function parameters whose names break the house rule (CONTRIBUTING.md):
in core/ and scene/ lower camel case (`manager`, `name`), everywhere else a `p` before upper
camel case (`pStream`, `pName`; `pp` for a pointer to a pointer the callee fills, `ppContext`).

   tools/check_parameter_names.py [files...]   (default: the library's tracked sources,
                                                 api/ core/ scene/ fileio/)

Exits 1 and prints `file:line: name (rule)` for each offender. It reads the sources as text:
a parameter list is a parenthesised list that a declaration or definition of a function or a
lambda opens (a name or `operator..` preceded by a type, or `[...]` for a lambda, followed by
what may follow a declarator), whose every entry is a type followed by a name. Unnamed
parameters, `...`, and `void` lists pass."""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OBJECT_MODEL = ("core/", "scene/")
# The library's own sources; tests and tools name their helpers' parameters freely.
LIBRARY = ("api", "core", "scene", "fileio")
LOWER_CAMEL = re.compile(r"^[a-z][a-zA-Z0-9]*$")
P_UPPER_CAMEL = re.compile(r"^pp?[A-Z][a-zA-Z0-9]*$")
# A lower-camel name that is really the other rule's prefix form.
P_PREFIXED = re.compile(r"^pp?[A-Z]")

KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "catch",
    "static_assert", "noexcept", "throw", "new", "delete", "case", "co_return", "requires",
    "alignas", "typeid", "static_cast", "reinterpret_cast", "const_cast", "dynamic_cast",
    "defined", "assert", "__attribute__", "explicit", "operator",
}
# Words that may stand before the function name in a declaration and are not a type.
SPECIFIERS = {"static", "inline", "constexpr", "consteval", "virtual", "explicit", "extern",
              "friend", "VKFBX_API", "noexcept", "[[nodiscard]]"}
TYPE_WORDS = {
    "const", "volatile", "unsigned", "signed", "struct", "class", "enum", "typename",
    "constexpr", "static", "inline", "mutable", "register", "auto",
}
# What may follow the closing parenthesis of a declarator.
AFTER_DECLARATOR = re.compile(
    r"^\s*(?:const\b|noexcept\b|override\b|final\b|->|\{|;|=\s*(?:0|default|delete)\b|:|&|"
    r"mutable\b|\[\[|requires\b|try\b|__attribute__\b)")


def strip(text):
    """Blanks comments, string and character literals and preprocessor lines with spaces,
    so that offsets and lines stay those of the source."""
    out = list(text)
    i = 0
    n = len(text)
    at_line_start = True

    def blank(begin, finish):
        for k in range(begin, finish):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if c in " \t":
            i += 1
            continue
        if at_line_start and c == "#":
            # A preprocessor line with its continuations.
            j = i
            while j < n and not (text[j] == "\n" and text[j - 1] != "\\"):
                j += 1
            blank(i, j)
            i = j
            continue
        at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
            continue
        m = re.match(r'R"([^(]*)\(', text[i:i + 20])
        if m:
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            blank(i + 1, end - 1)
            i = end
            continue
        if c in "\"'":
            # Digit separators (1'000) are not character literals.
            if c == "'" and i > 0 and text[i - 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, min(j, n))
            i = j + 1
            continue
        i += 1
    return "".join(out)


def matching(text, open_index):
    depth = 0
    for j in range(open_index, len(text)):
        ch = text[j]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                return j
    return -1


def split_top(params):
    parts, depth, start = [], 0, 0
    for j, ch in enumerate(params):
        if ch in "(<[{":
            depth += 1
        elif ch in ")>]}":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(params[start:j])
            start = j + 1
    parts.append(params[start:])
    return parts


def parameter_name(entry):
    """The name an entry declares, '' for an unnamed one, None when it is no declaration."""
    entry = entry.strip()
    if not entry or entry in ("void", "...") or entry.endswith("..."):
        return ""
    entry = re.split(r"\s*=(?!=)", entry, maxsplit=1)[0].strip()  # default argument
    entry = re.sub(r"\[[^\]]*\]\s*$", "", entry).strip()  # array declarator
    # A function-pointer parameter: void (*pCallback)(int)
    m = re.search(r"\(\s*[*&]+\s*(\w+)\s*\)\s*\(", entry)
    if m:
        return m.group(1)
    if entry[0] in "*&" or re.search(r"\b(?:sizeof|return|new|delete|throw|case)\b", entry):
        return None  # an expression: an address, a size, a statement
    if re.search(r"[^\w\s:<>,*&]", re.sub(r"<[^<>]*>", "", entry)):
        return None  # an expression, not a declaration
    m = re.match(r"^(.*?[\w>*&\s])\s*\b([A-Za-z_]\w*)$", entry)
    if not m:
        return None
    type_part, name = m.group(1).strip(), m.group(2)
    words = re.findall(r"[A-Za-z_]\w*", type_part)
    if not words or name in TYPE_WORDS or name in ("int", "char", "bool", "float", "double"):
        return ""  # only a type: an unnamed parameter
    if all(w in TYPE_WORDS for w in words):
        return None
    if not re.search(r"[\s*&>]$", type_part) and not re.search(r"[\s*&>]", entry[len(type_part):len(type_part) + 1] or " "):
        return None
    return name


def parameter_lists(text):
    """Yields (offset, list text) for every declarator or lambda parameter list."""
    for m in re.finditer(r"(\]|\b(?:operator\s*(?:\(\)|[^\s(]+)|~?[A-Za-z_]\w*))\s*(\()", text):
        word = m.group(1)
        open_index = m.start(2)
        close = matching(text, open_index)
        if close < 0:
            continue
        after = text[close + 1:close + 120]
        if word == "]":
            # A lambda: [captures](params) then a body or a trailing return.
            if not re.match(r"^\s*(?:mutable\b|noexcept\b|->|\{|constexpr\b)", after):
                continue
            yield open_index, text[open_index + 1:close]
            continue
        if word in KEYWORDS or word.split("::")[-1] in KEYWORDS:
            continue
        if not AFTER_DECLARATOR.match(after):
            continue
        before = text[max(0, m.start(1) - 200):m.start(1)]
        # The name must be declared: a type (or ~, ::, a specifier) stands before it, not an
        # operator, a keyword that starts an expression, or an opening of a call.
        stripped = before.rstrip()
        if stripped.endswith("::"):
            # Class::Function( ... a qualified name: look before the class.
            stripped = re.sub(r"(?:[A-Za-z_]\w*(?:<[^<>]*>)?\s*::\s*)+$", "", stripped).rstrip()
        if not stripped or stripped[-1] in ";{}:":
            # A constructor of a class body or a statement that calls: only a list whose
            # entries all declare names is taken.
            pass
        elif not re.search(r"(?:[\w>*&]|\]\])$", stripped):
            continue
        else:
            last = re.findall(r"[A-Za-z_]\w*$", stripped)
            if last and last[0] in ("return", "new", "delete", "throw", "case", "else", "co_await",
                                    "goto", "sizeof"):
                continue
        yield open_index, text[open_index + 1:close]


def rule_for(path):
    return "lower camel case" if path.startswith(OBJECT_MODEL) else "p + upper camel case"


def breaks(path, name):
    if path.startswith(OBJECT_MODEL):
        return not LOWER_CAMEL.match(name) or bool(P_PREFIXED.match(name))
    return not P_UPPER_CAMEL.match(name)


def check(path):
    text = strip((ROOT / path).read_text(encoding="utf-8", errors="replace"))
    found = set()
    for offset, params in parameter_lists(text):
        entries = split_top(params)
        names = [parameter_name(entry) for entry in entries]
        if any(name is None for name in names):
            continue
        line = text.count("\n", 0, offset) + 1
        for name in names:
            if name and breaks(path, name):
                found.add((line, name))
    return sorted(found)


def tracked_sources():
    listing = subprocess.run(["git", "ls-files", "--", *LIBRARY], cwd=ROOT, check=True,
                             capture_output=True, text=True).stdout
    return [line for line in listing.splitlines() if line.endswith((".h", ".cpp", ".c", ".inc"))]


def main(arguments):
    files = arguments or tracked_sources()
    offenders = 0
    for path in files:
        for line, name in check(path):
            print(f"{path}:{line}: {name} ({rule_for(path)})")
            offenders += 1
    if offenders:
        print(f"{offenders} parameter names break the rule (CONTRIBUTING.md)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
