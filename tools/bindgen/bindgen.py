#!/usr/bin/env python3
"""Emits the Lua class bindings from the declarative tables.

    bindgen.py --tables DIR --source ROOT[:ROOT...] --out OUT_DIR

Reads every *.module and *.tbl file of DIR (format: README.md there) and
writes one C++ file per bound class plus one opener file per module into
OUT_DIR. A class whose header is missing under ENGINE_DIR is an error naming
its table line. Within a class, each Lua function is compiled against the
engine declaration it names, and a static assertion per entry (and per try
of an overload set) makes an entry that matches no engine call (a misspelled
method, other parameters) a build error naming its table file, line and
text. Entries knowingly waiting for
engine code are listed in DIR/unbound.txt with a reason; they are not
registered, and one that starts to match an engine call is a build error too,
so the list shrinks as the engine grows. Files are rewritten only when their
text changes.
"""
import argparse
import os
import re
import shlex
import sys

# Argument kinds: C++ local type, conversion (or None for "no conversion,
# accepted" / False for "never converts"), the expression handed to the
# method, and an expression of the handed type for the compile-time test.
SCALARS = {
    "int": ("int", "luaval_to_int32", "{v}", "std::declval<int>()"),
    "uint": ("unsigned int", "luaval_to_uint32", "{v}", "std::declval<unsigned int>()"),
    "ushort": ("unsigned short", "luaval_to_ushort", "{v}", "std::declval<unsigned short>()"),
    "ubyte": ("uint16_t", "luaval_to_uint16", "static_cast<uint8_t>({v})", "std::declval<uint8_t>()"),
    "char": ("int", "luaval_to_int32", "static_cast<char>({v})", "std::declval<char>()"),
    "short": ("int", "luaval_to_int32", "static_cast<int16_t>({v})", "std::declval<int16_t>()"),
    "ssize": ("ssize_t", "luaval_to_ssize", "{v}", "std::declval<ssize_t>()"),
    "long": ("long", "luaval_to_long", "{v}", "std::declval<long>()"),
    "float": ("double", "luaval_to_number", "static_cast<float>({v})", "std::declval<float>()"),
    "double": ("double", "luaval_to_number", "{v}", "std::declval<double>()"),
    "bool": ("bool", "luaval_to_boolean", "{v}", "std::declval<bool>()"),
    "string": ("std::string", "luaval_to_std_string", "{v}", "std::declval<std::string&>()"),
    "cstr": ("std::string", "luaval_to_std_string", "{v}.c_str()", "std::declval<const char*>()"),
}
RECORDS = {
    "vec2": ("cairn::Vec2", "vec2"),
    "vec3": ("cairn::Vec3", "vec3"),
    "vec4": ("cairn::Vec4", "vec4"),
    "size": ("cairn::Size", "size"),
    "rect": ("cairn::Rect", "rect"),
    "color3b": ("cairn::Color3B", "color3b"),
    "color4b": ("cairn::Color4B", "color4b"),
    "color4f": ("cairn::Color4F", "color4f"),
    "blendfunc": ("cairn::BlendFunc", "blendfunc"),
    "mat4": ("cairn::Mat4", "mat4"),
    "quaternion": ("cairn::Quaternion", "quaternion"),
    "affine": ("cairn::AffineTransform", "affinetransform"),
    "fontdef": ("cairn::FontDefinition", "fontdefinition"),
    "ttfconfig": ("cairn::TTFConfig", "ttfconfig"),
    "texparams": ("cairn::Texture2D::TexParams", "texparams"),
    "physicsmaterial": ("cairn::PhysicsMaterial", "physics_material"),
    "navmeshagentparam": ("cairn::NavMeshAgentParam", "navmeshagentparam"),
    "value": ("cairn::Value", "ccvalue"),
    "valuevector": ("cairn::ValueVector", "ccvaluevector"),
    "valuemap": ("cairn::ValueMap", "ccvaluemap"),
    "valuemapintkey": ("cairn::ValueMapIntKey", "ccvaluemapintkey"),
    "strings": ("std::vector<std::string>", "std_vector_string"),
    "ints": ("std::vector<int>", "std_vector_int"),
    "floats": ("std::vector<float>", "std_vector_float"),
    "strmap": ("std::map<std::string, std::string>", "std_map_string_string"),
}
NUMERIC_KINDS = ("int", "uint", "ushort", "ubyte", "char", "short", "ssize", "long", "float", "double")
# Result kinds pushed by a conversion function taking the value.
RESULT_PUSH = {
    "vec2": "vec2_to_luaval", "vec3": "vec3_to_luaval", "vec4": "vec4_to_luaval",
    "size": "size_to_luaval", "rect": "rect_to_luaval",
    "color3b": "color3b_to_luaval", "color4b": "color4b_to_luaval", "color4f": "color4f_to_luaval",
    "blendfunc": "blendfunc_to_luaval", "mat4": "mat4_to_luaval", "quaternion": "quaternion_to_luaval",
    "affine": "affinetransform_to_luaval", "ttfconfig": "ttfconfig_to_luaval",
    "fontdef": "fontdefinition_to_luaval",
    "value": "ccvalue_to_luaval", "valuevector": "ccvaluevector_to_luaval",
    "valuemap": "ccvaluemap_to_luaval", "valuemapintkey": "ccvaluemapintkey_to_luaval",
    "strings": "ccvector_std_string_to_luaval", "floats": "std_vector_float_to_luaval",
    "physicsmaterial": "physics_material_to_luaval", "contactdata": "physics_contactdata_to_luaval",
    "vertexattrib": "mesh_vertex_attrib_to_luaval", "offmeshlink": "offmeshlinkdata_to_luaval",
}
# Record results whose conversion can fill a table it is given, with the
# conversion's record kind. A member without parameters that answers one of
# these takes a table as an optional argument: the record is written into it
# and it is the result, so a script that reads a record every frame makes no
# garbage. Such getters are registered as closures holding the record's key
# strings, which the conversion reads instead of hashing them each call.
FILL_RESULTS = {
    "vec2": "Vec2", "vec3": "Vec3", "vec4": "Vec4", "quaternion": "Quaternion", "size": "Size", "rect": "Rect",
    "color3b": "Color3B", "color4b": "Color4B", "color4f": "Color4F", "blendfunc": "BlendFunc",
    "affine": "AffineTransform",
}
# Result kinds without a conversion: the engine call is made, its result is
# dropped and the receiver is what the script gets back.
UNCONVERTED_RESULTS = ("none", "renderfile")

# Wrong-number texts (LuaBindingFamily.h, CountText) an entry can choose
# with count=; the default is the family's form for the entry's kind. The
# "function of" forms print the class key, "functionof" and
# "functionofbare" the Lua function name instead of the message name.
COUNT_TEXTS = {
    "member": "Member", "plain": "Plain", "static": "Static", "overload": "StaticOverload", "bare": "Bare",
    "leading": "Leading", "functionof": "FunctionOf", "functionofbare": "FunctionOfBare",
    "namedof": "NamedFunctionOf", "namedofwide": "NamedFunctionOfWide", "namedin": "NamedFunctionIn",
}
COUNT_WITH_CLASS = ("FunctionOf", "FunctionOfBare", "NamedFunctionOf", "NamedFunctionOfWide", "NamedFunctionIn")
HANDLER_HEADER = "scripting/lua-bindings/manual/LuaHandlerArgs.h"
# The registry's handler kinds, the names `handler:<KIND>` takes.
HANDLER_KINDS_HEADER = "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

CONVERSION_HEADER = "scripting/lua-bindings/manual/LuaBasicConversions.h"
# Beside the tables: the entries knowingly waiting for engine code.
UNBOUND_FILE = "unbound.txt"


class TableError(Exception):
    pass


def split_top(text, sep):
    """Splits at `sep` outside parentheses, brackets, braces and quotes."""
    parts, depth, cur, quote = [], 0, [], None
    for ch in text:
        if quote:
            cur.append(ch)
            if ch == quote:
                quote = None
            continue
        if ch in "\"'":
            quote = ch
        elif ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
    parts.append("".join(cur))
    return [p.strip() for p in parts]


OPTION_NAMES = ("N", "msg", "wrapper", "cobj", "body", "call", "field", "fail", "fast", "count")


def split_options(line):
    """(line without its options, option text): options are the trailing
    name=value words, the first found outside brackets."""
    depth = 0
    for i, ch in enumerate(line):
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif depth == 0 and ch == " ":
            m = re.match(r" +(%s)=" % "|".join(OPTION_NAMES), line[i:])
            if m:
                return line[:i], line[i:].strip()
    return line, ""


class Param:
    def __init__(self, text, where):
        self.fixed = None  # a C++ expression passed without a Lua argument
        self.default = None  # None: required; "": engine's own default
        self.handler = None  # who keeps a handler argument's id
        self.strict = False  # a handler argument that must be a function
        if text.startswith("="):
            self.fixed = text[1:].strip()
            if not self.fixed:
                raise TableError(f"{where}: empty fixed argument")
            self.kind = "fixed"
            return
        if "=" in text:
            text, self.default = (s.strip() for s in text.split("=", 1))
        # Marks: "cc.X?" takes nil (and destroyed objects) as null;
        # "int[lo..hi]" bounds the number the script passes.
        self.nullable = False
        self.range = None
        m = re.fullmatch(r"(.+?)\[\s*([-+]?[\d.]+(?:e[-+]?\d+)?)\s*\.\.\s*([-+]?[\d.]+(?:e[-+]?\d+)?)\s*\]", text)
        if m:
            text = m.group(1).strip()
            low, high = float(m.group(2)), float(m.group(3))
            if low > high:
                raise TableError(f"{where}: empty range [{m.group(2)}..{m.group(3)}]")
            self.range = (m.group(2), m.group(3))
        if text.endswith("?"):
            text = text[:-1].strip()
            self.nullable = True
        # "handler[:keeper][!]": a Lua function kept as a handler id.
        m = re.fullmatch(r"handler(?::(\w+))?(!)?", text)
        if m:
            self.handler = m.group(1) or "engine"
            self.strict = bool(m.group(2))
            text = "handler"
            if self.default is not None:
                raise TableError(f"{where}: a handler argument has no default")
        self.kind = text
        if not text:
            raise TableError(f"{where}: empty parameter")
        if self.range and text not in NUMERIC_KINDS:
            raise TableError(f"{where}: a range bounds a number, not {text!r}")
        if self.nullable and not re.fullmatch(r"[A-Za-z]\w*\.[\w.:]+", text):
            raise TableError(f"{where}: only an object argument is nullable, not {text!r}")

    @property
    def lua(self):
        return self.fixed is None


class Try:
    def __init__(self, text, method, where):
        m = re.fullmatch(r"([A-Za-z_]\w*)?\s*\((.*)\)", text.strip(), re.S)
        if not m:
            raise TableError(f"{where}: expected [method](params), got {text!r}")
        self.method = m.group(1) or method
        self.text = " ".join(text.split())
        inner = m.group(2).strip()
        self.params = [Param(p, where) for p in split_top(inner, ",")] if inner else []
        luas = [p for p in self.params if p.lua]
        seen_optional = False
        for p in luas:
            if p.default is not None:
                seen_optional = True
            elif seen_optional:
                raise TableError(f"{where}: required parameter after an optional one")
        self.required = sum(1 for p in luas if p.default is None)
        self.total = len(luas)

    def counts(self):
        return range(self.required, self.total + 1)


class Function:
    def __init__(self, cls, line, where):
        self.cls = cls
        self.where = where
        self.text = line  # as written, continuations joined: build errors quote it
        line, opts = split_options(line)
        head, arrow, tail = line.partition("->")
        tail_tokens = tail.split() if arrow else []
        if len(tail_tokens) > 1:
            raise TableError(f"{where}: one result kind after '->'")
        self.result = tail_tokens[0] if tail_tokens else "self"
        tail_tokens = shlex.split(opts) if opts else []
        self.options = {}
        for tok in tail_tokens:
            if "=" not in tok:
                raise TableError(f"{where}: option without '=': {tok!r}")
            k, v = tok.split("=", 1)
            self.options[k] = v
        known = set(OPTION_NAMES)
        for k in self.options:
            if k not in known:
                raise TableError(f"{where}: unknown option {k!r}")
        head = head.strip()
        kind, _, rest = head.partition(" ")
        if kind not in ("m", "s", "new"):
            raise TableError(f"{where}: a function line starts with m, s or new")
        self.kind = {"m": "member", "s": "static", "new": "constructor"}[kind]
        rest = rest.strip()
        if self.kind == "constructor":
            self.lua_name, self.method = "new", cls.key
            tries_text = rest or "()"
        else:
            m = re.match(r"([A-Za-z_]\w*)(?:=([A-Za-z_]\w*))?\s*(.*)$", rest, re.S)
            if not m:
                raise TableError(f"{where}: expected a Lua name")
            self.lua_name = m.group(1)
            self.method = m.group(2) or m.group(1)
            tries_text = m.group(3).strip() or "()"
        self.body = self.options.get("body")
        self.tries = [] if self.body else [Try(t, self.method, where) for t in split_top(tries_text, "|")]
        if self.kind == "constructor" and any(t.method != cls.key for t in self.tries):
            raise TableError(f"{where}: a constructor try names no method")
        self.overloaded = len(self.tries) > 1
        if self.overloaded and "N" not in self.options:
            raise TableError(f"{where}: an overload set needs its expected count N=")
        if self.overloaded and any(t.required != t.total for t in self.tries):
            # Defaults in an overload set: one try per count, as in a single form.
            pass
        self.expected = int(self.options["N"]) if "N" in self.options else (
            self.tries[0].required if self.tries else 0)
        self.cobj = self.options.get("cobj")
        if self.cobj not in (None, "before", "after", "converted", "counted"):
            raise TableError(f"{where}: cobj= is before, after, converted or counted")
        if self.cobj and self.kind != "member":
            raise TableError(f"{where}: only members test their receiver")
        if "call" in self.options and "field" in self.options:
            raise TableError(f"{where}: call= and field= exclude each other")
        # fail=nothing: a failed conversion gives no results instead of the
        # invalid-arguments error (the value classes answer so).
        self.fail = self.options.get("fail")
        if self.fail not in (None, "nothing"):
            raise TableError(f"{where}: fail= is nothing")
        if self.fail and (self.overloaded or self.kind == "constructor" or self.body):
            raise TableError(f"{where}: fail= needs a member or static of one try")
        self.count = self.options.get("count")
        if self.count is not None and self.count not in COUNT_TEXTS:
            raise TableError(f"{where}: count= is one of {', '.join(COUNT_TEXTS)}")
        handlers = [p for tr in self.tries for p in tr.params if p.handler]
        if handlers and (self.overloaded or self.kind == "constructor"):
            raise TableError(f"{where}: a handler argument needs a member or static of one try")
        if any(p.handler != "engine" for p in handlers) and self.kind != "member":
            raise TableError(f"{where}: only a member keeps a handler with its receiver")
        p = cls.prefix
        if self.kind == "constructor":
            self.wrapper = self.options.get("wrapper", f"{p}{cls.key}_constructor")
            self.message = f"{cls.lua}:{cls.key}"
        else:
            self.wrapper = self.options.get("wrapper", f"{p}{cls.key}_{self.method}")
            self.message = f"{cls.lua}:{self.options.get('msg', self.method)}"
        if self.body:
            self.wrapper = self.body


class Class:
    def __init__(self, lua, base, module, where):
        self.lua = lua
        self.base = base
        self.module = module
        self.key = lua.split(".", 1)[1] if "." in lua else lua
        self.cpp = None
        self.header = None
        self.typeid = None
        self.plain = False
        self.functions = []
        self.variables = []  # (name, record kind, where)
        self.where = where
        self.prefix = module.wrapper_prefix
        self.present = True
        self.header_where = where


class Module:
    def __init__(self, name, key=None):
        self.name = name
        # Several modules may fill one Lua table ("module ccexp audio"): the
        # key keeps their files and openers apart.
        self.key = key or name
        self.opener = None
        self.wrapper_prefix = "lua_cairn_"
        self.register_prefix = "lua_register_cairn_"
        self.order = []
        self.classes = {}
        self.file = None


class Tables:
    def __init__(self):
        self.modules = {}
        self.types = {}  # Lua name -> (C++ name, header or None)
        self.externs = []
        self.includes = []

    def module(self, name):
        words = name.split()
        key = "_".join(words)
        if key not in self.modules:
            self.modules[key] = Module(words[0] if words else name, key)
        return self.modules[key]


def parse(paths):
    t = Tables()
    # Module files first: a class takes its module's prefixes when it is
    # read, and a table may sort before its module file.
    for path in sorted(paths, key=lambda p: not p.endswith(".module")):
        module = None
        cls = None
        pending = ""
        first = None  # line of the first part of a continued entry
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for no, raw in enumerate(lines, 1):
            line = raw.split(" #", 1)[0] if not raw.lstrip().startswith("#") else ""
            line = line.rstrip()
            if first is None:
                first = no
            if line.endswith("\\"):
                pending += line[:-1].strip() + " "
                continue
            line = (pending + line.strip()).strip()
            pending = ""
            where = f"{os.path.basename(path)}:{first}"
            first = None
            if not line:
                continue
            word, _, rest = line.partition(" ")
            rest = rest.strip()
            if word == "module":
                module = t.module(rest)
                cls = None
            elif word in ("opener", "wrapper_prefix", "register_prefix"):
                if not module:
                    raise TableError(f"{where}: {word} outside a module")
                setattr(module, word, rest)
            elif word == "order":
                if not module:
                    raise TableError(f"{where}: order outside a module")
                module.order.extend(rest.split())
            elif word == "type":
                parts = rest.split()
                if len(parts) not in (2, 3):
                    raise TableError(f"{where}: type <lua name> <C++ name> [header]")
                t.types[parts[0]] = (parts[1], parts[2] if len(parts) == 3 else None)
            elif word == "extern":
                t.externs.append(rest)
            elif word == "include":
                t.includes.append(rest)
            elif word == "class":
                if not module:
                    raise TableError(f"{where}: class outside a module")
                m = re.fullmatch(r"(\S+)(?:\s*:\s*(\S+))?", rest)
                if not m:
                    raise TableError(f"{where}: class <lua name> [: <base lua name>]")
                cls = Class(m.group(1), m.group(2) or "", module, where)
                if cls.lua in module.classes:
                    raise TableError(f"{where}: {cls.lua} bound twice")
                module.classes[cls.lua] = cls
            elif word in ("cpp", "header", "typeid", "key", "plain"):
                if not cls:
                    raise TableError(f"{where}: {word} outside a class")
                if word == "plain":
                    cls.plain = True
                else:
                    setattr(cls, word, rest)
                    if word == "header":
                        cls.header_where = where
            elif word in ("m", "s", "new"):
                if not cls:
                    raise TableError(f"{where}: function outside a class")
                cls.functions.append(Function(cls, line, where))
            elif word == "var":
                if not cls:
                    raise TableError(f"{where}: var outside a class")
                parts = rest.split()
                if len(parts) != 2 or not re.fullmatch(r"[A-Za-z_]\w*", parts[0]):
                    raise TableError(f"{where}: var <field> <record kind>")
                if parts[1] not in RECORDS or parts[1] not in RESULT_PUSH:
                    raise TableError(f"{where}: a var is a record that converts both ways, not {parts[1]!r}")
                cls.variables.append((parts[0], parts[1], where))
            else:
                raise TableError(f"{where}: unknown directive {word!r}")
    for mod in t.modules.values():
        for c in mod.classes.values():
            if not c.cpp:
                raise TableError(f"{c.where}: {c.lua} has no cpp line")
            if c.typeid and c.typeid != mangled(c.cpp):
                raise TableError(f"{c.where}: {c.cpp} has the type-id name {mangled(c.cpp)}, not {c.typeid}")
            t.types.setdefault(c.lua, (c.cpp, c.header))
    return t


def mangled(cpp):
    """The type-id name the compiler gives a class named by a plain nested
    name ("cairn::Node" is "N5cairn4NodeE")."""
    parts = cpp.split("::")
    if len(parts) == 1:
        return f"{len(cpp)}{cpp}"
    return "N" + "".join(f"{len(p)}{p}" for p in parts) + "E"


def find_in_roots(roots, rel):
    """The path of `rel` under the first of the include roots that has it."""
    for root in roots:
        path = os.path.join(root, rel)
        if os.path.exists(path):
            return path
    return None


def known_functions(roots):
    """Names of the conversion functions that exist, from their header."""
    path = find_in_roots(roots, CONVERSION_HEADER)
    if path is None:
        return set()
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return set()
    return set(re.findall(r"\b(luaval_to_\w+|\w+_to_luaval)\b", text))


def handler_kinds(roots):
    """The enumerators of the registry's HandlerType, or None when the
    header is not found (then any name is left to the compiler)."""
    path = find_in_roots(roots, HANDLER_KINDS_HEADER)
    if path is None:
        return None
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"enum class HandlerType[^{]*\{(.*?)\};", text, re.S)
    if not m:
        return None
    body = re.sub(r"//[^\n]*", "", m.group(1))
    return {e.split("=")[0].strip() for e in body.split(",") if e.strip()}


def cstring(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def parse_unbound(path, tables):
    """Entries knowingly waiting for engine code: "cc.Class:luaName  reason"
    per line. Each must name an entry of the tables, once."""
    waiting = {}
    if not os.path.exists(path):
        return waiting
    entries = {f"{c.lua}:{fn.lua_name}" for mod in tables.modules.values() for c in mod.classes.values()
               for fn in c.functions}
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for no, raw in enumerate(lines, 1):
        where = f"{os.path.basename(path)}:{no}"
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        key, _, reason = line.partition(" ")
        if not re.fullmatch(r"[\w.]+:\w+", key):
            raise TableError(f"{where}: expected <lua class>:<lua name> <reason>, got {key!r}")
        if not reason.strip():
            raise TableError(f"{where}: {key} gives no reason")
        if key not in entries:
            raise TableError(f"{where}: {key} names no table entry")
        if key in waiting:
            raise TableError(f"{where}: {key} is listed twice (first at {waiting[key][0]})")
        waiting[key] = (where, reason.strip())
    return waiting


class Emitter:
    def __init__(self, tables, source, waiting=None):
        self.t = tables
        # The engine's include roots, one per tier, searched in order.
        self.roots = source.split(os.pathsep)
        self.known = known_functions(self.roots)
        self.handler_kinds = handler_kinds(self.roots)
        self.waiting = waiting or {}

    def cpp_type(self, lua):
        if lua in self.t.types:
            return self.t.types[lua][0]
        name = lua.split(".", 1)[1] if "." in lua else lua
        prefix = {"cc": "cairn::", "ccexp": "cairn::experimental::"}.get(lua.split(".")[0], "cairn::")
        return prefix + name

    @staticmethod
    def slot_ref(cls, lua):
        """The file's reference to the class slot of `lua`."""
        return f"{cls.module.key}_{cls.key}_slot_" + re.sub(r"\W", "_", lua)

    def header_exists(self, header):
        return bool(header) and find_in_roots(self.roots, header) is not None

    # -- parameters -------------------------------------------------------
    def param(self, p, i, slot, fn):
        """(declaration, conversion expression or None/False, pass, probe)."""
        v = f"arg{i}"
        k = p.kind
        if k == "fixed":
            return None, None, p.fixed, p.fixed
        if k in SCALARS:
            ctype, conv, pas, probe = SCALARS[k]
            init = "" if ctype.startswith("std::") else "{}"
            if conv == "luaval_to_number":
                # The same conversion, its common case inline.
                return (f"{ctype} {v}{init};", f"cairn::bindings::toNumber(L, {slot}, &{v})", pas.format(v=v), probe)
            return (f"{ctype} {v}{init};", f"{conv}(L, {slot}, &{v}, \"{fn.message}\")",
                    pas.format(v=v), probe)
        m = re.fullmatch(r"enum\((.+)\)", k)
        if m:
            # Any number an int holds reaches the engine, named by an
            # enumerator or not: the engine decides what other values do.
            return (f"{m.group(1)} {v}{{}};", f"cairn::bindings::toEnum(L, {slot}, &{v})", v,
                    f"std::declval<{m.group(1)}>()")
        if k in RECORDS:
            ctype, conv = RECORDS[k]
            name = f"luaval_to_{conv}"
            if name not in self.known:
                return (None, False, None, None)
            return (f"{ctype} {v};", f"{name}(L, {slot}, &{v}, \"{fn.message}\")", v, f"std::declval<{ctype}&>()")
        if k == "func":
            return (None, None, "nullptr", "nullptr")
        if k == "points":
            # One Lua array of points for the engine's array and count.
            return (f"std::vector<cairn::Vec2> {v};", f"cairn::bindings::toPoints(L, {slot}, &{v})",
                    f"{v}.data(), static_cast<int>({v}.size())", "std::declval<const cairn::Vec2*>(), std::declval<int>()")
        if k == "handler":
            # Referenced only once every other argument has converted
            # (handler_lines): a call refused later would leave the
            # function referenced with nobody to release it.
            return (f"int {v} = 0;", None, v, "std::declval<int>()")
        if k in ("none", "storage"):
            return (None, "never", None, None)
        m = re.fullmatch(r"ref:(\S+)", k)
        if m:
            # Taken by reference: there is no null to pass, so nil is refused
            # before the conversions (refuses_nil).
            lua = m.group(1)
            ctype = self.cpp_type(lua)
            return (f"{ctype}* {v} = nullptr;",
                    f"cairn::bindings::toObject(L, {slot}, {self.slot_ref(fn.cls, lua)}, &{v}, false)", f"*{v}",
                    f"std::declval<const {ctype}&>()")
        m = re.fullmatch(r"ptr:(\S+)", k)
        if m:
            lua = m.group(1)
            ctype = self.cpp_type(lua)
            return (f"{ctype}* {v} = nullptr;",
                    f"luaval_to_object<{ctype}>(L, {slot}, \"{lua}\", &{v}, \"{fn.message}\")", v,
                    f"std::declval<{ctype}*>()")
        m = re.fullmatch(r"vector:(\S+)", k)
        if m:
            lua = m.group(1)
            ctype = self.cpp_type(lua)
            return (f"cairn::Vector<{ctype}*> {v};",
                    f"cairn::bindings::toObjectVector(L, {slot}, &{v}, \"{lua}\")", v,
                    f"std::declval<cairn::Vector<{ctype}*>&>()")
        if re.fullmatch(r"[A-Za-z]\w*\.[\w.:]+", k):
            return self.object_param(p, v, slot, fn)
        raise TableError(f"{fn.where}: unknown argument kind {k!r}")

    @staticmethod
    def refuses_nil(p):
        """An argument the engine reads or writes through: nil raises the
        invalid-arguments error even where other failures give no results."""
        return p.lua and (p.kind == "storage" or p.kind.startswith("ref:"))

    def object_param(self, p, v, slot, fn):
        """An object argument. nil, and the userdata of a destroyed object,
        pass null to every object parameter: the engine side is where null
        must be safe, so no entry marks it."""
        ctype = self.cpp_type(p.kind)
        return (f"{ctype}* {v} = nullptr;",
                f"cairn::bindings::toObject(L, {slot}, {self.slot_ref(fn.cls, p.kind)}, &{v}, true)", v,
                f"std::declval<{ctype}*>()")

    # -- results ----------------------------------------------------------
    @staticmethod
    def result_count(fn):
        """How many values the wrapper returns when the call is made."""
        r = fn.result
        if r == "nothing":
            return 0
        m = re.fullmatch(r"pushed:(\d+)", r)
        return int(m.group(1)) if m else 1

    def push(self, fn, expr, into=None):
        r = fn.result
        if self.fills(fn):
            # The keys are the closure's upvalues (registerRecordGetter). A
            # table filled is not pushed again: it is on top, the result.
            return [f"{RESULT_PUSH[r]}(L, {expr}, {into or 0}, true);"]
        if r == "nothing" or re.fullmatch(r"pushed(:\d+)?", r):
            return [f"{expr};"]
        if r == "self" or r in UNCONVERTED_RESULTS:
            return [f"static_cast<void>({expr});" if r != "self" else f"{expr};", "lua_settop(L, 1);"]
        if r == "number":
            return [f"cairn::bindings::pushNumber(L, {expr});"]
        if r == "bool":
            return [f"tolua_pushboolean(L, static_cast<bool>({expr}));"]
        if r == "string":
            return [f"cairn::bindings::pushString(L, {expr});"]
        if r == "cstr":
            return [f"cairn::bindings::pushCString(L, {expr});"]
        if r in RESULT_PUSH:
            if RESULT_PUSH[r] not in self.known:
                return None
            if r == "value":
                # A value with no Lua form is nil, not the last argument.
                return [f"cairn::bindings::pushValue(L, {expr});"]
            return [f"{RESULT_PUSH[r]}(L, {expr});"]
        m = re.fullmatch(r"plain:(\S+)", r)
        if m:
            return [f"cairn::bindings::pushPlainObject(L, \"{m.group(1)}\", {expr});"]
        m = re.fullmatch(r"vector:(\S+)", r)
        if m:
            return [f"cairn::bindings::pushObjectVector(L, {expr});"]
        if re.fullmatch(r"[A-Za-z]\w*\.[\w.:]+", r):
            return [f"cairn::bindings::pushObject(L, \"{r}\", {expr});"]
        raise TableError(f"{fn.where}: unknown result kind {r!r}")

    def fills(self, fn):
        """Whether `fn` takes a table to fill as its one optional argument: a
        member of one form without Lua parameters answering a record that
        converts into a given table."""
        return (fn.kind == "member" and not fn.body and len(fn.tries) == 1 and fn.tries[0].total == 0
                and fn.result in FILL_RESULTS and RESULT_PUSH[fn.result] in self.known)

    # -- one wrapper ------------------------------------------------------
    def call_expr(self, fn, tr, passes):
        args = ", ".join(passes)
        custom = fn.options.get("call")
        field = fn.options.get("field")
        if field:
            if tr.total == 0:
                return f"cobj->{field}"
            return f"cobj->{field} = {passes[0]}"
        if custom:
            e = custom
            for i in range(len(passes), 0, -1):
                e = e.replace(f"${i}", passes[i - 1])
            return e.replace("$0", "cobj")
        if fn.kind == "member":
            return f"cobj->{tr.method}({args})"
        if fn.kind == "static":
            return f"T::{tr.method}({args})"
        return f"new T({args})"

    def probe_expr(self, fn, tr, probes):
        args = ", ".join(probes)
        if fn.kind == "member":
            e = f"std::declval<T&>().{tr.method}({args})"
        elif fn.kind == "static":
            e = f"T::{tr.method}({args})"
        else:
            return f"new T({args})"
        # Object results must be pushable: a class that is only declared
        # where the wrapper is compiled matches no engine call.
        r = fn.result
        if r.startswith("plain:"):
            return f"cairn::bindings::plainResult({e})"
        if r.startswith("vector:"):
            return f"cairn::bindings::vectorResult({e})"
        if re.fullmatch(r"[A-Za-z]\w*\.[\w.:]+", r):
            return f"cairn::bindings::objectResult({e})"
        return e

    def expand(self, fn):
        """(try, count, index) per count each try accepts, in try order."""
        out = []
        for ti, tr in enumerate(fn.tries):
            for k in tr.counts():
                out.append((tr, k, f"{ti}_{k}"))
        return out

    def wrapper(self, cls, fn, out):
        """Writes the wrapper of `fn`; returns the C++ condition under which
        it is registered."""
        name = fn.wrapper
        if fn.body:
            return "true"
        cases = []
        conds = []
        traits = []
        fn.try_conds = [[] for _ in fn.tries]
        for tr, k, tag in self.expand(fn):
            lua_params = [p for p in tr.params if p.lua]
            decls, convs, passes, probes, ranges, nils = [], [], [], [], [], []
            handlers = []  # (param, its variable, its stack slot)
            never = False
            unconvertible = False
            slot = 2
            li = 0
            for i, p in enumerate(tr.params):
                if p.lua and li >= k:
                    # Left out by the caller: the table's default, or the
                    # engine's own when the table gives none.
                    if p.default:
                        passes.append(p.default)
                        probes.append(p.default)
                    continue
                d, c, pas, probe = self.param(p, i, slot, fn)
                if c == "never":
                    never, c, unconvertible = True, None, True
                elif c is False:
                    never = True
                if d:
                    decls.append(d)
                if c:
                    convs.append(c)
                if pas is not None:
                    passes.append(pas)
                    probes.append(probe)
                if self.refuses_nil(p):
                    nils.append(slot)
                if p.lua and p.handler:
                    handlers.append((p, f"arg{i}", slot))
                if p.lua and p.range:
                    low, high = p.range
                    ranges.append(f"if (!cairn::bindings::inRange(L, {slot}, {low}, {high})) "
                                  f"return cairn::bindings::outOfRange(L, \"{fn.message}\", {slot - 1}, {low}, {high});")
                if p.lua:
                    slot += 1
                    li += 1
            del lua_params
            trait = f"{name}_can{tag}"
            if unconvertible:
                cond = "unconvertible"
            elif never:
                cond = "false"
            elif "call" in fn.options or "field" in fn.options:
                cond = "true"
            else:
                traits.append(
                    f"template <class T, class = void>\nstruct {trait} : std::false_type {{}};\n"
                    f"template <class T>\nstruct {trait}<T, std::void_t<decltype({self.probe_expr(fn, tr, probes)})>>"
                    f" : std::true_type {{}};\n")
                cond = f"{trait}<T>::value"
            if fn.kind == "constructor":
                body = [f"T* cobj = {self.call_expr(fn, tr, passes)};"]
                if cls.plain:
                    body += [f"tolua_pushusertype(L, static_cast<void*>(cobj), \"{cls.lua}\");",
                             "tolua_register_gc(L, lua_gettop(L));"]
                else:
                    body += ["cobj->autorelease();",
                             f"toluafix_pushusertype_ccobject(L, static_cast<int>(cobj->_ID), &cobj->_luaID, "
                             f"static_cast<void*>(cobj), \"{cls.lua}\");"]
            else:
                body = self.push(fn, self.call_expr(fn, tr, passes))
                if body is None:
                    never, cond, body = True, "false", []
            takes, keeps = self.handler_lines(fn, handlers)
            if keeps and body:
                body = body[:1] + keeps + body[1:]
            fill_passes = passes
            cases.append((k, decls, convs, cond, ranges + takes + body, never, nils))
            conds.append(cond.replace("<T>", f"<{cls.cpp}>"))
            fn.try_conds[fn.tries.index(tr)].append(conds[-1])
        for tr_text in traits:
            out.append(tr_text)
        member = fn.kind == "member"
        # "counted" tests the receiver after the count, as "after" does, but
        # with the family's plain invalid-receiver text.
        kwo = "true" if fn.cobj in ("before", "after", "converted") else "false"
        wrong = self.wrong_count(cls, fn)
        results = 1 if fn.kind == "constructor" else self.result_count(fn)
        invalid = f"return cairn::bindings::invalidArguments(L, \"{name}\");"
        # What a failed conversion answers: the family's error, or no results.
        failed = f"return cairn::bindings::notConverted(\"{fn.message}\");" if fn.fail else invalid
        w = []

        def guarded(cond, body):
            # The call of a form, compiled only where the receiver's class
            # has it; elsewhere the form answers nothing.
            w.append(f"        if constexpr ({cond}) {{")
            for b in body:
                w.append(f"            {b}")
            w.append(f"            return {results};")
            w.append("        } else {")
            w.append("            return 0;")
            w.append("        }")

        def indented(text):
            return "\n".join("    " + line for line in text.split("\n"))

        w.append(f"// {fn.message}")
        w.append("template <class T>")
        w.append(f"int {name}_impl(lua_State* L) {{")
        self_line = f"    T* cobj = cairn::bindings::self<T>(L, {self.slot_ref(cls, cls.lua)}, \"{name}\", {kwo});"
        # A call that lets go of parts of its receiver (children, items,
        # pages) lets go of the receiver too when one of those parts held its
        # last reference: the receiver is held until the call returns, so
        # the rest of the call never runs on a freed object.
        if member and (fn.lua_name.startswith("remove") or fn.lua_name == "cleanup"):
            self_line += "\n    cairn::bindings::HeldReceiver<T> held(cobj);"
        after = member and fn.cobj in ("after", "converted", "counted") and not fn.overloaded and len(cases) == 1
        converted = after and fn.cobj == "converted"
        if member and not after:
            w.append(self_line)
            w.append("    (void)cobj;")
        w.append("    int argc = lua_gettop(L) - 1;")
        if fn.overloaded:
            # nil where the engine needs an object is the invalid-arguments
            # error once no try has taken the call.
            if any(c[6] for c in cases):
                w.append("    bool nilRefused = false;")
            for k, decls, convs, cond, body, never, nils in cases:
                w.append(f"    if (argc == {k}) {{")
                applies = not (never or cond == "unconvertible")
                for d in decls if applies else []:
                    w.append(f"        {d}")
                if not applies:
                    w.append("        // This form has an argument without a conversion: it never applies.")
                    for n in nils:
                        w.append(f"        if (lua_isnil(L, {n})) nilRefused = true;")
                else:
                    w.append("        do {")
                    for n in nils:
                        w.append(f"            if (lua_isnil(L, {n})) {{")
                        w.append("                nilRefused = true;")
                        w.append("                break;")
                        w.append("            }")
                    for c in convs:
                        w.append(f"            if (!{c}) break;")
                    w.append(f"            if constexpr ({cond}) {{")
                    for b in body:
                        w.append(f"                {b}")
                    w.append(f"                return {results};")
                    w.append("            }")
                    w.append("        } while (false);")
                w.append("    }")
            if any(c[6] for c in cases):
                w.append(f"    if (nilRefused) {invalid}")
            w.append(f"    {wrong}")
        else:
            for k, decls, convs, cond, body, never, nils in cases:
                w.append(f"    if (argc == {k}) {{")
                # "converted": the receiver is checked once the arguments
                # have converted, so a bad argument reports itself first.
                if after and not (converted and convs):
                    w.append(indented(self_line))
                    w.append("        (void)cobj;")
                for n in nils:
                    w.append(f"        if (lua_isnil(L, {n})) {invalid}")
                for d in decls:
                    w.append(f"        {d}")
                if never or cond == "unconvertible":
                    w.append("        // An argument without a conversion: the call cannot be made from Lua.")
                    w.append("        // The others are still converted, as every conversion runs.")
                    for c in convs:
                        w.append(f"        (void){c};")
                    w.append(f"        {failed}")
                else:
                    if convs:
                        w.append("        bool ok = true;")
                        for c in convs:
                            w.append(f"        ok &= {c};")
                        w.append(f"        if (!ok) {failed}")
                        if converted:
                            w.append(indented(self_line))
                            w.append("        (void)cobj;")
                    guarded(cond, body)
                w.append("    }")
            if self.fills(fn) and not (never or cond == "unconvertible"):
                # One table after the receiver: filled and answered. Any
                # other single argument keeps the wrong-number error.
                w.append("    if (argc == 1 && lua_type(L, 2) == LUA_TTABLE) {")
                if after:
                    w.append(indented(self_line))
                    w.append("        (void)cobj;")
                guarded(cond, self.push(fn, self.call_expr(fn, fn.tries[0], fill_passes), into=2))
                w.append("    }")
            w.append(f"    {wrong}")
        w.append("}")
        w.append(f"int {name}(lua_State* L) {{ return {name}_impl<{cls.cpp}>(L); }}")
        out.append("\n".join(w) + "\n")
        # A form with an argument of kind "none" keeps the function
        # registered: the Lua call reports its arguments as the family does.
        if "unconvertible" in conds or "true" in conds:
            return "true"
        live = [c for c in conds if c != "false"]
        return " || ".join(live) if live else "false"

    @staticmethod
    def wrong_count(cls, fn):
        """The wrong-number error of `fn`: the family's form for its kind,
        or the one its count= names."""
        if fn.count:
            form = COUNT_TEXTS[fn.count]
        elif fn.kind == "static":
            form = "StaticOverload" if fn.overloaded else "Static"
        else:
            form = "Member"
        name = fn.message
        if form in ("FunctionOf", "FunctionOfBare"):
            # The Lua name, even where another engine method serves it.
            name = fn.options.get("msg", fn.lua_name)
        tail = f", \"{cls.key}\"" if form in COUNT_WITH_CLASS else ""
        return (f"return cairn::bindings::wrongCount(L, cairn::bindings::CountText::{form}, \"{name}\", argc, "
                f"{fn.expected}{tail});")

    def handler_lines(self, fn, handlers):
        """(lines before the call, lines after it) of the handler arguments:
        every test first, then the references; after the call the ids go
        to their keepers. A handler the engine keeps is only referenced."""
        tests, takes, keeps = [], [], []
        for p, v, slot in handlers:
            if p.strict:
                tests.append(f"if (!lua_isfunction(L, {slot})) "
                             f"return cairn::bindings::notAFunction(L, \"{fn.message}\", {slot - 1});")
            takes.append(f"{v} = cairn::bindings::takeHandler(L, {slot});")
            if p.handler == "keep":
                keeps.append(f"cairn::bindings::keepHandler(cobj, {v});")
            elif p.handler != "engine":
                if self.handler_kinds is not None and p.handler not in self.handler_kinds:
                    raise TableError(f"{fn.where}: {p.handler} is no handler kind of the registry")
                keeps.append(f"cairn::bindings::holdHandler(cobj, {v}, cairn::ScriptHandlerMgr::HandlerType::{p.handler});")
        return tests + takes, keeps

    def variable(self, cls, var, out):
        """A public field as a Lua variable: read as a new value (a copy),
        written only from a value that converts; anything else leaves it."""
        field, kind, where = var
        ctype, conv = RECORDS[kind]
        if f"luaval_to_{conv}" not in self.known or RESULT_PUSH[kind] not in self.known:
            raise TableError(f"{where}: {kind} has no conversion both ways")
        base = f"{cls.prefix}{cls.key}"
        get, put = f"{base}_get{field}", f"{base}_set{field}"
        for fn in cls.functions:
            if fn.wrapper in (get, put):
                raise TableError(f"{where}: the accessors of {field} would have the name of {fn.where}'s wrapper")
        slot = self.slot_ref(cls, cls.lua)
        out.append(f"// {cls.lua}.{field}\n"
                   f"int {get}(lua_State* L) {{\n"
                   f"    auto* cobj = cairn::bindings::self<{cls.cpp}>(L, {slot}, \"{get}\");\n"
                   f"    {RESULT_PUSH[kind]}(L, cobj->{field});\n"
                   f"    return 1;\n"
                   f"}}\n"
                   f"int {put}(lua_State* L) {{\n"
                   f"    auto* cobj = cairn::bindings::self<{cls.cpp}>(L, {slot}, \"{put}\");\n"
                   f"    {ctype} value;\n"
                   f"    if (lua_gettop(L) == 2 && luaval_to_{conv}(L, 2, &value, \"{cls.lua}.{field}\")) "
                   f"cobj->{field} = value;\n"
                   f"    return 0;\n"
                   f"}}\n")
        return field, get, put

    # -- direct calls (fast=) -------------------------------------------------
    # An entry marked fast=<exact Lua classes> also gets a Lua function that
    # the JIT compiles, calling one C function per form through the FFI
    # (LuaBindingFamily.h, FastPath). Only forms the Lua side can decide
    # from the values' types take it: every Lua argument a number or a
    # boolean, no bound to check; the first form of a count decides, as in
    # the wrapper. The C function answers 0 for a receiver it refuses; the
    # Lua side then calls the wrapper, as for every other call.
    FAST_ARGS = {
        "float": ("double", "static_cast<float>({v})", "number"),
        "double": ("double", "{v}", "number"),
        "int": ("double", "luanumber_to_int32({v})", "number"),
        "ubyte": ("double", "static_cast<uint8_t>(luanumber_to_uint16({v}))", "number"),
        "bool": ("bool", "{v}", "boolean"),
    }
    FAST_RESULTS = ("self", "none", "nothing", "number", "bool")

    def fast_forms(self, fn):
        """(try, count, tag) per count the direct call takes, or raises."""
        if fn.kind != "member" or fn.body or fn.result not in self.FAST_RESULTS:
            raise TableError(f"{fn.where}: fast= needs a member of a table form answering "
                             f"{', '.join(self.FAST_RESULTS)}")
        forms, seen = [], set()
        for tr, k, tag in self.expand(fn):
            if k in seen:
                continue
            seen.add(k)
            luas = [p for p in tr.params if p.lua][:k]
            if all(p.kind in self.FAST_ARGS and not p.range for p in luas):
                forms.append((tr, k, tag))
        if not forms:
            raise TableError(f"{fn.where}: fast= but no form takes only numbers and booleans")
        return forms

    def fast_path(self, cls, fn, out):
        """Writes the C functions of `fn`'s direct call; returns its FastPath
        initializer."""
        receivers = fn.options["fast"].split(",")
        slot = self.slot_ref(cls, cls.lua)
        number = fn.result == "number"
        funcs, casts, branches = [], [], []
        for n, (tr, k, tag) in enumerate(self.fast_forms(fn), 1):
            cname = f"{fn.wrapper}_direct{k}"
            params, ctypes, passes, checks = ["[[maybe_unused]] const void* block"], ["void*"], [], []
            li = 0
            for i, p in enumerate(tr.params):
                if not p.lua:
                    passes.append(p.fixed)
                    continue
                if li >= k:
                    if p.default:
                        passes.append(p.default)
                    li += 1
                    continue
                ctype, conv, luatype = self.FAST_ARGS[p.kind]
                params.append(f"[[maybe_unused]] {ctype} a{li}")
                ctypes.append(ctype)
                passes.append(conv.format(v=f"a{li}"))
                checks.append(f'type(a{li}) == "{luatype}"')
                li += 1
            if number:
                params.append("[[maybe_unused]] double* out")
                ctypes.append("double*")
            if "call" in fn.options or "field" in fn.options:
                cond = "true"
            else:
                cond = f"{fn.wrapper}_can{tag}<{cls.cpp}>::value"
            call = self.call_expr(fn, tr, passes)
            if number:
                done = [f"*out = cairn::bindings::fastNumber({call});", "return 1;"]
            elif fn.result == "bool":
                done = [f"return static_cast<bool>({call}) ? 2 : 1;"]
            else:
                done = [f"static_cast<void>({call});", "return 1;"]
            w = [f"// {fn.message}, {k} argument(s), called through the FFI",
                 f"static int {cname}({', '.join(params)}) {{",
                 f"    if constexpr ({cond}) {{",
                 f"        auto* cobj = static_cast<{cls.cpp}*>(cairn::bindings::fastSelf(block, {slot}));",
                 "        if (!cobj) return 0;"]
            w += [f"        {d}" for d in done]
            w += ["    } else {", "        return 0;", "    }", "}"]
            out.append("\n".join(w) + "\n")
            funcs.append(cname)
            casts.append(f'local f{n} = ffi.cast("int (*)({", ".join(ctypes)})", p{n})')
            args = ", ".join(["self"] + [f"a{j}" for j in range(k)] + (["out"] if number else []))
            if number:
                ok = f"if f{n}({args}) ~= 0 then return out[0] end"
            elif fn.result == "bool":
                ok = f"local r = f{n}({args}) if r ~= 0 then return r == 2 end"
            elif fn.result == "nothing":
                ok = f"if f{n}({args}) ~= 0 then return end"
            else:
                ok = f"if f{n}({args}) ~= 0 then return self end"
            test = " and ".join([f"n == {k + 1}"] + checks)
            branches.append(f"    if {test} and receiver(self) then {ok} end")
        if len(funcs) > 4:
            raise TableError(f"{fn.where}: fast= takes at most four forms")
        most = max(k for _, k, _ in self.fast_forms(fn))
        # The metatables served (each class's own and its twin) are compared
        # one by one: a trace keeps them in registers, where a set would be
        # a hash lookup per call. rawequal, since == between two tables runs
        # their __eq. A slot the class leaves empty holds a table no value
        # has as its metatable.
        served = [f"m{j}" for j in range(1, 2 * len(receivers) + 1)]
        lua = ["local ffi, slow, receivers, light, files, " + ", ".join(f"p{n}" for n in range(1, len(funcs) + 1)) + " = ...",
               "local type, select, getmetatable, rawget, rawequal = type, select, getmetatable, rawget, rawequal"]
        lua += casts
        if number:
            lua.append('local out = ffi.new("double[1]")')
        lua += ["local none = {}",
                f"local {', '.join(served)} = " + ", ".join(f"receivers[{j}] or none" for j in range(1, len(served) + 1)),
                "local function receiver(self)",
                "    if type(self) ~= \"userdata\" then return false end",
                "    local mt = getmetatable(self)",
                "    return (" + " or ".join(f"rawequal(mt, {m})" for m in served) + ")",
                "        and not rawequal(mt, getmetatable(light)) and rawget(files, \"__metatable\") == nil",
                "end",
                "return function(...)",
                "    local n = select(\"#\", ...)",
                "    local " + ", ".join(["self"] + [f"a{j}" for j in range(most)]) + " = ...",
                *branches,
                "    return slow(...)",
                "end"]
        source = "\n".join(lua) + "\n"
        fptrs = ", ".join(f"reinterpret_cast<const void*>(&{f})" for f in funcs)
        text = cstring(source).replace("\n", "\\n")
        return (f'    {{"{cls.lua}", "{fn.lua_name}", {fn.wrapper}, {cstring(",".join(receivers))}, '
                f'{text}, {{{fptrs}}}}},')

    # -- files --------------------------------------------------------------
    def referenced(self, cls):
        names = set()
        for fn in cls.functions:
            kinds = [fn.result] + [p.kind for tr in fn.tries for p in tr.params]
            for k in kinds:
                k = re.sub(r"^(ptr|vector|plain|ref):", "", k)
                if re.fullmatch(r"[A-Za-z]\w*\.[\w.:]+", k):
                    names.add(k)
        return sorted(names)

    def class_file(self, cls):
        includes = ["scripting/lua-bindings/manual/LuaBindingFamily.h", cls.header]
        if any("fast" in fn.options for fn in cls.functions):
            includes.insert(1, "scripting/lua-bindings/manual/LuaDirectCalls.h")
        if any(p.handler for fn in cls.functions for tr in fn.tries for p in tr.params):
            includes.insert(1, HANDLER_HEADER)
        forwards = []
        for lua in self.referenced(cls):
            cpp, header = self.t.types.get(lua, (self.cpp_type(lua), None))
            if header and self.header_exists(header):
                includes.append(header)
            elif "::" in cpp and "<" not in cpp:
                parts = cpp.split("::")
                if len(parts) >= 2 and not any(p[:1].islower() and p not in ("cairn", "experimental")
                                               for p in parts[:-1]):
                    forwards.append(parts)
        out = ["// Generated by tools/bindgen from the binding tables; do not edit.",
               "#include <cstdint>", "#include <string>", "#include <type_traits>", "#include <utility>", ""]
        for inc in dict.fromkeys(includes + self.t.includes):
            out.append(f"#include \"{inc}\"")
        out.append("")
        for parts in forwards:
            opens = " ".join(f"namespace {p} {{" for p in parts[:-1])
            closes = "}" * (len(parts) - 1)
            out.append(f"{opens} class {parts[-1]}; {closes}")
        for ext in self.t.externs:
            out.append(ext if ext.endswith(";") else ext + ";")
        out.append("")
        for lua in dict.fromkeys([cls.lua] + self.referenced(cls)):
            out.append(f"[[maybe_unused]] static const cairn::bindings::ClassSlot& {self.slot_ref(cls, lua)} ="
                       f" cairn::bindings::classSlot(\"{lua}\");")
        out.append("")
        regs = []
        for fn in cls.functions:
            if fn.body:
                out.append(f"int {fn.body}(lua_State* L);")
        for fn in cls.functions:
            cond = self.wrapper(cls, fn, out)
            regs.append((fn, cond))
        accessors = [self.variable(cls, var, out) for var in cls.variables]
        out.extend(self.checks(cls, regs))
        directs = [self.fast_path(cls, fn, out) for fn, _ in regs
                   if "fast" in fn.options and f"{cls.lua}:{fn.lua_name}" not in self.waiting]
        if directs:
            out.append(f"static const cairn::bindings::FastPath {cls.module.register_prefix}{cls.key}_direct[] = {{")
            out.extend(directs)
            out.append("};")
            out.append("")
        reg = cls.module.register_prefix + cls.key
        gc = "nullptr"
        if cls.plain and any(f.kind == "constructor" for f in cls.functions):
            gc = f"{reg}_collect"
            out.append("// Objects that Lua owns go with delete, once; anything else is left alone.")
            out.append(f"static int {gc}(lua_State* L) {{ return cairn::bindings::collect<{cls.cpp}>(L, \"{cls.lua}\"); }}")
            out.append("")
        out.append(f"int {reg}(lua_State* L) {{")
        out.append(f"    tolua_usertype(L, \"{cls.lua}\");")
        out.append(f"    tolua_cclass(L, \"{cls.key}\", \"{cls.lua}\", \"{cls.base}\", {gc});")
        out.append(f"    tolua_beginmodule(L, \"{cls.key}\");")
        for field, get, put in accessors:
            out.append(f"    tolua_variable(L, \"{field}\", {get}, {put});")
        for fn, cond in regs:
            if f"{cls.lua}:{fn.lua_name}" in self.waiting:
                continue
            if self.fills(fn):
                out.append(f"    registerRecordGetter(L, \"{fn.lua_name}\", {fn.wrapper}, "
                           f"cairn::RecordKind::{FILL_RESULTS[fn.result]});")
            else:
                out.append(f"    tolua_function(L, \"{fn.lua_name}\", {fn.wrapper});")
        out.append("    tolua_endmodule(L);")
        out.append(f"    cairn::bindings::recordClassSlot(L, \"{cls.lua}\", \"{cls.base}\");")
        if directs:
            out.append(f"    cairn::bindings::recordFastPaths({reg}_direct, {len(directs)});")
        out.append(f"    cairn::bindings::recordClass(typeid({cls.cpp}).name(), \"{cls.key}\", \"{cls.lua}\");")
        out.append("    return 1;")
        out.append("}")
        return "\n".join(out) + "\n"

    def checks(self, cls, regs):
        """One static assertion per entry: it matches an engine call, or it is
        listed as waiting for one and still matches none."""
        out = []
        for fn, cond in regs:
            key = f"{cls.lua}:{fn.lua_name}"
            entry = f"{fn.where}: {fn.text}"
            waiting = self.waiting.get(key)
            if waiting is None:
                out.append(f"static_assert({cond}, {cstring(entry + ' matches no engine call')});")
                out.extend(self.try_checks(fn, entry))
            elif cond == "true":
                raise TableError(f"{waiting[0]}: {key} is listed as unbound, but {entry} always binds")
            else:
                out.append(f"static_assert(!({cond}), {cstring(f'{entry} matches an engine call now: take {key} off unbound.txt ({waiting[0]})')});")
        return out + [""] if out else out

    @staticmethod
    def try_checks(fn, entry):
        """An overload set gets one assertion per try on top of the entry's:
        a try that matches no engine call (a misspelled method) would
        otherwise drop out of the wrapper unseen while another try binds."""
        if len(fn.tries) < 2 or "call" in fn.options or "field" in fn.options:
            return []
        out = []
        for i, (tr, conds) in enumerate(zip(fn.tries, fn.try_conds), 1):
            live = [c for c in conds if c != "unconvertible"]
            if not live:
                continue
            text = f"{entry}: try {i} {tr.text} matches no engine call"
            out.append(f"static_assert({' && '.join(live)}, {cstring(text)});")
        return out

    def opener_file(self, mod, present):
        out = ["// Generated by tools/bindgen from the binding tables; do not edit.",
               "#include \"scripting/lua-bindings/manual/LuaBindingFamily.h\"", ""]
        for c in present:
            out.append(f"int {mod.register_prefix}{c.key}(lua_State* L);")
        out.append("")
        out.append(f"int {mod.opener}(lua_State* L) {{")
        out.append("    tolua_open(L);")
        out.append("    tolua_module(L, nullptr, 0);")
        out.append("    tolua_beginmodule(L, nullptr);")
        out.append(f"    tolua_module(L, \"{mod.name}\", 0);")
        out.append(f"    tolua_beginmodule(L, \"{mod.name}\");")
        for c in present:
            out.append(f"    {mod.register_prefix}{c.key}(L);")
        out.append("    tolua_endmodule(L);")
        out.append("    tolua_endmodule(L);")
        out.append("    return 1;")
        out.append("}")
        return "\n".join(out) + "\n"


def check_header(em, cls):
    """A class whose header is not found would vanish from its module with
    its subclasses while the build goes on: that is the table's error."""
    if not cls.header:
        raise TableError(f"{cls.where}: {cls.lua} has no header line")
    if not em.header_exists(cls.header):
        raise TableError(f"{cls.header_where}: header {cls.header} of {cls.lua} is not found")


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tables", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--list", action="store_true", help="print the files that would be written")
    a = ap.parse_args(argv)
    files = sorted(os.path.join(a.tables, f) for f in os.listdir(a.tables) if f.endswith((".module", ".tbl")))
    try:
        tables = parse(files)
        em = Emitter(tables, a.source, parse_unbound(os.path.join(a.tables, UNBOUND_FILE), tables))
        written = {}
        for mod in tables.modules.values():
            if not mod.opener:
                raise TableError(f"module {mod.name} has no opener")
            for lua in mod.classes:
                if lua not in mod.order:
                    raise TableError(f"{mod.classes[lua].where}: {lua} is missing from the order of {mod.name}")
            present = []
            ordered = set()
            for lua in mod.order:
                c = mod.classes.get(lua)
                if not c:
                    continue
                if c.base in mod.classes and c.base not in ordered:
                    raise TableError(f"{c.where}: {lua} is ordered before its base {c.base}")
                ordered.add(lua)
                check_header(em, c)
                present.append(c)
            for c in present:
                written[f"lua_{mod.key}_{c.key}.cpp"] = em.class_file(c)
            written[f"lua_{mod.key}_opener.cpp"] = em.opener_file(mod, present)
    except TableError as e:
        print(f"bindgen: {e}", file=sys.stderr)
        return 1
    if a.list:
        print("\n".join(sorted(written)))
        return 0
    os.makedirs(a.out, exist_ok=True)
    for name, text in written.items():
        write_if_changed(os.path.join(a.out, name), text)
    for stale in os.listdir(a.out):
        if stale.endswith(".cpp") and stale not in written:
            os.remove(os.path.join(a.out, stale))
    write_if_changed(os.path.join(a.out, "files.txt"), "\n".join(sorted(written)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
