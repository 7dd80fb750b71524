#!/usr/bin/env python3
"""Writes the scripts' reference of the Lua interface into docs/lua/.

    python3 tools/bindgen/reference.py            # rewrite docs/lua/
    python3 tools/bindgen/reference.py --check    # fail when docs/lua/ is stale

One Markdown file per Lua module (cc, ccui, ccs, sp, ccexp), one for the
"gl" table, one for the shell's globals and the classes registered outside a
module, and numbers.md: the handler kinds, the kinds handlers are called
with, and every enumeration a bound function takes, by name and value.

Sources, all read as text: the binding tables (each class, its Lua base, its
functions with the argument forms in the order the wrapper tries them and
the result), the hand-written bindings in manual/ (the functions they install
into class tables, the classes they register themselves), the engine headers (enumerations) and tools/gl_lua_functions.txt.
Nothing is compiled, so the whole run takes a second or two.
"""
import argparse
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bindgen  # noqa: E402
import signatures  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BINDINGS = os.path.join("engine", "bindings", "scripting", "lua-bindings")
TABLES = os.path.join(BINDINGS, "tables")
MANUAL = os.path.join(BINDINGS, "manual")
GL_LIST = os.path.join("tools", "gl_lua_functions.txt")
OUT = os.path.join("docs", "lua")
COMMAND = "python3 tools/bindgen/reference.py"
MODULES = ("cc", "ccui", "ccs", "sp", "ccexp")
HANDLER_ENUM = "cairn::ScriptHandlerMgr::HandlerType"

# Numbers that reach scripts as arguments of their handlers rather than of
# a bound function: where each one arrives.
CALLBACK_ENUMS = [
    ("cairn::ui::Widget::TouchEventType",
     "the second argument of a `ccui.Widget:addTouchEventListener` handler (sender, kind)"),
    ("cairn::EventKeyboard::KeyCode", "the first argument of a keyboard listener's pressed and released handlers"),
    ("cairn::EventTouch::EventCode", "`cc.EventTouch:getEventCode()`"),
]

# What the hand-written functions that take a handler kind expect as the
# number, which the tables cannot say.
LISTENER_NOTE = ("`registerScriptHandler(function, kind)`: `kind` is one of the [handler kinds]"
                 "(numbers.md#handler-kinds) %s; another kind registers nothing.")
KIND_NOTES = {
    "cc.EventListenerTouchOneByOne": LISTENER_NOTE % "`EVENT_TOUCH_BEGAN` 40 to `EVENT_TOUCH_CANCELLED` 43 "
                                     "(the began handler's true claims the touch)",
    "cc.EventListenerTouchAllAtOnce": LISTENER_NOTE % "`EVENT_TOUCHES_BEGAN` 44 to `EVENT_TOUCHES_CANCELLED` 47",
    "cc.EventListenerKeyboard": LISTENER_NOTE % "`EVENT_KEYBOARD_PRESSED` 38 or `EVENT_KEYBOARD_RELEASED` 39",
    "cc.EventListenerMouse": LISTENER_NOTE % "`EVENT_MOUSE_DOWN` 48 to `EVENT_MOUSE_SCROLL` 51",
    "cc.EventListenerPhysicsContact": LISTENER_NOTE % "`EVENT_PHYSICS_CONTACT_BEGIN` 53 to "
                                      "`EVENT_PHYSICS_CONTACT_SEPARATE` 56",
    "cc.TableView": "`registerScriptHandler(function, kind)`: `kind` 0 to 8 are the [handler kinds]"
                    "(numbers.md#handler-kinds) 21 to 29 (`SCROLLVIEW_SCROLL` to `TABLEVIEW_NUMS_OF_CELLS`: "
                    "0 scroll, 1 zoom, 2 cell touched, 3 highlight, 4 unhighlight, 5 will recycle, 6 cell size "
                    "for index, 7 cell at index, 8 number of cells), 9 to 12 the kinds 70 to 73. A table holds at most "
                    "131,072 cells: a reload sizes every one, so a larger count is refused with a logged line and "
                    "the table shows none.",
    "cc.ScrollView": "`registerScriptHandler(function, kind)`: `kind` 0 is scroll, 1 zoom (the [handler kinds]"
                     "(numbers.md#handler-kinds) 21 and 22).",
    "cc.Node": "`registerScriptHandler(function)`: the function is called with one string: \"enter\", "
               "\"exit\", \"enterTransitionFinish\", \"exitTransitionStart\" or \"cleanup\".",
}

RESULTS = {
    "self": "the receiver", "none": "the receiver", "nothing": "nothing", "pushed": "(see its description)",
    "renderfile": "the receiver",
}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def md_escape(text):
    return text.replace("|", "\\|")


# ---- enumerations, from the engine headers

class Enums:
    """Every enumeration declared in the engine's headers, found by name."""

    DECL = re.compile(r"\benum\s+(?:class\s+|struct\s+)?(\w+)\s*(?::\s*[\w:\s]+?)?\s*\{(.*?)\}\s*;", re.S)
    OWNER = re.compile(r"\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{")

    def __init__(self, root):
        self.by_name = {}
        for path in sorted(glob.glob(os.path.join(root, "engine", "**", "*.h"), recursive=True)):
            text = re.sub(r"//[^\n]*|/\*.*?\*/", "", read(path), flags=re.S)
            for m in self.DECL.finditer(text):
                owners = self.OWNER.findall(text, 0, m.start())
                self.by_name.setdefault(m.group(1), []).append((owners[-1] if owners else "", m.group(2)))

    def find(self, qualified):
        """[(name, value text)] of a C++ enumeration, or None."""
        parts = qualified.split("::")
        found = self.by_name.get(parts[-1])
        if not found:
            return None
        owner = parts[-2] if len(parts) > 1 else ""
        body = next((b for o, b in found if o == owner), found[0][1])
        return self.values(body)

    @staticmethod
    def values(body):
        out, known, nxt = [], {}, 0
        for item in body.split(","):
            item = item.strip()
            if not item:
                continue
            name, _, expr = (s.strip() for s in item.partition("="))
            if expr:
                value = Enums.evaluate(expr, known)
                text = str(value) if value is not None else expr
            else:
                value = nxt
                text = str(value) if value is not None else "?"
            known[name] = value
            nxt = value + 1 if value is not None else None
            out.append((name, text))
        return out

    @staticmethod
    def evaluate(expr, known):
        e = re.sub(r"\b(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\b", r"\1", expr)
        e = re.sub(r"\b[A-Za-z_]\w*(?:::\w+)*\b",
                   lambda m: str(known.get(m.group(0).split("::")[-1], "x")) if known.get(
                       m.group(0).split("::")[-1]) is not None else "x", e)
        if not re.fullmatch(r"[\d\sxXa-fA-F()+\-*|&<>~^]*", e) or re.search(r"(?<![0-9])x", e):
            return None
        try:
            return int(eval(e, {"__builtins__": {}}, {}))  # digits and operators only
        except (SyntaxError, ValueError, TypeError, ZeroDivisionError):
            return None


# ---- the hand-written bindings

class Manual:
    """What the sources in manual/ register: functions installed into class
    tables, and the classes registered by hand with their functions."""

    INSTALL = re.compile(r'installFunctions\(\s*L\s*,\s*("[^"]*"|[\w:]+)\s*,\s*\{(.*?)\}\s*\)\s*;', re.S)
    ENTRY = re.compile(r'\{\s*"(\w+)"\s*,\s*&?([\w:]+)[^}]*\}')
    CCLASS = re.compile(r'tolua_cclass\(\s*L\s*,\s*("[^"]*"|[\w:.]+)\s*,\s*("[^"]*"|[\w:.]+)\s*,\s*("[^"]*"|[\w:.]+)')
    OPEN = re.compile(r'tolua_beginmodule\(\s*L\s*,\s*("\w+"|nullptr)\s*\)')

    @staticmethod
    def module_at(text):
        """The Lua module open at the end of `text` (None: the globals)."""
        opened = [o.strip('"') for o in Manual.OPEN.findall(text)]
        opened = [o for o in opened if o in MODULES or o == "nullptr"]
        return opened[-1] if opened and opened[-1] != "nullptr" else None
    TOKENS = re.compile(r'lua_pushstring\(\s*L\s*,\s*("[^"]*"|[\w:]+)\s*\)\s*;\s*lua_rawget\(\s*L\s*,\s*LUA_REGISTRYINDEX|'
                        r'luaL_getmetatable\(\s*L\s*,\s*("[^"]*"|[\w:]+)\s*\)|'
                        r'lua_pushstring\(\s*L\s*,\s*"(\w+)"\s*\)\s*;\s*lua_pushcclosure\(\s*L\s*,\s*([\w:]+)|'
                        r'\w+\(\s*L\s*,\s*"(\w+\.\w+)"\s*,\s*"(\w+)"\s*,\s*&?[\w:]+\s*[,)]|'
                        r'for\s*\([^:;()]*:\s*(\w+)\s*\)\s*tolua_function\(\s*L\s*,\s*\w+\.name|'
                        r'tolua_beginmodule\(\s*L\s*,\s*("[^"]*"|[\w:]+|nullptr|NULL)\s*\)|tolua_endmodule\(\s*L\s*\)|'
                        r'tolua_function\(\s*L\s*,\s*"(\w+)"\s*,\s*&?([\w:<>,& ]+?)\s*\)\s*;')

    @staticmethod
    def helper_names(text, at, arg):
        """The Lua names a tolua_cclass with a computed name registers: from
        a loop over an array of names, or from the calls of the helper
        function whose parameter the name is."""
        m = re.fullmatch(r"(\w+)\.name", arg)
        if m:
            loop = list(re.finditer(r"for\s*\([^:;()]*\b%s\s*:\s*(\w+)\s*\)" % m.group(1), text[:at]))
            if not loop:
                return []
            arrays = list(re.finditer(r"\b%s\s*\[\s*\]\s*=\s*\{(.*?)\}\s*;" % loop[-1].group(1), text[:at], re.S))
            return re.findall(r'\{\s*"(\w+)"', arrays[-1].group(1)) if arrays else []
        funcs = list(re.finditer(r"\b(\w+)\s*\(((?:[^()]|\([^()]*\))*)\)\s*\{", text[:at]))
        if not funcs:
            return []
        helper, params = funcs[-1].group(1), [p.split()[-1].strip("*&") for p in funcs[-1].group(2).split(",") if p.strip()]
        if arg not in params:
            return []
        index = params.index(arg)
        # A module the helper opens itself, else the one open where it is called.
        inside = Manual.OPEN.findall(text[funcs[-1].start():at])
        names = []
        for call in re.finditer(r"\b%s\s*\((.*?)\)\s*;" % helper, text):
            args = [a.strip() for a in bindgen.split_top(call.group(1), ",")]
            if len(args) <= index or not args[index].startswith('"'):
                continue
            name = args[index][1:-1]
            module = Manual.module_at(text[funcs[-1].start():at]) if inside else Manual.module_at(text[:call.start()])
            names.append(name if not module or "." in name else module + "." + name)
        return names

    def __init__(self, root):
        self.installed = {}  # lua class -> {name: C function}
        self.classes = {}  # lua class -> (base, file)
        self.helpers = set()  # classes a helper registers: their functions are not read
        self.files = sorted(glob.glob(os.path.join(root, MANUAL, "*.cpp")) +
                            glob.glob(os.path.join(root, "engine", "bindings", "script_libs", "**", "*.cpp"),
                                      recursive=True))
        for path in self.files:
            text = read(path)
            consts = dict(re.findall(r'\b(\w+)(?:\[\])?\s*=\s*"([^"]*)"\s*;', text))
            lit = lambda s: s[1:-1] if s.startswith('"') else consts.get(s.split("::")[-1])  # noqa: E731
            for m in self.INSTALL.finditer(text):
                cls = lit(m.group(1))
                if cls:
                    for name, fn in self.ENTRY.findall(m.group(2)):
                        self.installed.setdefault(cls, {})[name] = fn
            short = {}
            for m in self.CCLASS.finditer(text):
                name, lua, base = lit(m.group(1)), lit(m.group(2)), lit(m.group(3))
                module = self.module_at(text[:m.start()])
                if lua and "." not in lua and module:
                    lua = module + "." + lua
                if lua:
                    self.classes.setdefault(lua, (base or "", os.path.basename(path)))
                    if name:
                        short[name] = lua
                    continue
                for lua in self.helper_names(text, m.start(), m.group(2)):
                    self.classes.setdefault(lua, (base or "", os.path.basename(path)))
                    self.helpers.add(lua)
            # A class table is reached either inside tolua's module blocks or
            # as the registry's entry for its Lua type.
            stack, fetched = [], None
            for m in self.TOKENS.finditer(text):
                word = m.group(0)
                if m.group(1) or m.group(2):
                    fetched = lit(m.group(1) or m.group(2))
                elif m.group(3):
                    if fetched:
                        self.installed.setdefault(fetched, {})[m.group(3)] = m.group(4)
                elif m.group(5):
                    self.installed.setdefault(m.group(5), {})[m.group(6)] = ""
                elif m.group(7):
                    if stack and stack[-1] in short:
                        arrays = list(re.finditer(r"\b%s\s*\[\s*\]\s*=\s*\{(.*?)\}\s*;" % m.group(7), text[:m.start()], re.S))
                        if arrays:
                            for name, fn in self.ENTRY.findall(arrays[-1].group(1)):
                                self.installed.setdefault(short[stack[-1]], {})[name] = fn
                elif word.startswith("tolua_beginmodule"):
                    stack.append(lit(m.group(8)) if m.group(8) not in ("nullptr", "NULL") else None)
                elif word.startswith("tolua_endmodule"):
                    if stack:
                        stack.pop()
                elif stack and stack[-1] in short:
                    self.installed.setdefault(short[stack[-1]], {})[m.group(9)] = m.group(10)
                elif not stack and fetched:
                    self.installed.setdefault(fetched, {})[m.group(9)] = m.group(10)


# ---- rendering

def anchor(name):
    return re.sub(r"[^a-z0-9 -]", "", name.lower()).replace(" ", "-")


def form_text(form, enums_seen):
    kinds = []
    for k in form:
        optional = k.startswith("?")
        k = k.lstrip("?")
        m = re.fullmatch(r"enum\((.+)\)", k)
        if m:
            enums_seen.add(m.group(1))
            k = "[%s](numbers.md#%s)" % (m.group(1).split("::")[-1], anchor(m.group(1)))
        kinds.append(k + ("?" if optional else ""))
    return "(" + ", ".join(kinds) + ")"


def result_text(fn):
    r = fn.result
    if r.startswith("pushed"):
        return RESULTS["pushed"]
    if fn.options.get("fail") == "nothing":
        return RESULTS.get(r, r) + ", nothing when an argument does not convert"
    return RESULTS.get(r, r)


HELPER_NOTE = "Its functions are registered through a helper and are not listed."
# The tables do not give the forms of a hand-written body.
HAND_WRITTEN = "hand-written"
KIND_WORD = {"member": "m", "static": "s", "constructor": "new"}


def class_section(cls_lua, base, cpp, rows, note, extra):
    out = ["", "## %s" % cls_lua, ""]
    head = "Base: `%s`." % base if base else "No Lua base."
    if cpp:
        head += " Engine class `%s`." % cpp
    out.append(head)
    if note:
        out += ["", note]
    for line in extra:
        out += ["", line]
    if rows:
        out += ["", "| Function | | Forms, in the order tried | Result |", "| --- | --- | --- | --- |"]
        for name, kind, forms, result in rows:
            out.append("| `%s` | %s | %s | %s |" % (name, kind, md_escape(forms), md_escape(result)))
    return out


def module_file(module, tables, manual, enums_seen):
    classes = {}
    for mod in tables.modules.values():
        if mod.name != module:
            continue
        for cls in mod.classes.values():
            classes[cls.lua] = cls
    names = sorted(set(classes) | {c for c in manual.classes if c.split(".")[0] == module and "." in c})
    lines = ["# Lua module `%s`" % module, "",
             "Written by `%s` from the binding tables and the hand-written bindings; "
             "do not edit. Kinds: [README.md](README.md); numbers: [numbers.md](numbers.md)." % COMMAND,
             "", "Classes: " + ", ".join("[%s](#%s)" % (n, anchor(n)) for n in names) + "."]
    for name in names:
        cls = classes.get(name)
        rows = []
        extra = []
        if cls:
            for var, kind, _ in cls.variables:
                extra.append("Variable `%s`: a `%s` (reading it gives a copy)." % (var, kind))
            seen = {}
            for fn in cls.functions:
                kind = KIND_WORD[fn.kind]
                if fn.body:
                    row = [fn.lua_name, kind, HAND_WRITTEN, "-"]
                else:
                    forms = signatures.forms_of(fn)
                    ftext = " or ".join(form_text(f, enums_seen) for f in forms) if forms else "(never applies)"
                    if fn.options.get("field"):
                        ftext = "() reads, (value) assigns"
                    row = [fn.lua_name, kind, ftext, "a new object" if fn.kind == "constructor" else result_text(fn)]
                if fn.lua_name in seen:
                    prev = seen[fn.lua_name]
                    prev[2] += " or " + row[2]
                    continue
                seen[fn.lua_name] = row
                rows.append(row)
            installed = manual.installed.get(name, {})
            for fname in sorted(installed):
                if fname in seen:
                    seen[fname][2], seen[fname][3] = HAND_WRITTEN, "-"
                else:
                    rows.append([fname, "-", HAND_WRITTEN, "-"])
            base, cpp = cls.base, cls.cpp
        else:
            base, cpp = manual.classes[name][0], None
            if name in manual.helpers:
                extra.append(HELPER_NOTE)
            for fname in sorted(manual.installed.get(name, {})):
                rows.append([fname, "-", HAND_WRITTEN, "-"])
        lines += class_section(name, base, cpp, [tuple(r) for r in rows], KIND_NOTES.get(name), extra)
    return "\n".join(lines) + "\n"


def globals_file(root, manual):
    globs = {}
    for path in manual.files + sorted(glob.glob(os.path.join(root, "app", "*.cpp"))):
        text = read(path)
        rel = os.path.relpath(path, root)
        for name in re.findall(r'lua_register\(\s*\w+\s*,\s*"(\w+)"', text):
            if name != "test_fail":
                globs.setdefault(name, rel)
        if os.path.basename(path) in ("lua_game_globals.cpp", "LuaStack.cpp"):
            for name, fn in re.findall(r'\{\s*"(\w+)"\s*,\s*(\w+)\s*\}', text):
                if fn not in ("nullptr", "NULL"):
                    globs.setdefault(name, rel)
    lines = ["# The shell's globals", "",
             "Written by `%s`; do not edit. Functions every script can call without a module, "
             "and the classes registered outside one." % COMMAND, "",
             "`print` writes nothing; `release_print` writes its line, after \"[LUA-print] \", "
             "to the log. Both join their arguments with tabs, as Lua's own `print` does.", "",
             "| Function | Registered in |", "| --- | --- |"]
    for name in sorted(globs, key=str.lower):
        lines.append("| `%s` | `%s` |" % (name, globs[name]))
    loose = sorted(c for c in manual.classes if c.split(".")[0] not in MODULES or "." not in c)
    for name in loose:
        base, where = manual.classes[name]
        fns = manual.installed.get(name, {})
        lines += ["", "## %s" % name, "",
                  ("Base: `%s`." % base if base else "No Lua base.") + " Registered in `%s`." % where]
        if name in manual.helpers:
            lines += ["", HELPER_NOTE]
        elif fns:
            lines += ["", "Functions: " + ", ".join("`%s`" % f for f in sorted(fns)) + "."]
    return "\n".join(lines) + "\n"


def gl_file(root):
    lines = ["# The `gl` table", "",
             "Written by `%s` from `%s`; do not edit. A function marked \"shared\" calls the GL ES 2.0 "
             "function named in its row with its own arguments, each tested and converted from that "
             "function's parameter types; the others are hand-written "
             "(`%s/lua_cairn_gl_manual.cpp`)." % (COMMAND, GL_LIST, MANUAL.replace(os.sep, "/")), "",
             "| Function | Calls |", "| --- | --- |"]
    for line in read(os.path.join(root, GL_LIST)).splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if len(words) > 1 and words[1] == "manual":
            lines.append("| `gl.%s` | hand-written |" % words[0])
        else:
            field = words[0].lstrip("_")
            lines.append("| `gl.%s` | shared: `gl%s` |" % (words[0], field[0].upper() + field[1:]))
    return "\n".join(lines) + "\n"


def numbers_file(enums, enums_seen, users):
    lines = ["# Numbers scripts pass", "",
             "Written by `%s` from the engine's headers; do not edit. Scripts pass these as plain "
             "numbers: no Lua table names them." % COMMAND]

    def section(title, qualified, where):
        values = enums.find(qualified)
        out = ["", "## %s" % title, "", where]
        if values is None:
            return out + ["", "(its declaration was not found)"]
        out += ["", "| Name | Value |", "| --- | --- |"]
        out += ["| `%s` | %s |" % (n, v) for n, v in values]
        return out

    lines += section("Handler kinds", HANDLER_ENUM,
                     "`%s`: the second argument of `registerScriptHandler` on event listeners "
                     "and of `ScriptHandlerMgr:registerScriptHandler`." % HANDLER_ENUM)
    for qualified, where in CALLBACK_ENUMS:
        lines += section(qualified, qualified, "Arrives as " + where + ".")
    for qualified in sorted(enums_seen):
        if qualified in dict(CALLBACK_ENUMS):
            continue
        lines += section(qualified, qualified,
                         "Taken by " + ", ".join("`%s`" % u for u in sorted(users.get(qualified, ()))) + ".")
    return "\n".join(lines) + "\n"


README = """# The Lua interface

Written by `{command}`; do not edit. Regenerate after a change to the binding
tables, the hand-written bindings or the engine's enumerations.

- [cc.md](cc.md), [ccui.md](ccui.md), [ccs.md](ccs.md), [sp.md](sp.md), [ccexp.md](ccexp.md): the modules' classes.
- [gl.md](gl.md): the `gl` table.
- [globals.md](globals.md): the shell's globals (`print`, `release_print`, the device and store functions) and the classes outside a module.
- [numbers.md](numbers.md): handler kinds, the kinds handlers receive, and every enumeration a bound function takes.

Each class lists its functions: `m` a member (`obj:f()`), `s` a static
(`cc.Class:f()`), `new` the constructor (`cc.Class.new()` or
`cc.Class:new()`), `-` a hand-written function, whose forms are not listed
(its class's notes, if any, say them). A function's forms are tried in the
order written and the first whose arguments all convert is
called; a kind followed by `?` may be left out. When no form takes the
call the script gets an error naming the function and the count it wanted.

Argument and result kinds:

| Kind | What the script passes |
| --- | --- |
| `int` `uint` `ushort` `ubyte` `char` `short` `ssize` `long` `float` `double` | a number (`ubyte`, `char`, `short` keep its low bits); `int[0..65536]` must lie in that range |
| `bool` | a boolean |
| `string` `cstr` | a string (a number converts) |
| `vec2` `vec3` `vec4` | `{{x=, y=}}`, with `z`, with `z`, `w` |
| `size` `rect` | `{{width=, height=}}`, `{{x=, y=, width=, height=}}` |
| `color3b` `color4b` | `{{r=, g=, b=}}` 0 to 255, with `a` |
| `color4f` | `{{r=, g=, b=, a=}}` 0 to 1 |
| `blendfunc` | `{{src=, dst=}}` (GL numbers) |
| `mat4` | an array of 16 numbers, column by column |
| `quaternion` | `{{x=, y=, z=, w=}}` |
| `affine` | `{{a=, b=, c=, d=, tx=, ty=}}` |
| `value` `valuevector` `valuemap` | any Lua value, an array, a table of string keys |
| `strings` `ints` `floats` `strmap` | an array of strings, of numbers, a table of strings by string |
| `points` | an array of `{{x=, y=}}` |
| `enum(...)` | a number: [numbers.md](numbers.md) gives the names |
| `handler`, `handler:KIND` | a Lua function, kept until its receiver dies or another replaces it |
| `cc.X` | an object of that class or a subclass, or nil |
| `vector:cc.X` | an array of such objects |
| `ref:cc.X` | such an object; nil is refused |

A getter without arguments whose result is a record (`vec2` … `affine`)
also takes a table, fills it and answers it.
"""


def render(root):
    files = sorted(glob.glob(os.path.join(root, TABLES, "*.tbl")) + glob.glob(os.path.join(root, TABLES, "*.module")))
    tables = bindgen.parse(files)
    manual = Manual(root)
    enums = Enums(root)
    enums_seen = set()
    out = {"README.md": README.format(command=COMMAND)}
    for module in MODULES:
        out[module + ".md"] = module_file(module, tables, manual, enums_seen)
    users = {}
    for mod in tables.modules.values():
        for cls in mod.classes.values():
            for fn in cls.functions:
                for t in fn.tries:
                    for p in t.params:
                        m = re.fullmatch(r"enum\((.+)\)", p.kind)
                        if m:
                            users.setdefault(m.group(1), set()).add("%s:%s" % (cls.lua, fn.lua_name))
    out["globals.md"] = globals_file(root, manual)
    out["gl.md"] = gl_file(root)
    out["numbers.md"] = numbers_file(enums, enums_seen, users)
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare with the files in docs/lua/ instead of writing")
    ap.add_argument("--root", default=ROOT)
    a = ap.parse_args(argv)
    try:
        files = render(a.root)
    except bindgen.TableError as e:
        print("reference: %s" % e, file=sys.stderr)
        return 1
    out_dir = os.path.join(a.root, OUT)
    if a.check:
        stale = []
        for name, text in sorted(files.items()):
            path = os.path.join(out_dir, name)
            if not os.path.exists(path) or read(path) != text:
                stale.append(name)
        extra = sorted(set(os.listdir(out_dir)) - set(files)) if os.path.isdir(out_dir) else []
        if stale or extra:
            print("docs/lua/ differs from what the bindings give now (%s); regenerate it with: %s"
                  % (", ".join(stale + extra), COMMAND), file=sys.stderr)
            return 1
        return 0
    os.makedirs(out_dir, exist_ok=True)
    for name, text in files.items():
        bindgen.write_if_changed(os.path.join(out_dir, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
