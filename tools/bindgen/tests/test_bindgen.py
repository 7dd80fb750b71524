"""The binding generator from a small table to C++ or to an error.

The compile cases build the generated wrappers against a tiny engine class
with the compiler and include directories that CTest hands over in
CAIRN_BINDGEN_CXX and CAIRN_BINDGEN_INCLUDES (colon-separated); without
them those cases are skipped.
"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BINDGEN = os.path.join(os.path.dirname(HERE), "bindgen.py")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
# The bindings tier holds the conversion header the generator reads.
ENGINE = os.path.join(ROOT, "engine", "bindings")
TIERS = ("base", "os", "frame", "render", "graph", "features", "kits", "bindings")
CXX = os.environ.get("CAIRN_BINDGEN_CXX")
INCLUDES = [p for p in os.environ.get("CAIRN_BINDGEN_INCLUDES", "").split(":") if p]

MODULE = """\
module cc
opener luaopen_widget_test
order cc.Widget
"""

WIDGET_H = """\
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/Geometry.h"
#include "base/Mat4.h"
#include "base/Ref.h"
#include "base/Vec2.h"

namespace cairn {
class Widget : public Ref {
public:
    using TapCallback = std::function<void(Ref*, int)>;
    void onTap(const TapCallback& callback) { _tap = callback; }
    void setScriptHandler(int handler) { _handler = handler; }
    void outline(const Vec2* points, int count, float width) {
        _label.assign(static_cast<size_t>(count > 0 && points ? count : 0), width > 0 ? '+' : '-');
    }
    Widget() = default;
    static Widget* create();
    Size getSize() const { return Size(4, 2); }
    Size getSize(int scale) const { return Size(4.0f * static_cast<float>(scale), 2); }
    Vec2 getOrigin() const { return Vec2(1, 1); }
    Vec2 offsetOf(int i) const { return Vec2(static_cast<float>(i), 0); }
    Mat4 getTransform() const { return Mat4(); }
    static Size getLargest() { return Size(9, 9); }
    void setOpacity(uint8_t opacity) { _opacity = opacity; }
    uint8_t getOpacity() const { return _opacity; }
    void setLabel(const std::string& label) { _label = label; }
    void setLabel(const std::string& label, int repeat) {
        for (_label.clear(); repeat > 0; --repeat) _label += label;
    }

private:
    uint8_t _opacity = 255;
    std::string _label;
    TapCallback _tap;
    int _handler = 0;
};
}  // namespace cairn
"""

# Line numbers matter: the errors name them.
WIDGET_TBL = """\
module cc

class cc.Widget
  cpp cairn::Widget
  header widget/Widget.h
  new
  s create () -> cc.Widget
  m getOpacity () -> number
{entries}
"""
FIRST_ENTRY_LINE = 9
ENTRIES = r"""
m setOpacity (ubyte)
m setLabel (string) \
     | (string, int) N=1
m relabel (string) call="$0->setLabel(std::string(\"<\") + $1)"
"""


class Generated:
    def __init__(self, rc, stderr, out):
        self.rc = rc
        self.stderr = stderr
        self.out = out

    def text(self, name="lua_cc_Widget.cpp"):
        with open(os.path.join(self.out, name), encoding="utf-8") as f:
            return f.read()


class BindgenCase(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="bindgen-test-")
        self.dir = self._tmp.name
        self.tables = os.path.join(self.dir, "tables")
        self.source = os.path.join(self.dir, "source")
        self.out = os.path.join(self.dir, "out")
        os.makedirs(self.tables)
        os.makedirs(os.path.join(self.source, "widget"))
        # The generator reads the conversion header to know which record
        # kinds convert; the real one serves.
        os.symlink(os.path.join(ENGINE, "scripting"), os.path.join(self.source, "scripting"))
        with open(os.path.join(self.source, "widget", "Widget.h"), "w") as f:
            f.write(WIDGET_H)
        with open(os.path.join(self.tables, "cc.module"), "w") as f:
            f.write(MODULE)

    def tearDown(self):
        self._tmp.cleanup()

    def generate(self, entries, unbound=None):
        with open(os.path.join(self.tables, "widget.tbl"), "w") as f:
            f.write(WIDGET_TBL.format(entries=textwrap.dedent(entries).strip("\n")))
        if unbound is not None:
            with open(os.path.join(self.tables, "unbound.txt"), "w") as f:
                f.write(textwrap.dedent(unbound))
        p = subprocess.run([sys.executable, BINDGEN, "--tables", self.tables, "--source", self.source, "--out",
                            self.out], capture_output=True, text=True)
        return Generated(p.returncode, p.stderr, self.out)

    def compile(self, gen, name="lua_cc_Widget.cpp"):
        """Compiler diagnostics of the class file, or "" when it compiles."""
        cmd = [CXX, "-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-DGL_GLES_PROTOTYPES=0",
               "-I", self.source]
        for tier in TIERS:
            cmd += ["-I", os.path.join(ROOT, "engine", tier)]
        for inc in INCLUDES:
            cmd += ["-isystem", inc]
        p = subprocess.run(cmd + [os.path.join(gen.out, name)], capture_output=True, text=True)
        return "" if p.returncode == 0 else (p.stderr or "failed without a message")


class EmittedChecks(BindgenCase):
    def test_every_entry_gets_a_check_named_by_file_line_and_text(self):
        gen = self.generate(ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text()
        line = FIRST_ENTRY_LINE
        self.assertIn(f'static_assert(lua_cairn_Widget_setOpacity_can0_1<cairn::Widget>::value, '
                      f'"widget.tbl:{line}: m setOpacity (ubyte) matches no engine call");', cpp)
        # A continued entry is named by its first line, its parts joined.
        self.assertIn(f'"widget.tbl:{line + 1}: m setLabel (string) | (string, int) N=1 matches no engine call"',
                      cpp)
        # A call= entry binds as written; its text reaches C++ escaped.
        self.assertIn(f'static_assert(true, "widget.tbl:{line + 3}: m relabel (string) '
                      r'call=\"$0->setLabel(std::string(\\\"<\\\") + $1)\" matches no engine call");', cpp)
        for name in ("new", "create", "getOpacity", "setOpacity", "setLabel", "relabel"):
            self.assertIn(f'tolua_function(L, "{name}", ', cpp)

    def test_a_waiting_entry_is_checked_the_other_way_and_not_registered(self):
        gen = self.generate("m fade (float)\n", "# comment\n\ncc.Widget:fade  no fading yet\n")
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text()
        self.assertIn(f'static_assert(!(lua_cairn_Widget_fade_can0_1<cairn::Widget>::value), '
                      f'"widget.tbl:{FIRST_ENTRY_LINE}: m fade (float) matches an engine call now: '
                      f'take cc.Widget:fade off unbound.txt (unbound.txt:3)");', cpp)
        self.assertNotIn('tolua_function(L, "fade"', cpp)
        self.assertIn('tolua_function(L, "getOpacity"', cpp)

    def test_a_table_that_sorts_before_its_module_takes_the_module_prefixes(self):
        with open(os.path.join(self.tables, "zz.module"), "w") as f:
            f.write("module zz\nopener open_zz\nwrapper_prefix lua_zz_\nregister_prefix lua_register_zz_\n"
                    "order zz.Gadget\n")
        with open(os.path.join(self.tables, "a_gadget.tbl"), "w") as f:
            f.write("module zz\n\nclass zz.Gadget\n  cpp cairn::Widget\n  header widget/Widget.h\n"
                    "  m getOpacity () -> number\n")
        gen = self.generate("")
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text("lua_zz_Gadget.cpp")
        self.assertIn('tolua_function(L, "getOpacity", lua_zz_Gadget_getOpacity);', cpp)
        self.assertIn("int lua_register_zz_Gadget(lua_State* L)", cpp)

    def test_unbound_list_errors(self):
        cases = [
            ("cc.Widget:fly  no wings\n", "unbound.txt:1: cc.Widget:fly names no table entry"),
            ("cc.Gadget:fade  no class\n", "unbound.txt:1: cc.Gadget:fade names no table entry"),
            ("cc.Widget:fade\n", "unbound.txt:1: cc.Widget:fade gives no reason"),
            ("cc.Widget:fade  a\n# x\ncc.Widget:fade  b\n",
             "unbound.txt:3: cc.Widget:fade is listed twice (first at unbound.txt:1)"),
            ("fade  no class named\n", "unbound.txt:1: expected <lua class>:<lua name> <reason>, got 'fade'"),
            # Entries that bind without an engine check can never be waiting.
            ("\ncc.Widget:relabel  nothing\n", "unbound.txt:2: cc.Widget:relabel is listed as unbound, but "
             f"widget.tbl:{FIRST_ENTRY_LINE + 1}: m relabel (string) call=$0->setLabel($1) always binds"),
        ]
        for unbound, expected in cases:
            with self.subTest(unbound=unbound):
                gen = self.generate("m fade (float)\nm relabel (string) call=$0->setLabel($1)\n", unbound)
                self.assertEqual(gen.rc, 1)
                self.assertEqual(gen.stderr.strip(), f"bindgen: {expected}")


    def test_a_misspelled_header_names_its_table_line(self):
        with open(os.path.join(self.tables, "widget.tbl"), "w") as f:
            f.write(WIDGET_TBL.format(entries="").replace("widget/Widget.h", "widget/Widgt.h"))
        p = subprocess.run([sys.executable, BINDGEN, "--tables", self.tables, "--source", self.source, "--out",
                            self.out], capture_output=True, text=True)
        self.assertEqual(p.returncode, 1)
        self.assertEqual(p.stderr.strip(), "bindgen: widget.tbl:5: header widget/Widgt.h of cc.Widget is not found")
        self.assertFalse(os.path.exists(os.path.join(self.out, "lua_cc_opener.cpp")))

    def test_argument_marks(self):
        gen = self.generate("m setOpacity (ubyte[1..255])\nm adopt (cc.Widget?, int[-2..2]=0)\n"
                            "m adoptAll (cc.Widget, cc.Widget)\n")
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text()
        # nil passes null to every object parameter, marked or not.
        self.assertIn('cairn::bindings::toObject(L, 2, cc_Widget_slot_cc_Widget, &arg0, true)', cpp)
        self.assertIn('cairn::bindings::toObject(L, 3, cc_Widget_slot_cc_Widget, &arg1, true)', cpp)
        self.assertNotRegex(cpp, r"toObject\([^)]*false\)")
        self.assertIn('if (!cairn::bindings::inRange(L, 2, 1, 255)) '
                      'return cairn::bindings::outOfRange(L, "cc.Widget:setOpacity", 1, 1, 255);', cpp)
        self.assertIn('cairn::bindings::toObject(L, 2, cc_Widget_slot_cc_Widget, &arg0, true)', cpp)
        self.assertIn('inRange(L, 3, -2, 2)', cpp)
        where = f"widget.tbl:{FIRST_ENTRY_LINE}"
        cases = [
            ("m setLabel (string?)", f"{where}: only an object argument is nullable, not 'string'"),
            ("m setLabel (string[0..4])", f"{where}: a range bounds a number, not 'string'"),
            ("m setOpacity (ubyte[5..1])", f"{where}: empty range [5..1]"),
        ]
        for entry, expected in cases:
            with self.subTest(entry=entry):
                gen = self.generate(entry + "\n")
                self.assertEqual(gen.rc, 1)
                self.assertEqual(gen.stderr.strip(), f"bindgen: {expected}")


@unittest.skipUnless(CXX, "CAIRN_BINDGEN_CXX names no compiler")
class CompiledChecks(BindgenCase):
    def test_matching_entries_compile(self):
        gen = self.generate(ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        self.assertEqual(self.compile(gen), "")

    def test_an_entry_matching_no_engine_call_fails_the_build_by_name(self):
        entries = [
            "m setOpacity=setOpacty (ubyte)",  # misspelled method
            "m setLabel (string, string)",  # an argument too many
            "s tint=setOpacity (ubyte) wrapper=lua_widget_tint",  # a member bound as a static
            "m level=getOpacity () -> cc.Widget wrapper=lua_widget_level",  # a result the method does not give
        ]
        gen = self.generate("\n".join(entries))
        self.assertEqual(gen.rc, 0, gen.stderr)
        errors = self.compile(gen)
        for i, entry in enumerate(entries):
            self.assertIn(f"widget.tbl:{FIRST_ENTRY_LINE + i}: {entry} matches no engine call", errors)

    def test_a_misspelled_try_of_an_overload_set_fails_the_build_by_name(self):
        entries = [
            "m setLabel (string) | setLable(string, int) N=1",
            "m setOpacity (ubyte) \\",
            "   | setOpacty(ubyte, bool) N=1",
        ]
        gen = self.generate("\n".join(entries))
        self.assertEqual(gen.rc, 0, gen.stderr)
        errors = self.compile(gen)
        line = FIRST_ENTRY_LINE
        self.assertIn(f"widget.tbl:{line}: m setLabel (string) | setLable(string, int) N=1: "
                      "try 2 setLable(string, int) matches no engine call", errors)
        self.assertIn(f"widget.tbl:{line + 1}: m setOpacity (ubyte) | setOpacty(ubyte, bool) N=1: "
                      "try 2 setOpacty(ubyte, bool) matches no engine call", errors)
        # The tries that do match are not named.
        self.assertNotIn("try 1", errors)

    def test_waiting_entries_compile_until_the_engine_matches_them(self):
        gen = self.generate("m fade (float)\nm setOpacity (ubyte)\n",
                            "cc.Widget:fade  no fading yet\ncc.Widget:setOpacity  waiting\n")
        errors = self.compile(gen)
        self.assertIn(f"widget.tbl:{FIRST_ENTRY_LINE + 1}: m setOpacity (ubyte) matches an engine call now: "
                      "take cc.Widget:setOpacity off unbound.txt (unbound.txt:2)", errors)
        self.assertNotIn("fade", errors)

RECORD_ENTRIES = """\
m getSize () -> size
m getOrigin () -> vec2 cobj=after
m offsetOf (int) -> vec2
m getTransform () -> mat4
m spanOf=getSize () | (int) -> size N=0 wrapper=lua_cairn_Widget_spanOf
s getLargest () -> size
"""


class RecordGetters(BindgenCase):
    maxDiff = None
    """A member without parameters answering a record also fills a table
    it is given; every other entry keeps its one form."""

    def wrapper(self, cpp, name):
        return cpp[cpp.index(f"int lua_cairn_Widget_{name}_impl"):cpp.index(f"int lua_cairn_Widget_{name}(")]

    def test_emitted_wrappers(self):
        gen = self.generate(RECORD_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text()
        body = self.wrapper(cpp, "getSize")
        # The new table comes first, then the table given; the count error
        # stays for anything else.
        new = body.index("if (argc == 0) {")
        fill = body.index("if (argc == 1 && lua_type(L, 2) == LUA_TTABLE) {")
        wrong = body.index('CountText::Member, "cc.Widget:getSize", argc, 0);')
        self.assertLess(new, fill)
        self.assertLess(fill, wrong)
        self.assertIn("size_to_luaval(L, cobj->getSize(), 0, true);\n            return 1;", body)
        self.assertIn("size_to_luaval(L, cobj->getSize(), 2, true);\n            return 1;", body)
        self.assertIn('registerRecordGetter(L, "getSize", lua_cairn_Widget_getSize, cairn::RecordKind::Size);', cpp)
        self.assertIn('registerRecordGetter(L, "getOrigin", lua_cairn_Widget_getOrigin, cairn::RecordKind::Vec2);',
                      cpp)
        # A receiver tested after the count is tested in the fill form too.
        body = self.wrapper(cpp, "getOrigin")
        self.assertEqual(body.count("cairn::bindings::self<T>("), 2)
        self.assertLess(body.index("LUA_TTABLE"), body.rindex("cairn::bindings::self<T>("))
        for name, push in (("offsetOf", "vec2_to_luaval(L, cobj->offsetOf(arg0));"),
                           ("getTransform", "mat4_to_luaval(L, cobj->getTransform());"),
                           ("spanOf", "size_to_luaval(L, cobj->getSize());"),
                           ("getLargest", "size_to_luaval(L, T::getLargest());")):
            with self.subTest(name=name):
                body = self.wrapper(cpp, name)
                self.assertIn(push, body)
                self.assertNotIn("LUA_TTABLE", body)
                self.assertIn(f'tolua_function(L, "{name}", lua_cairn_Widget_{name});', cpp)

    @unittest.skipUnless(CXX, "CAIRN_BINDGEN_CXX names no compiler")
    def test_the_wrappers_compile_without_warnings(self):
        gen = self.generate(RECORD_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        self.assertEqual(self.compile(gen), "")


BOX_H = """\
#pragma once
#include "base/Vec3.h"

namespace cairn {
class Box {
public:
    Box() = default;
    Box(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}
    void set(const Vec3& min, const Vec3& max) {
        _min = min;
        _max = max;
    }
    bool overlaps(const Box& other) const { return other._min.x <= _max.x && _min.x <= other._max.x; }
    void grow(const Vec3* points, int count);
    Vec3 _min;
    Vec3 _max;
};
}  // namespace cairn
"""

BOX_TBL = """\
module cc boxes

class cc.Box
  cpp cairn::Box
  header widget/Box.h
  plain
  var _min vec3
{entries}
"""
BOX_ENTRIES = """\
new () | (vec3, vec3) | (ref:cc.Box, storage) N=0
m set (vec3, vec3) -> nothing fail=nothing
m overlaps (ref:cc.Box) -> bool fail=nothing
m grow (storage, int) -> nothing fail=nothing
m hit (ref:cc.Box) -> pushed:2 call="[&] { tolua_pushboolean(L, $0->overlaps($1)); lua_pushnumber(L, 1); }()"
"""


class ValueClasses(BindgenCase):
    """Plain value classes: fields as variables, methods that answer a bad
    argument with no results, and arguments the engine reads through."""

    def generate_box(self, entries):
        with open(os.path.join(self.source, "widget", "Box.h"), "w") as f:
            f.write(BOX_H)
        with open(os.path.join(self.tables, "boxes.module"), "w") as f:
            f.write("module cc boxes\nopener luaopen_box_test\norder cc.Box\n")
        with open(os.path.join(self.tables, "box.tbl"), "w") as f:
            f.write(BOX_TBL.format(entries=textwrap.dedent(entries).strip("\n")))
        return self.generate("")

    def test_emitted_wrappers(self):
        gen = self.generate_box(BOX_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text("lua_cc_boxes_Box.cpp")
        # The field registers before the functions; a write converts first.
        self.assertLess(cpp.index('tolua_variable(L, "_min", lua_cairn_Box_get_min, lua_cairn_Box_set_min);'),
                        cpp.index('tolua_function(L, "new", lua_cairn_Box_constructor);'))
        self.assertIn('if (lua_gettop(L) == 2 && luaval_to_vec3(L, 2, &value, "cc.Box._min")) cobj->_min = value;',
                      cpp)
        for name, start, end in (("set", "lua_cairn_Box_set_impl", "int lua_cairn_Box_set("),
                                 ("overlaps", "lua_cairn_Box_overlaps_impl", "int lua_cairn_Box_overlaps("),
                                 ("grow", "lua_cairn_Box_grow_impl", "int lua_cairn_Box_grow("),
                                 ("new", "lua_cairn_Box_constructor_impl", "int lua_cairn_Box_constructor(")):
            with self.subTest(name=name):
                body = cpp[cpp.index(start):cpp.index(end)]
                if name == "set":
                    # No results on a failed conversion, and none on success.
                    self.assertIn('if (!ok) return cairn::bindings::notConverted("cc.Box:set");', body)
                    self.assertIn("cobj->set(arg0, arg1);\n            return 0;", body)
                    self.assertNotIn("invalidArguments", body)
                elif name == "overlaps":
                    # nil is refused before the conversion; the object goes by reference.
                    nil = body.index('if (lua_isnil(L, 2)) return cairn::bindings::invalidArguments(L, '
                                     '"lua_cairn_Box_overlaps");')
                    self.assertLess(nil, body.index("toObject(L, 2, cc_boxes_Box_slot_cc_Box, &arg0, false)"))
                    self.assertIn("cobj->overlaps(*arg0)", body)
                elif name == "grow":
                    # Storage never reaches the engine: nil is the error, the rest nothing.
                    self.assertIn('if (lua_isnil(L, 2)) return cairn::bindings::invalidArguments(L, '
                                  '"lua_cairn_Box_grow");', body)
                    self.assertNotIn("cobj->grow", body)
                    self.assertIn('return cairn::bindings::notConverted("cc.Box:grow");', body)
                else:
                    # In an overload set nil is refused only once no try took the call.
                    self.assertLess(body.index("nilRefused = true;"), body.index("if (nilRefused) return "
                                    'cairn::bindings::invalidArguments(L, "lua_cairn_Box_constructor");'))
                    self.assertIn("CountText::Member, \"cc.Box:Box\", argc, 0);", body)
        self.assertIn("lua_pushnumber(L, 1); }();\n            return 2;", cpp)

    def test_errors(self):
        where = "box.tbl:8"
        cases = [
            ("m set (vec3, vec3) fail=maybe", f"{where}: fail= is nothing"),
            ("m set (vec3, vec3) | (vec3) N=2 fail=nothing", f"{where}: fail= needs a member or static of one try"),
            ("new (vec3, vec3) fail=nothing", f"{where}: fail= needs a member or static of one try"),
        ]
        for entry, expected in cases:
            with self.subTest(entry=entry):
                gen = self.generate_box(entry + "\n")
                self.assertEqual(gen.rc, 1)
                self.assertEqual(gen.stderr.strip(), f"bindgen: {expected}")
        with open(os.path.join(self.tables, "box.tbl"), "w") as f:
            f.write(BOX_TBL.format(entries="").replace("var _min vec3", "var _min int"))
        p = subprocess.run([sys.executable, BINDGEN, "--tables", self.tables, "--source", self.source, "--out",
                            self.out], capture_output=True, text=True)
        self.assertEqual(p.returncode, 1)
        self.assertEqual(p.stderr.strip(),
                         "bindgen: box.tbl:7: a var is a record that converts both ways, not 'int'")

    @unittest.skipUnless(CXX, "CAIRN_BINDGEN_CXX names no compiler")
    def test_the_wrappers_compile_without_warnings(self):
        gen = self.generate_box(BOX_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        self.assertEqual(self.compile(gen, "lua_cc_boxes_Box.cpp"), "")


POINT_ENTRIES = """\
m outline (points, float)
m outlineThin=outline (points, =1.0f) wrapper=lua_cairn_Widget_outlineThin
"""


class PointLists(BindgenCase):
    """points: one Lua array of points for the engine's array and count."""

    def test_emitted_wrapper(self):
        gen = self.generate(POINT_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text()
        body = cpp[cpp.index("int lua_cairn_Widget_outline_impl"):cpp.index("int lua_cairn_Widget_outline(")]
        self.assertIn("std::vector<cairn::Vec2> arg0;", body)
        self.assertIn("ok &= cairn::bindings::toPoints(L, 2, &arg0);", body)
        # A list that does not convert is the family's error, before the call.
        self.assertLess(body.index('if (!ok) return cairn::bindings::invalidArguments(L, "lua_cairn_Widget_outline");'),
                        body.index("cobj->outline(arg0.data(), static_cast<int>(arg0.size()), static_cast<float>(arg1));"))
        self.assertIn("cobj->outline(arg0.data(), static_cast<int>(arg0.size()), 1.0f);", cpp)

    @unittest.skipUnless(CXX, "CAIRN_BINDGEN_CXX names no compiler")
    def test_the_wrappers_compile_and_a_mismatch_is_named(self):
        gen = self.generate(POINT_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        self.assertEqual(self.compile(gen), "")
        # An engine method without an array and count matches no call.
        gen = self.generate("m setLabel (points)\n")
        self.assertIn(f"widget.tbl:{FIRST_ENTRY_LINE}: m setLabel (points) matches no engine call", self.compile(gen))


HANDLER_ENTRIES = r"""
m setScriptHandler (handler)
m onTap (handler:keep, int) -> nothing cobj=counted count=functionof \
    call="$0->onTap(cairn::bindings::senderHandler($1, \"cc.Widget\"))"
m tapWith (int, handler:MENU_CLICKED!) -> nothing cobj=counted count=plain call="static_cast<void>($2)"
s defaults (int) count=static call="static_cast<void>($1)"
"""


class HandlerArguments(BindgenCase):
    """handler: a Lua function taken as a handler id, referenced only once
    the call is sure to be made, then handed to whoever keeps it; count=
    picks the wrong-number text."""

    def wrapper(self, cpp, name):
        return cpp[cpp.index(f"int lua_cairn_Widget_{name}_impl"):cpp.index(f"int lua_cairn_Widget_{name}(")]

    def test_emitted_wrappers(self):
        gen = self.generate(HANDLER_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text()
        self.assertIn('#include "scripting/lua-bindings/manual/LuaHandlerArgs.h"', cpp)
        # The engine keeps the id itself: referenced and passed, nothing else.
        body = self.wrapper(cpp, "setScriptHandler")
        self.assertIn("arg0 = cairn::bindings::takeHandler(L, 2);\n            cobj->setScriptHandler(arg0);", body)
        self.assertNotIn("keepHandler", body)
        self.assertNotIn("holdHandler", body)
        # Kept with the receiver: the receiver after the count, the plain
        # receiver text, the reference after the other arguments converted,
        # the keeper after the call.
        body = self.wrapper(cpp, "onTap")
        order = [body.index("if (argc == 2) {"),
                 body.index('cairn::bindings::self<T>(L, cc_Widget_slot_cc_Widget, "lua_cairn_Widget_onTap", false);'),
                 body.index("if (!ok) return cairn::bindings::invalidArguments(L, \"lua_cairn_Widget_onTap\");"),
                 body.index("arg0 = cairn::bindings::takeHandler(L, 2);"),
                 body.index('cobj->onTap(cairn::bindings::senderHandler(arg0, "cc.Widget"));'),
                 body.index("cairn::bindings::keepHandler(cobj, arg0);")]
        self.assertEqual(order, sorted(order))
        self.assertIn('wrongCount(L, cairn::bindings::CountText::FunctionOf, "onTap", argc, 2, "Widget");', body)
        # Filed by kind; a value that is no function is refused before any
        # reference is taken.
        body = self.wrapper(cpp, "tapWith")
        order = [body.index('if (!lua_isfunction(L, 3)) return cairn::bindings::notAFunction(L, "cc.Widget:tapWith", 2);'),
                 body.index("arg1 = cairn::bindings::takeHandler(L, 3);"),
                 body.index("cairn::bindings::holdHandler(cobj, arg1, "
                            "cairn::ScriptHandlerMgr::HandlerType::MENU_CLICKED);")]
        self.assertEqual(order, sorted(order))
        self.assertIn('CountText::Plain, "cc.Widget:tapWith", argc, 2);', body)
        self.assertIn('CountText::Static, "cc.Widget:defaults", argc, 1);', self.wrapper(cpp, "defaults"))

    def test_errors(self):
        where = f"widget.tbl:{FIRST_ENTRY_LINE}"
        cases = [
            ("m setScriptHandler (handler=0)", f"{where}: a handler argument has no default"),
            ("m setScriptHandler (handler) | (int, int) N=1",
             f"{where}: a handler argument needs a member or static of one try"),
            ("s keep (handler:keep) call=static_cast<void>($1)",
             f"{where}: only a member keeps a handler with its receiver"),
            ("m setScriptHandler (handler) count=loud", f"{where}: count= is one of member, plain, static"),
            ("m tapWith (int, handler:MENU_CLICKD) -> nothing call=static_cast<void>($2)",
             f"{where}: MENU_CLICKD is no handler kind of the registry"),
            ("m setScriptHandler (handler) cobj=late", f"{where}: cobj= is before, after, converted or counted"),
        ]
        for entry, expected in cases:
            with self.subTest(entry=entry):
                gen = self.generate(entry + "\n")
                self.assertEqual(gen.rc, 1)
                self.assertIn(f"bindgen: {expected}", gen.stderr.strip())

    @unittest.skipUnless(CXX, "CAIRN_BINDGEN_CXX names no compiler")
    def test_the_wrappers_compile_without_warnings(self):
        gen = self.generate(HANDLER_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        self.assertEqual(self.compile(gen), "")


DIRECT_ENTRIES = r"""
m setOpacity (ubyte) fast=cc.Widget
m offsetOf (int) -> vec2
m setLabel (string) | (string, int) N=1
m opacity=getOpacity () -> number wrapper=lua_cairn_Widget_opacity fast=cc.Widget
"""


class DirectCalls(BindgenCase):
    """fast=: one C function per form the Lua side can decide, and the Lua
    chunk that calls it and hands everything else to the wrapper."""

    def test_emitted_paths(self):
        gen = self.generate(DIRECT_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        cpp = gen.text()
        self.assertIn("static int lua_cairn_Widget_setOpacity_direct1([[maybe_unused]] const void* block, "
                      "[[maybe_unused]] double a0) {", cpp)
        self.assertIn("static_cast<void>(cobj->setOpacity(static_cast<uint8_t>(luanumber_to_uint16(a0))));", cpp)
        self.assertIn("*out = cairn::bindings::fastNumber(cobj->getOpacity());", cpp)
        self.assertIn('{"cc.Widget", "setOpacity", lua_cairn_Widget_setOpacity, "cc.Widget", ', cpp)
        self.assertIn('if n == 2 and type(a0) == \\"number\\" and receiver(self) then '
                      'if f1(self, a0) ~= 0 then return self end end', cpp)
        self.assertIn("return slow(...)", cpp)
        self.assertIn("cairn::bindings::recordFastPaths(lua_register_cairn_Widget_direct, 2);", cpp)
        self.assertNotIn("offsetOf_direct", cpp)

    def test_errors(self):
        for entry, message in (
                ("m offsetOf (int) -> vec2 fast=cc.Widget", "fast= needs a member of a table form answering"),
                ("m setLabel (string) | (string, int) N=1 fast=cc.Widget",
                 "fast= but no form takes only numbers and booleans"),
                ("s getLargest () -> size fast=cc.Widget", "fast= needs a member"),
                ("m setOpacity (ubyte[0..255]) fast=cc.Widget", "fast= but no form takes only numbers")):
            with self.subTest(entry=entry):
                gen = self.generate(entry)
                self.assertEqual(gen.rc, 1)
                self.assertIn(message, gen.stderr)

    @unittest.skipUnless(CXX, "CAIRN_BINDGEN_CXX names no compiler")
    def test_the_direct_calls_compile_without_warnings(self):
        gen = self.generate(DIRECT_ENTRIES)
        self.assertEqual(gen.rc, 0, gen.stderr)
        self.assertEqual(self.compile(gen), "")


if __name__ == "__main__":
    unittest.main()
