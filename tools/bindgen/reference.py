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
    "cc.HTTPRequest": "Its functions count no arguments: one left out reads as the empty string or 0, and more "
                      "are not read.",
    "cc.Crypto": "Its functions count and test no arguments: one left out reads as absent or 0, and more are not "
                 "read.",
    "cc.HelperFunc": "Its functions count and test no arguments: one left out reads as absent, and more are not read.",
    "cc.Native": "Its functions count and test no arguments: one left out reads as absent or 0, and more are not "
                 "read.",
    "cc.Network": "Its functions count and test no arguments: one left out reads as absent or 0, and more are not "
                  "read.",
    "ccui.RichText": "It draws its elements through labels and sprites it makes, and the custom elements' nodes, "
                     "which each formatting (`formatText()`, or the next visit after a change) adds as protected "
                     "children: `getChildren()` does not list them, and the next formatting replaces them.",
    "cc.Node": "`registerScriptHandler(function)`: the function is called with one string: \"enter\", "
               "\"exit\", \"enterTransitionFinish\", \"exitTransitionStart\" or \"cleanup\".",
}

# The functions libtolua++ puts in its "tolua" table.
TOLUA_FUNCTIONS = ("cast", "getpeer", "inherit", "releaseownership", "setpeer", "takeownership", "type")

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
    """Every enumeration declared in the engine's headers, by its whole
    scope (namespaces and enclosing classes), with the aliases (`using`,
    `typedef`) that name one from another scope."""

    # One pass over a header finds these in order; braces not opened by a
    # namespace or a class (function bodies, initialisers) hide what they hold.
    TOKEN = re.compile(
        r"\benum\s+(?:class\s+|struct\s+)?(?P<enum>\w+)\s*(?::\s*[\w:\s]+?)?\s*\{(?P<body>[^{}]*)\}|"
        r"\benum\s*(?::\s*[\w:\s]+?)?\s*\{[^{}]*\}|"
        r"\bnamespace\s+(?P<ns>\w+(?:\s*::\s*\w+)*)\s*\{|"
        r"\bnamespace\s*\{|"
        r"\bextern\s*\"\"\s*\{|"
        r"\b(?:class|struct|union)\s+(?:\w+\s+)?(?P<cls>\w+)\s*(?:final\s*)?(?::[^;{}]*)?\{|"
        r"\bstatic\s+(?:constexpr\s+|const\s+)+(?:unsigned\s+)?(?:int|long|short|char|float|double|"
        r"u?int\d+_t)\s+(?P<const>\w+)\s*=\s*(?P<cexpr>[^;{}]+);|"
        r"\busing\s+(?P<alias>\w+)\s*=\s*(?P<target>(?:::)?\w+(?:\s*::\s*\w+)*)\s*;|"
        r"\btypedef\s+(?:enum\s+)?(?P<tdtarget>(?:::)?\w+(?:\s*::\s*\w+)*)\s+(?P<tdalias>\w+)\s*;|"
        r"(?P<open>\{)|(?P<close>\})")

    def __init__(self, root):
        self.root = root
        self.declared = {}  # qualified name -> (header, body)
        self.aliases = {}  # qualified name -> (scope, target as written, header)
        self.constants = {}  # qualified name of a class's static constant -> its expression
        for path in sorted(glob.glob(os.path.join(root, "engine", "**", "*.h"), recursive=True)):
            self.scan(path, read(path))

    @staticmethod
    def strip(text):
        """The header without comments, string contents and preprocessor lines."""
        text = re.sub(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'",
                      lambda m: '""' if m.group(0).startswith('"') else (" " if m.group(0)[0] in "/" else "0"),
                      text, flags=re.S)
        return re.sub(r"^\s*#(?:[^\n]*\\\n)*[^\n]*", "", text, flags=re.M)

    def scan(self, path, text):
        # Each entry: the names one brace adds to the scope, or None for a
        # brace whose contents are no declarations of a scope.
        stack = []
        for m in self.TOKEN.finditer(self.strip(text)):
            opaque = any(s is None for s in stack)
            scope = [n for s in stack if s for n in s]
            if m.group("enum"):
                if not opaque:
                    self.declared.setdefault("::".join(scope + [m.group("enum")]), (path, m.group("body")))
            elif m.group("const"):
                if not opaque:
                    self.constants.setdefault("::".join(scope + [m.group("const")]), m.group("cexpr").strip())
            elif m.group("ns"):
                stack.append([n.strip() for n in m.group("ns").split("::")])
            elif m.group("cls"):
                stack.append([m.group("cls")])
            elif m.group("alias") or m.group("tdalias"):
                name = m.group("alias") or m.group("tdalias")
                target = re.sub(r"\s+", "", m.group("target") or m.group("tdtarget"))
                if not opaque:
                    self.aliases.setdefault("::".join(scope + [name]), (scope, target, path))
            elif m.group("close"):
                if stack:
                    stack.pop()
            elif m.group(0).endswith("{") and not m.group(0).startswith("enum"):
                # An anonymous namespace or a linkage block adds no name; any
                # other brace hides its contents.
                stack.append([] if re.match(r"namespace|extern", m.group(0)) else None)

    def resolve(self, qualified, depth=0):
        """(the enumeration's declared name, its header, the headers of the
        aliases on the way) for a name as the bindings write it, or None."""
        q = qualified.lstrip(":")
        if q in self.declared:
            return q, self.declared[q][0], []
        if q in self.aliases and depth < 8:
            scope, target, header = self.aliases[q]
            # The target is looked up from the alias's scope outwards.
            candidates = [target.lstrip(":")] if target.startswith("::") else [
                "::".join(scope[:i] + [target]) for i in range(len(scope), -1, -1)]
            for c in candidates:
                found = self.resolve(c, depth + 1)
                if found:
                    return found[0], found[1], found[2] + [header]
        return None

    def number(self, expr):
        """The value of a named number as a binding writes it (an
        enumerator or a class's static constant, `Class::NAME` with any
        qualification), as text; None when it is not found or not plain."""
        parts = [p for p in re.sub(r"\s+", "", expr).split("::") if p]
        if len(parts) < 2:
            return NAMED_NUMBERS.get(expr.strip())
        owner, name = "::".join(parts[:-1]), parts[-1]
        def owned(qualified):
            q = qualified.split("::")
            return "::".join(q[-len(parts) + 1:]) == owner or qualified.endswith("::" + owner)
        for qualified, (_, body) in sorted(self.declared.items()):
            scope = qualified.rsplit("::", 1)[0]
            if owned(scope) or owned(qualified):
                for n, v in self.values(body):
                    if n == name and re.fullmatch(r"-?\d+", v):
                        return v
        for qualified, cexpr in sorted(self.constants.items()):
            scope, _, n = qualified.rpartition("::")
            if n == name and owned(scope):
                known = {k.rpartition("::")[2]: self.evaluate(e, {}) for k, e in self.constants.items()
                         if k.rpartition("::")[0] == scope}
                value = self.evaluate(cexpr, known)
                return str(value) if value is not None else None
        return None

    def find(self, qualified):
        """[(name, value text)] of a C++ enumeration, or None."""
        found = self.resolve(qualified)
        return self.values(self.declared[found[0]][1]) if found else None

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

# Numbers of the C library the bindings put in tables, as Lua prints them.
NAMED_NUMBERS = {"FLT_MAX": "3.4028234663853e+38", "static_cast<lua_Number>(FLT_MAX)": "3.4028234663853e+38"}


class Manual:
    """What the sources in manual/ register: functions installed into class
    tables, the classes registered by hand with their functions, and the
    numbers they put into module and class tables."""

    # The ways a binding source puts a number into a table: tolua_constant
    # (into the module open there) with a name or from an array of
    # {name, value} pairs; a pair array's numbers set into the class table
    # fetched from the registry; a number set as a global.
    NUMBERS = re.compile(
        r'\b(?P<array>\w+)\s*\[\s*\]\s*=\s*\{(?P<pairs>(?:\s*\{\s*"\w+"\s*,\s*[\w:]+\s*\}\s*,?)+)\s*\}\s*;|'
        r'for\s*\([^:;()]*:\s*(?P<constloop>\w+)\s*\)\s*tolua_constant\(|'
        r'for\s*\([^:;()]*:\s*(?P<setloop>\w+)\s*\)\s*\{\s*lua_pushstring\(\s*L\s*,\s*\w+\.name\s*\)\s*;\s*'
        r'lua_pushnumber|'
        r'tolua_constant\(\s*L\s*,\s*"(?P<cname>\w+)"\s*,\s*(?P<cexpr>[^;]+?)\s*\)\s*;|'
        r'lua_pushstring\(\s*L\s*,\s*"(?P<gname>\w+)"\s*\)\s*;\s*lua_pushnumber\(\s*L\s*,\s*(?P<gexpr>[^;]+?)\s*\)'
        r'\s*;\s*lua_rawset\(\s*L\s*,\s*LUA_GLOBALSINDEX\s*\)|'
        r'lua_pushstring\(\s*L\s*,\s*"(?P<fetch>[\w.]+)"\s*\)\s*;\s*lua_rawget\(\s*L\s*,\s*LUA_REGISTRYINDEX|'
        r'tolua_cclass\(\s*L\s*,\s*"(?P<cls>\w+)"|\bbeginClass\(\s*L\s*,\s*"(?P<bcls>\w+)"|'
        r'tolua_beginmodule\(\s*L\s*,\s*(?P<open>"\w+"|nullptr|NULL)\s*\)|(?P<close>tolua_endmodule\(\s*L\s*\))')

    def read_numbers(self, path, text):
        """Adds the numbers `text` puts into tables to self.numbers: (table
        as Lua names it, the next class the source registers there, or
        None), key, value expression, file."""
        arrays, stack, fetched, waiting = {}, [], None, []
        for m in self.NUMBERS.finditer(text):
            module = ".".join(n for n in stack if n)
            if m.group("array"):
                arrays[m.group("array")] = re.findall(r'\{\s*"(\w+)"\s*,\s*([\w:]+)\s*\}', m.group("pairs"))
            elif m.group("constloop") or m.group("cname"):
                pairs = arrays.get(m.group("constloop"), []) if m.group("constloop") else [
                    (m.group("cname"), m.group("cexpr"))]
                for name, expr in pairs:
                    entry = [module, None, name, expr, path]
                    self.numbers.append(entry)
                    waiting.append(entry)
            elif m.group("setloop") and fetched:
                for name, expr in arrays.get(m.group("setloop"), []):
                    self.numbers.append([fetched, fetched, name, expr, path])
            elif m.group("gname"):
                self.numbers.append(["", None, m.group("gname"), m.group("gexpr"), path])
            elif m.group("fetch"):
                fetched = m.group("fetch")
            elif m.group("cls") or m.group("bcls"):
                # Numbers put in a module just before a class's registration
                # are that class's: they are listed with it.
                cls = (module + "." if module else "") + (m.group("cls") or m.group("bcls"))
                for entry in waiting:
                    if entry[0] == module:
                        entry[1] = cls
                waiting = [e for e in waiting if e[0] != module]
                if m.group("bcls"):
                    stack.append(m.group("bcls"))  # the helper opens the class's table too
            elif m.group("open"):
                stack.append(m.group("open").strip('"') if m.group("open").startswith('"') else None)
            elif m.group("close") and stack:
                stack.pop()

    INSTALL = re.compile(r'installFunctions\(\s*L\s*,\s*("[^"]*"|[\w:]+)\s*,\s*\{(.*?)\}\s*\)\s*;', re.S)
    ENTRY = re.compile(r'\{\s*"(\w+)"\s*,\s*&?([\w:]+)[^}]*\}')
    CCLASS = re.compile(r'tolua_cclass\(\s*L\s*,\s*("[^"]*"|[\w:.]+)\s*,\s*("[^"]*"|[\w:.]+)\s*,\s*("[^"]*"|[\w:.]+)')
    OPEN = re.compile(r'tolua_beginmodule\(\s*L\s*,\s*("\w+"|nullptr)\s*\)')
    # A function whose result the binding counts as the script's retain.
    ADOPT = re.compile(r'adoptResultOf\(\s*L\s*,\s*"([\w.]+)"\s*,\s*"(\w+)"\s*\)\s*;')

    @staticmethod
    def module_at(text):
        """The Lua module open at the end of `text` (None: the globals)."""
        opened = [o.strip('"') for o in Manual.OPEN.findall(text)]
        opened = [o for o in opened if o in MODULES or o == "nullptr"]
        return opened[-1] if opened and opened[-1] != "nullptr" else None
    TOKENS = re.compile(r'lua_pushstring\(\s*L\s*,\s*("[^"]*"|[\w:]+)\s*\)\s*;\s*lua_rawget\(\s*L\s*,\s*LUA_REGISTRYINDEX|'
                        r'luaL_getmetatable\(\s*L\s*,\s*("[^"]*"|[\w:]+)\s*\)|'
                        r'lua_pushstring\(\s*L\s*,\s*"(\w+)"\s*\)\s*;\s*lua_pushcclosure\(\s*L\s*,\s*([\w:]+)|'
                        r'(?<!\w)(?!checkedSelf\()\w+\(\s*L\s*,\s*"(\w+\.\w+)"\s*,\s*"(\w+)"\s*,\s*&?[\w:]+\s*[,)]|'
                        r'for\s*\([^:;()]*:\s*(\w+)\s*\)\s*tolua_function\(\s*L\s*,\s*\w+\.name|'
                        r'tolua_beginmodule\(\s*L\s*,\s*("[^"]*"|[\w:.]+|nullptr|NULL)\s*\)|tolua_endmodule\(\s*L\s*\)|'
                        r'tolua_function\(\s*L\s*,\s*"(\w+)"\s*,\s*&?([\w:<>,& ]+?)\s*\)\s*;|'
                        r'tolua_variable\(\s*L\s*,\s*"(\w+)"\s*,\s*&?[\w:]+\s*,\s*&?([\w:]+)\s*\)\s*;|'
                        r'\bbeginClass\(\s*L\s*,')
    # A global table of functions built by hand: a new table, its functions
    # set as its fields, and the table set as a global.
    GLOBAL_TABLE = re.compile(r'lua_newtable\(\s*L\s*\)\s*;((?:\s*lua_pushcfunction\(\s*L\s*,\s*[\w:]+\s*\)\s*;\s*'
                              r'lua_setfield\(\s*L\s*,\s*-2\s*,\s*"\w+"\s*\)\s*;)+)\s*lua_setglobal\(\s*L\s*,\s*"(\w+)"')
    # Helpers that replace a function of the class they are given with a
    # wrapper of their own: the helper, and the function it replaces.
    WRAPPERS = {"wrapSetUserObject": "setUserObject"}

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
        self.numbers = []  # [table, class listed with, key, value expression, file]
        self.adopted = set()  # (lua class, function) whose result is the script's own
        self.adopted_shown = set()
        self.variables = {}  # lua class -> {variable: whether a script may assign it}
        # Tables of functions that are no class, by their Lua path ("" the
        # global table): {name: C function}. tolua's own table comes from
        # the library, which the sources do not show; bindings replace some
        # of its functions with checked ones.
        self.tables = {"tolua": {name: "" for name in TOLUA_FUNCTIONS}}
        self.files = sorted(glob.glob(os.path.join(root, MANUAL, "*.cpp")) +
                            glob.glob(os.path.join(root, "engine", "bindings", "script_libs", "**", "*.cpp"),
                                      recursive=True))
        for path in self.files:
            text = read(path)
            self.read_numbers(os.path.basename(path), text)
            self.adopted.update(self.ADOPT.findall(text))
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
                    # A name the source computes is no table this reads ("?").
                    stack.append((lit(m.group(8)) or "?") if m.group(8) not in ("nullptr", "NULL") else None)
                elif word.startswith("beginClass"):
                    stack.append("?")  # a helper that opens a class of its own
                elif word.startswith("tolua_endmodule"):
                    if stack:
                        stack.pop()
                elif m.group(11):
                    owner = short[stack[-1]] if stack and stack[-1] in short else fetched
                    if owner:
                        self.variables.setdefault(owner, {})[m.group(11)] = m.group(12) not in ("nullptr", "NULL", "0")
                elif stack and stack[-1] in short:
                    self.installed.setdefault(short[stack[-1]], {})[m.group(9)] = m.group(10)
                elif not stack and fetched:
                    self.installed.setdefault(fetched, {})[m.group(9)] = m.group(10)
                elif stack and "?" not in stack:
                    # A module's own table (or the global one, for nullptr);
                    # the render step keeps those that are no class.
                    path = ".".join(n for n in stack if n)
                    self.tables.setdefault(path, {})[m.group(9)] = m.group(10)
            for m in self.GLOBAL_TABLE.finditer(text):
                for fn, name in re.findall(r'lua_pushcfunction\(\s*L\s*,\s*([\w:]+)\s*\)\s*;\s*'
                                           r'lua_setfield\(\s*L\s*,\s*-2\s*,\s*"(\w+)"', m.group(1)):
                    self.tables.setdefault(m.group(2), {})[name] = fn
            for helper, fname in self.WRAPPERS.items():
                for cls in re.findall(r'\b%s\(\s*L\s*,\s*"([\w.]+)"\s*\)\s*;' % helper, text):
                    self.installed.setdefault(cls, {})[fname] = helper


# ---- the forms of the hand-written functions, and what handlers receive

FORMS = os.path.join(MANUAL, "lua_forms.txt")
FORM_KINDS = ("new", "s", "m", "f")


def form_counts(form):
    """(fewest, most) arguments a form written "(a, b?, c...)" takes; most
    is None for a form that ends in "kind...". None when it does not parse."""
    m = re.fullmatch(r"\((.*)\)", form.strip())
    if not m:
        return None
    words = [w.strip() for w in m.group(1).split(",")] if m.group(1).strip() else []
    fewest, most, optional = 0, 0, False
    for i, w in enumerate(words):
        if not re.fullmatch(r"[\w.:\[\]]+(\?|\.\.\.)?", w):
            return None
        if w.endswith("..."):
            if i != len(words) - 1:
                return None
            return fewest, None
        most += 1
        if w.endswith("?"):
            optional = True
        elif optional:
            return None
        else:
            fewest += 1
    return fewest, most


# The lines of the forms file that give one text for a name: the word they
# start with, the Forms dictionary they fill, the name's pattern, and the
# line's shape for the error.
TEXT_LINES = {
    "note": ("notes", r"[\w.]+:\w+", "class:function | what its result means"),
    "variable": ("variables", r"[\w.]+\.\w+", "class.variable | what it holds"),
}


class Forms:
    """The forms, in the order tried, and results of the hand-written
    functions, and what the engine passes to each handler kind, as
    manual/lua_forms.txt lists them."""

    def __init__(self, root):
        self.path = os.path.join(root, FORMS)
        self.functions = {}  # "class:function" -> (kind, [form], result, handler text)
        self.handlers = {}  # kind name -> (arguments, what a result means)
        self.function_handlers = {}  # "class:function" of a table's function -> (arguments, result)
        self.notes = {}  # "class:function" of a table's function -> what its result means
        self.variables = {}  # "class.variable" of a hand-written binding -> what it holds
        self.used = set()
        self.errors = []
        if not os.path.exists(self.path):
            self.errors.append("%s is missing" % FORMS)
            return
        for number, line in enumerate(read(self.path).splitlines(), 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            where = "%s:%d" % (FORMS, number)
            cells = [c.strip() for c in line.split(" | ")]
            word = cells[0].split(" ", 1)[0]
            if word in TEXT_LINES:
                into, pattern, shape = TEXT_LINES[word]
                name = cells[0][len(word):].strip()
                if len(cells) != 2 or not cells[1] or not re.fullmatch(pattern, name):
                    self.errors.append("%s: a %s line is: %s %s" % (where, word, word, shape))
                elif name in getattr(self, into):
                    self.errors.append("%s: %s %s listed twice" % (where, word, name))
                else:
                    getattr(self, into)[name] = cells[1]
                continue
            if cells[0].startswith("handler "):
                name = cells[0][len("handler "):].strip()
                into = self.function_handlers if ":" in name else self.handlers
                if len(cells) != 3 or not all(cells):
                    self.errors.append("%s: a handler line is: handler KIND | arguments | result" % where)
                elif name in into:
                    self.errors.append("%s: handler %s listed twice" % (where, name))
                else:
                    into[name] = (cells[1], cells[2])
                continue
            if len(cells) not in (4, 5) or not re.fullmatch(r"[\w.]+:\w+", cells[0]) or not all(cells):
                self.errors.append("%s: a function line is: class:function | kind | forms | result [| handler]" % where)
                continue
            forms = [f.strip() for f in cells[2].split(" or ")]
            if cells[1] not in FORM_KINDS:
                self.errors.append("%s: kind %r is none of %s" % (where, cells[1], ", ".join(FORM_KINDS)))
            elif any(form_counts(f) is None for f in forms):
                self.errors.append("%s: forms %r do not read as (kind, kind?, kind...)" % (where, cells[2]))
            elif cells[0] in self.functions:
                self.errors.append("%s: %s listed twice" % (where, cells[0]))
            else:
                self.functions[cells[0]] = (cells[1], forms, cells[3], cells[4] if len(cells) == 5 else "")

    def row(self, cls, name):
        """The reference's row of a hand-written function; a function the
        file lacks is an error that check() reports."""
        key = "%s:%s" % (cls, name)
        entry = self.functions.get(key)
        if entry is None:
            self.errors.append("%s: hand-written %s has no forms; add its line" % (FORMS, key))
            return [name, "-", HAND_WRITTEN, "-"]
        self.used.add(key)
        kind, forms, result, handler = entry
        for form in forms:
            for k in re.findall(r"handler:(\w+)", form):
                if k not in self.handlers:
                    self.errors.append("%s: %s takes handler kind %s, which has no handler line" % (FORMS, key, k))
        text = " or ".join(handler_form_text(f) for f in forms)
        if handler:
            result += "; its handler gets " + handler
        return [name, kind, text, self.linked(result)]

    def linked(self, text):
        """`text` with the handler kinds it names linked to what they get."""
        return re.sub(r"\b[A-Z][A-Z0-9_]+\b", lambda m: "[%s](handlers.md#%s)" % (m.group(0), kind_anchor(m.group(0)))
                      if m.group(0) in self.handlers else m.group(0), text)

    def listed(self, cls):
        """The functions the file lists for `cls`, for a class whose
        functions a helper registers from a list the sources do not show."""
        return sorted(k.split(":", 1)[1] for k in self.functions if k.split(":", 1)[0] == cls)

    def handler_note(self, cls, name, result):
        """The result of a table's function that takes a handler, with what
        that handler gets."""
        key = "%s:%s" % (cls, name)
        entry = self.function_handlers.get(key)
        if entry is None:
            self.errors.append("%s: %s takes a handler; add a handler line saying what it gets" % (FORMS, key))
            return result
        self.used.add("handler " + key)
        args, answer = entry
        note = "its handler gets " + args
        if answer != "ignored":
            note += "; its result: " + answer
        return "%s; %s" % (result, self.linked(note))

    def noted(self, cls, name, result):
        """The result of a table's function with its note, when it has one."""
        key = "%s:%s" % (cls, name)
        if key not in self.notes:
            return result
        self.used.add("note " + key)
        return "%s; %s" % (result, self.linked(self.notes[key]))

    def variable(self, cls, name, writable):
        """The reference's line of a variable a hand-written binding gives a
        class; one the file lacks is an error that check() reports."""
        key = "%s.%s" % (cls, name)
        text = self.variables.get(key)
        if text is None:
            self.errors.append("%s: variable %s has no line; add one saying what it holds" % (FORMS, key))
            return "Variable `%s`." % name
        self.used.add("variable " + key)
        return "Variable `%s`%s: %s." % (name, "" if writable else " (read only)", self.linked(text))

    def check_kinds(self, kinds):
        """Every handler kind has a line, and every line is a kind."""
        for name, _ in kinds:
            if name not in self.handlers:
                self.errors.append("%s: handler kind %s has no handler line" % (FORMS, name))
        for name in sorted(set(self.handlers) - {n for n, _ in kinds}):
            self.errors.append("%s: handler %s is no handler kind" % (FORMS, name))

    def check(self):
        for key in sorted(set(self.functions) - self.used):
            self.errors.append("%s: %s is registered by no hand-written binding" % (FORMS, key))
        for key in sorted(set(self.function_handlers) - {u[len("handler "):] for u in self.used}):
            self.errors.append("%s: %s takes no handler in the binding tables" % (FORMS, key))
        for key in sorted(set(self.notes) - {u[len("note "):] for u in self.used}):
            self.errors.append("%s: note %s names no function of the binding tables" % (FORMS, key))
        for key in sorted(set(self.variables) - {u[len("variable "):] for u in self.used}):
            self.errors.append("%s: variable %s is given by no hand-written binding" % (FORMS, key))
        if self.errors:
            raise bindgen.TableError("\n".join(self.errors))


def kind_anchor(name):
    """The anchor of a handler kind's heading: Markdown keeps the underscores."""
    return name.lower()


def handler_form_text(form):
    form = re.sub(r"handler:(\w+)", lambda m: "[handler:%s](handlers.md#%s)" % (m.group(1), kind_anchor(m.group(1))),
                  form)
    return form.replace("handlerkind", "[handler kind](handlers.md)")


def handlers_file(enums, forms):
    kinds = enums.find(HANDLER_ENUM) or []
    forms.check_kinds(kinds)
    lines = ["# What handlers receive", "",
             "Written by `%s` from `%s`; do not edit. The engine calls a handler with the arguments of its "
             "kind's row; a handler whose kind no row names (`handler` in a form) gets what its function's "
             "row says. A result is true when it is `true` or a number other than 0." % (
                 COMMAND, FORMS.replace(os.sep, "/")), ""]
    for name, value in kinds:
        args, result = forms.handlers.get(name, ("", ""))
        lines += ["## %s" % name, "", "Number %s. Arguments: %s. A returned value: %s." % (
            value, args, result), ""]
    return "\n".join(lines)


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
# The rows of the functions that hand the script an object it owns.
OWNED = "**the script's own**: `release()` it once when done; nothing else frees it"
# The tables do not give the forms of a hand-written body.
HAND_WRITTEN = "hand-written"
KIND_WORD = {"member": "m", "static": "s", "constructor": "new"}


def number_lines(entries, enums, title):
    """The numbers `entries` (Manual.numbers) with their values, under
    `title`; a number whose value the headers do not give is an error."""
    if not entries:
        return []
    out = ["", title, "", "| Number | Value |", "| --- | --- |"]
    for table, _, key, expr, where in entries:
        value = enums.number(expr)
        if value is None:
            raise bindgen.TableError("%s: the value of %s (%s) is not in the engine's headers" % (where, key, expr))
        out.append("| `%s` | %s |" % ((table + "." if table else "") + key, value))
    return out


def class_numbers(name, manual, enums):
    """The numbers listed with class `name`: those its table carries, then
    those of its module that go with it."""
    own = [n for n in manual.numbers if n[0] == name]
    near = [n for n in manual.numbers if n[1] == name and n[0] != name]
    return (number_lines(own, enums, "Numbers its table carries:") +
            number_lines(near, enums, "Numbers `%s` carries for it:" % (near[0][0] if near else "")))


def class_section(cls_lua, base, cpp, rows, note, extra, numbers=()):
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
    return out + list(numbers)


def sorted_rows(rows):
    """Constructors first, then by name."""
    return [tuple(r) for r in sorted(rows, key=lambda r: (r[1] != "new", r[0].lower(), r[0]))]


def module_file(module, tables, manual, enums_seen, hand, enums):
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
    plain = function_tables(manual, tables, lambda p: p.split(".")[0] == module and "." in p)
    if plain:
        lines += ["", "Tables of functions: " + ", ".join("[%s](#%s)" % (n, anchor(n)) for n in plain) + "."]
    lines += number_lines([n for n in manual.numbers if n[0] == module and n[1] not in names], enums,
                          "Numbers the module's table carries:")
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
                    row = hand.row(name, fn.lua_name)
                else:
                    forms = signatures.forms_of(fn)
                    ftext = " or ".join(form_text(f, enums_seen) for f in forms) if forms else "(never applies)"
                    if fn.options.get("field"):
                        ftext = "() reads, (value) assigns"
                    row = [fn.lua_name, kind, ftext, "a new object" if fn.kind == "constructor" else result_text(fn)]
                    if any(k.lstrip("?") == "handler" for f in forms for k in f) and fn.lua_name not in seen:
                        row[3] = hand.handler_note(name, fn.lua_name, row[3])
                    if fn.lua_name not in seen:
                        row[3] = hand.noted(name, fn.lua_name, row[3])
                if fn.lua_name in seen:
                    prev = seen[fn.lua_name]
                    prev[2] += " or " + row[2]
                    continue
                seen[fn.lua_name] = row
                rows.append(row)
            installed = manual.installed.get(name, {})
            for fname in sorted(installed):
                if fname in seen:
                    seen[fname][:] = hand.row(name, fname)
                else:
                    rows.append(hand.row(name, fname))
            base, cpp = cls.base, cls.cpp
        else:
            base, cpp = manual.classes[name][0], None
            helped = hand.listed(name) if name in manual.helpers else []
            if name in manual.helpers and not helped:
                extra.append(HELPER_NOTE)
            for fname in sorted(set(manual.installed.get(name, {})) | set(helped)):
                rows.append(hand.row(name, fname))
        for var, writable in sorted(manual.variables.get(name, {}).items()):
            extra.append(hand.variable(name, var, writable))
        for row in rows:
            if (name, row[0]) in manual.adopted:
                row[3] += "; " + OWNED
                manual.adopted_shown.add((name, row[0]))
        lines += class_section(name, base, cpp, sorted_rows(rows), KIND_NOTES.get(name), extra,
                               class_numbers(name, manual, enums))
    for path in plain:
        lines += table_section(path, manual, hand)
    return "\n".join(lines) + "\n"


def function_tables(manual, tables, wanted):
    """The tables of functions that are no class, of the paths `wanted`
    takes, in order."""
    classes = set(manual.classes) | {c.lua for mod in tables.modules.values() for c in mod.classes.values()}
    return sorted(p for p in manual.tables if p and p not in classes and wanted(p))


def table_section(path, manual, hand):
    """A table of plain functions, each called through the table."""
    out = ["", "## %s" % path, "",
           "A table of functions, not a class: an `f` row is called with a dot (`%s.f()`), an `s` row with a "
           "colon (`%s:f()`)." % (path, path),
           "", "| Function | | Forms, in the order tried | Result |", "| --- | --- | --- | --- |"]
    for row in sorted_rows([hand.row(path, f) for f in manual.tables[path]]):
        out.append("| `%s` | %s | %s | %s |" % tuple([row[0]] + [md_escape(c) for c in row[1:]]))
    return out


def globals_file(root, manual, hand, enums, tables):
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
        for name, fn in sorted(manual.tables.get("", {}).items()):
            if re.search(r'tolua_function\(\s*L\s*,\s*"%s"' % name, text):
                globs.setdefault(name, rel)
    lines = ["# The shell's globals", "",
             "Written by `%s`; do not edit. Functions every script can call without a module, "
             "and the classes registered outside one." % COMMAND, "",
             "`print` writes nothing; `release_print` writes its line, after \"[LUA-print] \", "
             "to the log. Both join their arguments with tabs, as Lua's own `print` does.", "",
             "| Function | Registered in |", "| --- | --- |"]
    for name in sorted(globs, key=str.lower):
        lines.append("| `%s` | `%s` |" % (name, globs[name]))
    lines += number_lines([n for n in manual.numbers if n[0] == ""], enums, "Numbers set as globals:")
    loose = sorted(c for c in manual.classes if c.split(".")[0] not in MODULES or "." not in c)
    for name in loose:
        base, where = manual.classes[name]
        fns = set(manual.installed.get(name, {})) | set(hand.listed(name) if name in manual.helpers else [])
        lines += ["", "## %s" % name, "",
                  ("Base: `%s`." % base if base else "No Lua base.") + " Registered in `%s`." % where]
        if name in manual.helpers and not fns:
            lines += ["", HELPER_NOTE]
        elif fns:
            lines += ["", "| Function | | Forms, in the order tried | Result |", "| --- | --- | --- | --- |"]
            for row in sorted_rows([hand.row(name, f) for f in fns]):
                lines.append("| `%s` | %s | %s | %s |" % tuple([row[0]] + [md_escape(c) for c in row[1:]]))
        lines += class_numbers(name, manual, enums)
    for path in function_tables(manual, tables, lambda p: p.split(".")[0] not in MODULES):
        lines += table_section(path, manual, hand)
    return "\n".join(lines) + "\n"


def gl_file(root, hand):
    lines = ["# The `gl` table", "",
             "Written by `%s` from `%s`; do not edit. A function marked \"shared\" calls the GL ES 2.0 "
             "function named in its row with its own arguments, each tested and converted from that "
             "function's parameter types; the others are hand-written "
             "(`%s/lua_cairn_gl_manual.cpp`)." % (COMMAND, GL_LIST, MANUAL.replace(os.sep, "/")), "",
             "| Function | Calls | Forms | Result |", "| --- | --- | --- | --- |"]
    for line in read(os.path.join(root, GL_LIST)).splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if len(words) > 1 and words[1] == "manual":
            _, _, forms, result = hand.row("gl", words[0])
            lines.append("| `gl.%s` | hand-written | %s | %s |" % (words[0], md_escape(forms), md_escape(result)))
        else:
            field = words[0].lstrip("_")
            lines.append("| `gl.%s` | shared: `gl%s` | its parameters | its result |" % (
                words[0], field[0].upper() + field[1:]))
    return "\n".join(lines) + "\n"


def numbers_file(enums, enums_seen, users):
    lines = ["# Numbers scripts pass", "",
             "Written by `%s` from the engine's headers; do not edit. Scripts pass these as plain "
             "numbers: no Lua table names them (the few numbers module and class tables do carry, such as "
             "`cc.PhysicsWorld.DEBUGDRAW_ALL`, are listed with their class). The test `docs.lua_numbers` "
             "compiles every name below with the engine and compares its value with the compiler's." % COMMAND]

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
                     "and of `ScriptHandlerMgr:registerScriptHandler`; what each kind's handler receives "
                     "is in [handlers.md](handlers.md)." % HANDLER_ENUM)
    for qualified, where in CALLBACK_ENUMS:
        lines += section(qualified, qualified, "Arrives as " + where + ".")
    for qualified in sorted(enums_seen):
        if qualified in dict(CALLBACK_ENUMS):
            continue
        lines += section(qualified, qualified,
                         "Taken by " + ", ".join("`%s`" % u for u in sorted(users.get(qualified, ()))) + ".")
    return "\n".join(lines) + "\n"



def numbers_sections(text):
    """[(enumeration, [(name, value text)] or None)] of a numbers.md text,
    in its order: a section's title, or the first qualified name its
    paragraph gives, is the enumeration."""
    out = []
    for part in re.split(r"^## ", text, flags=re.M)[1:]:
        title, _, rest = part.partition("\n")
        qualified = title.strip()
        if "::" not in qualified:
            m = re.search(r"`((?:\w+::)+\w+)`", rest)
            qualified = m.group(1) if m else qualified
        rows = re.findall(r"^\| `(\w+)` \| (.*?) \|$", rest, flags=re.M)
        out.append((qualified, rows if "| Name | Value |" in rest else None))
    return out


def numbers_program(enums, text):
    """A C++ program, built with the engine, that compares each value of the
    numbers.md `text` with the compiler's and fails naming every one that
    differs or has no declaration: the values numbers.md gives are read from
    the headers' text, and only the compiler knows them for certain. The
    tests build it as reference_numbers (`--numbers-program FILE` writes it)
    and run it as docs.lua_numbers."""
    headers, listed, missing = [], [], []
    for qualified, rows in numbers_sections(text):
        found = enums.resolve(qualified)
        if rows is None or found is None:
            missing.append(qualified)
            continue
        for h in [found[1]] + found[2]:
            rel = os.path.relpath(h, os.path.join(enums.root, "engine")).split(os.sep)
            include = "/".join(rel[1:])
            if include not in headers:
                headers.append(include)
        for name, value in rows:
            listed.append('    {"%s", "%s", static_cast<long long>(%s::%s), "%s"},'
                          % (qualified, name, qualified, name, value.replace("\\", "\\\\").replace('"', '\\"')))
    lines = ["// Written by `%s --numbers-program`; do not edit." % COMMAND]
    lines += ['#include "%s"' % h for h in sorted(headers)]
    lines += ["", "#include <cstdio>", "#include <iterator>", "#include <string>", "#include <vector>", "",
              "namespace {", "struct Listed {", "    const char* enumeration;", "    const char* name;",
              "    long long value;", "    const char* listed;", "};", "",
              "const Listed kListed[] = {"] + listed + ["};", "",
              "const std::vector<const char*> kUndeclared = {"] + ['    "%s",' % q for q in missing] + ["};",
              "}  // namespace", "",
              "int main() {", "    int wrong = 0;", "    for (const char* e : kUndeclared) {",
              '        std::printf("%s: docs/lua/numbers.md lists no values for it\\n", e);',
              "        ++wrong;", "    }", "    for (const Listed& l : kListed) {",
              "        if (std::to_string(l.value) == l.listed) continue;",
              '        std::printf("%s::%s: docs/lua/numbers.md says %s, the engine %lld\\n", l.enumeration, l.name, '
              "l.listed, l.value);",
              "        ++wrong;", "    }",
              '    std::printf("%zu values compared, %d wrong or missing\\n", std::size(kListed), wrong);',
              "    return wrong == 0 ? 0 : 1;", "}"]
    return "\n".join(lines) + "\n"

README = """# The Lua interface

Written by `{command}`; do not edit. Regenerate after a change to the binding
tables, the hand-written bindings or the engine's enumerations.

- [cc.md](cc.md), [ccui.md](ccui.md), [ccs.md](ccs.md), [sp.md](sp.md), [ccexp.md](ccexp.md): the modules' classes.
- [gl.md](gl.md): the `gl` table.
- [globals.md](globals.md): the shell's globals (`print`, `release_print`, the device and store functions, the matrix helpers), the classes outside a module, and the `tolua` and `LuaObjcBridge` tables.
- [numbers.md](numbers.md): handler kinds, the kinds handlers receive, and every enumeration a bound function takes.
- [handlers.md](handlers.md): what the engine passes to each kind of handler, and what its result means.

Each class lists its functions: `m` a member (`obj:f()`), `s` a static
(`cc.Class:f()`), `new` the constructor (`cc.Class.new()` or
`cc.Class:new()`); a table of functions that is no class (`cc.utils`,
`tolua`) marks with `f` those called with a dot. A line "Variable `v`" is a
field read as `obj.v` and assigned as `obj.v = value` unless it is read
only. A function's forms are tried in the order written and
the first whose arguments all convert is called; a kind followed by `?` may
be left out, but only from the end: the arguments after it go too, and nil
in its place is an argument that must convert (`createEdgeBox(size, nil, 4)`
is refused). A kind followed by `...` repeats any number of times. When no form
takes the call the script gets an error naming the function and the count
it wanted. The forms of the hand-written functions come from
`{forms}`.

Argument and result kinds:

{kinds}

A getter without arguments whose result is a record (`vec2` … `affine`)
also takes a table, fills it and answers it.

Who releases what: an object a function answers is the engine's, or the
frame's to let go of (made by `create` and the like), so a script keeps it
past the frame with `retain()` and gives back each `retain()` with one
`release()`. A row that says **the script's own** hands the script an
object together with a reference: `release()` it once when done, or it is
never freed. Any other `release()` (more than the script retained) is an
error, as it would free what the engine still uses.
"""


# The kinds table of README.md: (the kinds of a row, what the script passes
# or gets). "cc.X" in a kind stands for any class name. Record tables are
# read key by key; a key that is missing (or, where a row says so, holds no
# number) keeps its default.
KINDS = [
    (("int", "uint", "ushort", "ubyte", "char", "short", "ssize", "long", "float", "double", "number"),
     "a number (`ubyte`, `char`, `short` keep its low bits); `int[0..65536]` must lie in that range; a result "
     "`number` is any of them"),
    (("bool",), "a boolean"),
    (("string", "cstr"), "a string (a number converts)"),
    (("vec2", "vec3", "vec4"), "`{x=, y=}`, with `z`, with `z`, `w`"),
    (("size", "rect"), "`{width=, height=}`, `{x=, y=, width=, height=}`"),
    (("color3b", "color4b"), "`{r=, g=, b=}` 0 to 255, with `a`"),
    (("color4f",), "`{r=, g=, b=, a=}` 0 to 1"),
    (("blendfunc",), "`{src=, dst=}` (GL numbers)"),
    (("mat4",), "an array of 16 numbers, column by column"),
    (("quaternion",), "`{x=, y=, z=, w=}`"),
    (("affine",), "`{a=, b=, c=, d=, tx=, ty=}`"),
    (("texparams",), "`{minFilter=, magFilter=, wrapS=, wrapT=}`, GL numbers, each 0 when missing"),
    (("fontdef",), "a table: `fontName` (a string; \"\"), `fontSize` (a whole number; 32), `fontAlignmentH` and "
     "`fontAlignmentV` ([TextHAlignment](numbers.md#cairntexthalignment) and "
     "[TextVAlignment](numbers.md#cairntextvalignment) numbers; 0), `fontFillColor` (a `color3b`; white), "
     "`fontDimensions` (a `size`; 0 x 0), `shadowEnabled` (false; true sets `shadowOffset` 5 x 5, "
     "`shadowBlur` 1, `shadowOpacity` 1, and once it is given those three keys are read too), `strokeEnabled` "
     "(false; true reads `strokeColor`, a `color3b`, blue, and `strokeSize`, 1). As a result, a table with "
     "every one of those keys"),
    (("ttfconfig",), "a table: `fontFilePath` (a string; \"\"), `fontSize` (a whole number; 0), `glyphs` (the "
     "glyphs made in advance: 0 none, 1 the NeHe set, 2 ASCII, 3 `customGlyphs`; 1), `customGlyphs` (a "
     "string; \"\"), `distanceFieldEnabled` (a boolean; false), `outlineSize` (a whole number; "
     "0); a key that holds no number keeps its default. As a result, a table with every one of those keys"),
    (("physicsmaterial",), "`{density=, restitution=, friction=}`, each 0 when missing; as a result, the same "
     "table"),
    (("navmeshagentparam",), "a table: `radius` (0.6), `height` (2), `maxAcceleration` (8), `maxSpeed` (3.5), "
     "`collisionQueryRange` (radius x 12), `pathOptimizationRange` (radius x 30), `separationWeight` (2), "
     "`updateFlags` (27), `obstacleAvoidanceType` (3), `queryFilterType` (0); the last three keep the low "
     "byte; a key that holds no number keeps its default"),
    (("value", "valuevector", "valuemap"), "any Lua value, an array, a table of string keys"),
    (("valuemapintkey",), "a table whose keys are numbers, or strings that read as whole numbers; as a "
     "result, a table keyed by the numbers written as strings"),
    (("strings", "ints", "floats", "strmap"), "an array of strings, of numbers, a table of strings by string"),
    (("points",), "an array of `{x=, y=}`"),
    (("enum(...)",), "a number: [numbers.md](numbers.md) gives the names (a form shows the enumeration's name, "
     "linked there)"),
    (("handler", "handler:KIND"), "a Lua function, kept until its receiver dies or another replaces it; "
     "[handlers.md](handlers.md) gives what a `handler:KIND` is called with, the function's row what a plain "
     "`handler` is"),
    (("handlerkind",), "a [handler kind](handlers.md)'s number"),
    (("func",), "any value, nil too: it counts as an argument but is not read, and the engine gets no "
     "function, so nothing is ever called back"),
    (("storage",), "nothing a script has: the engine wants storage for points here, so nil raises the "
     "invalid-arguments error and any other value leaves the form untaken"),
    (("cc.X",), "an object of that class or a subclass, or nil"),
    (("vector:cc.X",), "an array of such objects"),
    (("ref:cc.X",), "such an object; nil is refused"),
    (("ptr:cc.X",), "nil only: no script value is a pointer to an engine value, so the engine gets none"),
    (("plain:cc.X",), "a result: an object the engine owns (a singleton, or a part of another object), not "
     "counted by references; keep it no longer than its owner"),
    (("CCArray", "CCString"), "the old array and string objects, [CCArray](globals.md#ccarray) (made with "
     "`CCArray:create()` and filled with objects) and [CCString](globals.md#ccstring)"),
    (("contactdata",), "a result: `{points=, normal=, POINT_MAX=}`, the contact's points (an array of "
     "`{x=, y=}`, at most `POINT_MAX`), its normal `{x=, y=}` and that limit; nil for no contact"),
    (("vertexattrib",), "a result: `{size=, type=, vertexAttrib=, attribSizeBytes=}`, numbers"),
    (("offmeshlink",), "a result: `{startPosition=, endPosition=}`, each `{x=, y=, z=}`"),
]


def kinds_table():
    lines = ["| Kind | What the script passes |", "| --- | --- |"]
    for kinds, what in KINDS:
        lines.append("| %s | %s |" % (" ".join("`%s`" % k for k in kinds), md_escape(what)))
    return "\n".join(lines)


# Words a result may begin with that are no kind.
RESULT_WORDS = {"a", "an", "the", "its", "nothing", "nil", "one", "two", "three", "four"}
OBJECT_NAME = r"[A-Za-z]\w*(?:\.\w+)+(?:::\w+)*"


def kind_explained(kind, classes):
    """Whether the kinds table (or the class list) explains `kind`."""
    kind = re.sub(r"\[[^\]]*\]$", "", kind)  # a range: int[0..65536]
    for kinds, _ in KINDS:
        for k in kinds:
            if k == kind:
                return True
            if "cc.X" in k and re.fullmatch(re.escape(k).replace(r"cc\.X", OBJECT_NAME), kind):
                return True
            if k == "handler:KIND" and re.fullmatch(r"handler:[A-Z][A-Z0-9_]*!?", kind):
                return True
    return kind in classes


def kinds_used(text):
    """[(kind, where)] of the rows of a reference file: each kind of a form,
    and the kind a result begins with. A link to numbers.md is an
    enumeration, one to handlers.md a handler or a handler kind."""
    out = []
    for line in text.splitlines():
        m = re.match(r"^\| `([\w.]+)` \| [^|]* \| (.*?) \| (.*) \|$", line)
        if not m:
            continue
        # Marked without parentheses until the forms are split.
        forms = re.sub(r"\[([^\]]+)\]\(numbers\.md[^)]*\)", "enum<...>", m.group(2))
        forms = re.sub(r"\[handler kind\]\(handlers\.md[^)]*\)", "handlerkind", forms)
        forms = re.sub(r"\[([^\]]+)\]\(handlers\.md[^)]*\)", r"\1", forms)
        for inner in re.findall(r"\(([^()]*)\)", forms):
            if inner == "never applies":
                continue
            for word in inner.split(","):
                word = word.strip()
                word = word[:-3] if word.endswith("...") else word.rstrip("?")
                if word:
                    out.append((word.replace("enum<...>", "enum(...)"), m.group(1)))
        result = re.match(r"^([\w.\[\]-]+(?:::?[\w.]+)*)(?=$|[,;: (])", m.group(3))
        if result and result.group(1) not in RESULT_WORDS:
            out.append((result.group(1), m.group(1)))
    return out


def check_kinds(files):
    """Every kind a row of `files` uses has a row in the kinds table."""
    classes = set()
    for text in files.values():
        classes.update(re.findall(r"^## (\S+)$", text, flags=re.M))
    missing = {}
    for name, text in sorted(files.items()):
        for kind, fn in kinds_used(text):
            if not kind_explained(kind, classes):
                missing.setdefault(kind, "%s (%s)" % (name, fn))
    if missing:
        raise bindgen.TableError("kinds used without a row in the kinds table (reference.py's KINDS): " +
                                 ", ".join("%s in %s" % (k, w) for k, w in sorted(missing.items())))


def render(root):
    files = sorted(glob.glob(os.path.join(root, TABLES, "*.tbl")) + glob.glob(os.path.join(root, TABLES, "*.module")))
    tables = bindgen.parse(files)
    manual = Manual(root)
    enums = Enums(root)
    enums_seen = set()
    forms = Forms(root)
    out = {"README.md": README.format(command=COMMAND, forms=FORMS.replace(os.sep, "/"), kinds=kinds_table())}
    for module in MODULES:
        out[module + ".md"] = module_file(module, tables, manual, enums_seen, forms, enums)
    out["handlers.md"] = handlers_file(enums, forms)
    users = {}
    for mod in tables.modules.values():
        for cls in mod.classes.values():
            for fn in cls.functions:
                for t in fn.tries:
                    for p in t.params:
                        m = re.fullmatch(r"enum\((.+)\)", p.kind)
                        if m:
                            users.setdefault(m.group(1), set()).add("%s:%s" % (cls.lua, fn.lua_name))
    out["globals.md"] = globals_file(root, manual, forms, enums, tables)
    out["gl.md"] = gl_file(root, forms)
    forms.check()
    out["numbers.md"] = numbers_file(enums, enums_seen, users)
    unshown = sorted(manual.adopted - manual.adopted_shown)
    if unshown:
        raise bindgen.TableError("results made the script's own of functions the reference lists nowhere: " +
                                 ", ".join("%s:%s" % pair for pair in unshown))
    check_kinds(out)
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare with the files in docs/lua/ instead of writing")
    ap.add_argument("--root", default=ROOT)
    ap.add_argument("--numbers-program", metavar="FILE",
                    help="write the C++ program that checks numbers.md's values against the engine's, and nothing else")
    a = ap.parse_args(argv)
    if a.numbers_program:
        # What the reader sees is checked, not what a run would write now
        # (the reference's own check compares those two).
        text = read(os.path.join(a.root, OUT, "numbers.md"))
        bindgen.write_if_changed(a.numbers_program, numbers_program(Enums(a.root), text))
        return 0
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
