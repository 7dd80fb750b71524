#!/usr/bin/env python3
"""Fails when ARCHITECTURE.md or README.md names a path that is not in the tree.

What counts as a path:
- Only inline code spans (`...`) are read; fenced code blocks are not.
- A span is split on whitespace into words. A word is a path when it contains
  "/", or when the span is that one word alone and it ends in a source
  extension (.h .cpp .inc .py .tbl .cmake .lua .md .txt) without being just
  the extension. Words that start with "-" are flags and are skipped.
- Skipped too: absolute paths and URLs (the system's, not the tree's), words
  with "|" or ":" (Lua and command syntax), and paths under build/ or build-*/
  (build outputs).
- Where a word holds a placeholder or a pattern (< > { } * ? [ ] $), only the
  folder before it is checked: `tests/lua/<area>/` checks tests/lua/.

A path exists when it is found from the repository root, from engine/ (a
tier folder: `graph/scene2d/`), or, as includes are written, from a tier's
include root: `scene2d/Node.h` is engine/graph/scene2d/Node.h.
"""
import os
import re
import sys

DOCS = ("ARCHITECTURE.md", "README.md")
EXTENSIONS = (".h", ".cpp", ".inc", ".py", ".tbl", ".cmake", ".lua", ".md", ".txt")
PATTERN = re.compile(r"[<>{}*?\[\]$]")
SPAN = re.compile(r"(`+)(.+?)\1")
FENCE = re.compile(r"^\s*(```|~~~)")


def candidates(span):
    words = span.split()
    for w in words:
        w = w.strip("\"'(),;")
        if not w or w.startswith("-") or w.startswith("/") or w.startswith("~"):
            continue
        if "://" in w or "|" in w or ":" in w:
            continue
        if "/" not in w and not (len(words) == 1 and w.endswith(EXTENSIONS) and w not in EXTENSIONS):
            continue
        m = PATTERN.search(w)
        if m:
            w = w[: m.start()]
            w = w[: w.rfind("/") + 1] if "/" in w else ""
            if not w:
                continue
        first = w.split("/", 1)[0]
        if first == "build" or first.startswith("build-"):
            continue
        yield w


TIERS = ("base", "os", "frame", "render", "graph", "features", "kits", "bindings")


def exists(root, path):
    bases = ("", "engine") + tuple(os.path.join("engine", t) for t in TIERS)
    return any(os.path.exists(os.path.join(root, base, path)) for base in bases)


def main(root):
    missing = []
    checked = 0
    for doc in DOCS:
        full = os.path.join(root, doc)
        if not os.path.isfile(full):
            missing.append(f"{doc}: the file itself is missing")
            continue
        fenced = False
        with open(full, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                if FENCE.match(line):
                    fenced = not fenced
                    continue
                if fenced:
                    continue
                for m in SPAN.finditer(line):
                    for path in candidates(m.group(2)):
                        checked += 1
                        if not exists(root, path):
                            missing.append(f"{doc}:{n}: `{m.group(2)}` names {path}, which is not in the tree")
    for line in missing:
        print(line)
    # A rule that matched nothing would let every stale path through.
    if checked == 0:
        print("no paths found in the documents; the matching rule is broken")
        return 1
    if not missing:
        print(f"{checked} paths checked")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
