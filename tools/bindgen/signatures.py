#!/usr/bin/env python3
"""Writes the argument kinds of every bound function's forms as a Lua file.

    signatures.py --tables DIR --out FILE.lua

The binding walk (tests/lua/fuzz_bindings.lua) reads the file to call each
function with arguments of the kinds its forms take, and with wrong ones in
their place, rather than with random values alone, most of which the first
conversion refuses. The file returns a table:

    ["cc.Node"] = { setPosition = { "m", {"vec2"}, {"float", "float"} }, ... }

Per Lua function: "m" (member), "s" (static) or "new", then one list per
form of its argument kinds as the tables write them ("int[0..65536]" keeps
its bounds), a "?" in front of an optional one. Arguments passed without a
Lua value are left out, and so are forms that never apply (a "none"
argument) and hand-written entries, whose forms the tables do not give.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bindgen  # noqa: E402


def param_kind(p):
    kind = p.kind
    if p.range:
        kind += "[%s..%s]" % p.range
    return ("?" if p.default is not None else "") + kind


def forms_of(fn):
    forms = []
    for t in fn.tries:
        params = [p for p in t.params if p.lua]
        if any(p.kind == "none" for p in params):
            continue
        forms.append([param_kind(p) for p in params])
    return forms


def lua_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def signatures(tables):
    """{lua class: {lua function: (kind, [forms])}}; two entries of one name
    (a table may split an overload set) pool their forms."""
    out = {}
    for mod in tables.modules.values():
        for cls in mod.classes.values():
            for fn in cls.functions:
                if fn.body:
                    continue
                forms = forms_of(fn)
                if not forms:
                    continue
                kind = {"member": "m", "static": "s", "constructor": "new"}[fn.kind]
                entry = out.setdefault(cls.lua, {}).setdefault(fn.lua_name, (kind, []))
                for f in forms:
                    if f not in entry[1]:
                        entry[1].append(f)
    return out


def render(sigs):
    lines = ["-- Written by tools/bindgen/signatures.py from the binding tables.", "return {"]
    for cls in sorted(sigs):
        lines.append("[%s] = {" % lua_string(cls))
        for name in sorted(sigs[cls]):
            kind, forms = sigs[cls][name]
            parts = [lua_string(kind)] + ["{" + ", ".join(lua_string(k) for k in f) + "}" for f in forms]
            lines.append("  [%s] = {%s}," % (lua_string(name), ", ".join(parts)))
        lines.append("},")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tables", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args(argv)
    files = sorted(os.path.join(a.tables, f) for f in os.listdir(a.tables) if f.endswith((".module", ".tbl")))
    try:
        tables = bindgen.parse(files)
    except bindgen.TableError as e:
        print(f"signatures: {e}", file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    bindgen.write_if_changed(a.out, render(signatures(tables)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
