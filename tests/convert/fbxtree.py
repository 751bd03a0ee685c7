"""FBX files read back through the project's record reader (tools/fbxdump --full), as a tree
of records with decoded values, the same for binary and ASCII files.

Dump lines are "NAME: VALUE, VALUE ... {" (a block) or without the brace; children are
indented two more spaces; "}" closes a block. Values: S "text" (strings), a type letter and a
number (binary: "L 42", "D 1.5"), a bare number or word (ASCII), and arrays "d[16] raw {..}" or
"d[1542] zlib 1364 bytes {..}" (binary) or "*16 {..}" (ASCII).
"""
import re
import subprocess

_TOKEN = re.compile(r'\s*(?:([A-Z]) )?("(?:[^"\\]|\\.)*"|[a-z]\[\d+\](?: [\w ]+?)? \{[^}]*\}|\*\d+ \{[^}]*\}|[^,]+)\s*(?:,|$)')


class Record:
    def __init__(self, name, values):
        self.name = name
        self.values = values
        self.children = []

    def child(self, name):
        for c in self.children:
            if c.name == name:
                return c
        return None

    def all(self, name):
        return [c for c in self.children if c.name == name]

    def __repr__(self):
        return "Record(%r, %r, %d children)" % (self.name, self.values, len(self.children))


def _unescape(text):
    out = bytearray()
    i = 0
    raw = text.encode("latin-1", "backslashreplace")
    while i < len(raw):
        c = raw[i]
        if c == 0x5C and i + 1 < len(raw):  # backslash
            n = raw[i + 1]
            if n == ord("x"):
                out.append(int(raw[i + 2:i + 4], 16))
                i += 4
                continue
            out.append(n)
            i += 2
            continue
        out.append(c)
        i += 1
    return out.decode("utf-8", "replace")


def _value(letter, token):
    if token.startswith('"'):
        return _unescape(token[1:-1])
    if token.endswith("}"):
        body = token[token.index("{") + 1:-1].strip()
        return [float(x) for x in body.split(",")] if body else []
    try:
        if letter in ("D", "F") or re.search(r"[.eE]|inf|nan", token):
            return float(token)
        return int(token)
    except ValueError:
        return token


def _parse_values(text):
    values = []
    pos = 0
    text = text.strip()
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m or m.end() == pos:
            raise ValueError("cannot parse values: %r" % text[pos:])
        values.append(_value(m.group(1), m.group(2).strip()))
        pos = m.end()
    return values


def parse_dump(text):
    root = Record("", [])
    stack = [root]
    for line in text.splitlines():
        if not line.strip() or line.startswith(";"):
            continue
        stripped = line.strip()
        if stripped == "}":
            stack.pop()
            continue
        name, _, rest = stripped.partition(":")
        if rest.rstrip().endswith(" {") and not re.search(r"(\[\d+\](?: [\w ]+?)?|\*\d+) \{$", rest.rstrip()):
            record = Record(name, _parse_values(rest.rstrip()[:-2]))
            stack[-1].children.append(record)
            stack.append(record)
        else:
            stack[-1].children.append(Record(name, _parse_values(rest)))
    return root


def read_fbx(fbxdump, path):
    # Strict: the converter's files must hold no irregularity at all.
    result = subprocess.run([fbxdump, "--strict", "--full", path], capture_output=True, text=True,
                            errors="backslashreplace", timeout=600)
    if result.returncode != 0:
        raise RuntimeError("fbxdump %s: %s" % (path, result.stderr.strip()))
    return parse_dump(result.stdout)


class Fbx7Scene:
    """The parts of an FBX 7 document the converter tests look at: objects by id, their
    properties, and the connections."""

    def __init__(self, root):
        self.root = root
        self.objects = {}
        for record in root.child("Objects").children:
            self.objects[record.values[0]] = record
        self.links = []  # (kind, child, parent, property)
        for c in root.child("Connections").all("C"):
            self.links.append((c.values[0], c.values[1], c.values[2],
                               c.values[3] if len(c.values) > 3 else None))

    @staticmethod
    def name(record):
        return record.values[1].split("\x00")[0].split("::", 1)[-1] if "::" in record.values[1] \
            else record.values[1].split("\x00")[0]

    @staticmethod
    def properties(record):
        props = {}
        block = record.child("Properties70")
        if block:
            for p in block.all("P"):
                props[p.values[0]] = p.values[4:]
        return props

    def of_class(self, cls):
        return [r for r in self.objects.values() if r.name == cls]

    def parent_of(self, oid):
        for kind, child, parent, _ in self.links:
            if kind == "OO" and child == oid and (parent == 0 or self.objects.get(parent) is not None
                                                   and self.objects[parent].name == "Model"):
                return parent
        return None

    def sources(self, oid, cls=None):
        return [child for kind, child, parent, _ in self.links
                if parent == oid and (cls is None or self.objects.get(child) is not None
                                      and self.objects[child].name == cls)]

    def global_settings(self):
        return self.properties(self.root.child("GlobalSettings"))
