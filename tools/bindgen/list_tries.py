#!/usr/bin/env python3
"""Lists every entry of the binding tables that has several tries, with its
tries in the order the wrapper takes them.

    python3 tools/bindgen/list_tries.py [--shared] [table files...]

Without files it reads every table beside the generator's default folder.
Each line is: Lua module, table file and line, Lua function, "shared" when
two tries take the same argument count (the only place where the order
decides what a call does, so these are the ones to read against the class's
own description), the expected count N=, then the tries joined by " | ".
--shared keeps only those lines.
"""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bindgen  # noqa: E402

TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                      "engine", "bindings", "scripting", "lua-bindings", "tables")


def rows(tables):
    for key, mod in sorted(tables.modules.items()):
        for cls in mod.classes.values():
            for fn in cls.functions:
                if not fn.overloaded:
                    continue
                by_count = {}
                for tr in fn.tries:
                    for k in tr.counts():
                        by_count.setdefault(k, []).append(tr)
                shared = any(len(v) > 1 for v in by_count.values())
                yield (key, fn.where, f"{cls.lua}:{fn.lua_name}", shared, fn.expected,
                       " | ".join(tr.text for tr in fn.tries))


def main(argv):
    only_shared = "--shared" in argv
    paths = [a for a in argv if a != "--shared"]
    if not paths:
        paths = sorted(glob.glob(os.path.join(TABLES, "*.tbl")) + glob.glob(os.path.join(TABLES, "*.module")))
    try:
        tables = bindgen.parse(paths)
    except bindgen.TableError as e:
        print(f"list_tries: {e}", file=sys.stderr)
        return 1
    for key, where, name, shared, expected, tries in rows(tables):
        if only_shared and not shared:
            continue
        print(f"{key}\t{where}\t{name}\t{'shared' if shared else '-'}\tN={expected}\t{tries}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
