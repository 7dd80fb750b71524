"""What reference.py reads from the engine's text: enumeration values and
the functions the hand-written bindings register. A wrong number here sends
a script's author to the wrong value."""
import os
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import reference  # noqa: E402


def tree(files):
    """A temporary root holding `files` ({relative path: text})."""
    d = tempfile.TemporaryDirectory()
    for rel, text in files.items():
        path = os.path.join(d.name, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))
    return d


class EnumerationValues(unittest.TestCase):
    def test_values_follow_the_declaration(self):
        with tree({"engine/graph/a/Widget.h": """
            namespace cairn {
            class Widget : public Node {
            public:
                enum class Type : int {
                    NONE,       // 0
                    FIRST = 4,
                    SECOND,     // 5
                    MASK = 1 << 3,
                    BOTH = FIRST | MASK,
                    HEX = 0x10u,
                    AFTER,
                    ODD = sizeof(int),
                    NEXT,
                };
            };
            class Other {
                enum Type { A = 7, B };
            };
            }
            """}) as root:
            enums = reference.Enums(root)
            self.assertEqual(enums.find("cairn::Widget::Type"), [
                ("NONE", "0"), ("FIRST", "4"), ("SECOND", "5"), ("MASK", "8"), ("BOTH", "12"), ("HEX", "16"),
                ("AFTER", "17"), ("ODD", "sizeof(int)"), ("NEXT", "?")])
            # The enclosing class decides between enumerations of one name.
            self.assertEqual(enums.find("cairn::Other::Type"), [("A", "7"), ("B", "8")])
            self.assertIsNone(enums.find("cairn::Widget::Missing"))


class HandWrittenRegistrations(unittest.TestCase):
    def test_every_way_of_registering_is_read(self):
        with tree({"engine/bindings/scripting/lua-bindings/manual/x.cpp": """
            const char kType[] = "cc.Socket";
            int reg(lua_State* L) {
                installFunctions(L, "cc.Node", {{"getPosition", node_getPosition}, {"visit", node_visit}});
                tolua_module(L, "cc", 0);
                tolua_beginmodule(L, "cc");
                tolua_cclass(L, "Socket", kType, "cc.Ref", collect);
                tolua_beginmodule(L, "Socket");
                tolua_function(L, "open", socket_open);
                tolua_variable(L, "url", socket_url, nullptr);
                tolua_variable(L, "timeout", socket_timeout, socket_setTimeout);
                tolua_endmodule(L);
                tolua_module(L, "utils", 0);
                tolua_beginmodule(L, "utils");
                tolua_function(L, "capture", utils_capture);
                tolua_endmodule(L);
                tolua_cclass(L, "Loose", "Loose", "", nullptr);
                tolua_endmodule(L);
                lua_pushstring(L, kType);
                lua_rawget(L, LUA_REGISTRYINDEX);
                lua_pushstring(L, "close");
                lua_pushcclosure(L, socket_close, 0);
                lua_rawset(L, -3);
                addToClass(L, "cc.Reader", "load", reader_load);
                adoptResultOf(L, "cc.RenderTexture", "newImage");
                auto* r = bindings::checkedSelf(L, "cc.Reader", "lua_cairn_Reader_load", false);
                wrapSetUserObject(L, "cc.Socket");
                tolua_beginmodule(L, nullptr);
                tolua_function(L, "mat4_multiply", mat4Multiply);
                for (const auto& v : values) {
                    tolua_beginmodule(L, v.name);
                    tolua_function(L, "computed", computed);
                    tolua_endmodule(L);
                }
                beginClass(L, "Helper");
                tolua_function(L, "helped", helped);
                tolua_endmodule(L);
                tolua_endmodule(L);
                lua_newtable(L);
                lua_pushcfunction(L, Bridge::call);
                lua_setfield(L, -2, "callStaticMethod");
                lua_setglobal(L, "Bridge");
                return 0;
            }
            void registerStub(lua_State* L, const char* className, const Function* functions) {
                tolua_beginmodule(L, nullptr);
                tolua_cclass(L, className, className, "", nullptr);
            }
            int stubs(lua_State* L) {
                registerStub(L, "StubA", a);
                registerStub(L, "StubB", b);
                return 0;
            }
            """}) as root:
            manual = reference.Manual(root)
            self.assertEqual(set(manual.installed["cc.Node"]), {"getPosition", "visit"})
            # setUserObject: a helper puts a wrapper of its own in place of the class's.
            self.assertEqual(set(manual.installed["cc.Socket"]), {"open", "close", "setUserObject"})
            # A receiver check names a class and a wrapper too; it registers nothing.
            self.assertEqual(set(manual.installed["cc.Reader"]), {"load"})
            self.assertEqual(manual.classes["cc.Socket"][0], "cc.Ref")
            self.assertIn("cc.Loose", manual.classes)
            self.assertEqual({"StubA", "StubB"} & set(manual.classes), {"StubA", "StubB"})
            self.assertEqual(manual.helpers, {"StubA", "StubB"})
            # The result the binding hands over with a reference for the script.
            self.assertEqual(manual.adopted, {("cc.RenderTexture", "newImage")})
            # Variables, with whether a script may assign them.
            self.assertEqual(manual.variables["cc.Socket"], {"url": False, "timeout": True})
            # Tables of functions that are no class: a module's own, the
            # global one, and a global table built by hand; tolua's comes
            # from the library. Functions of a table whose name the source
            # computes, or of a class a helper opens, are in none of them.
            self.assertEqual(set(manual.tables["cc.utils"]), {"capture"})
            self.assertEqual(set(manual.tables[""]), {"mat4_multiply"})
            self.assertEqual(set(manual.tables["Bridge"]), {"callStaticMethod"})
            self.assertIn("cast", manual.tables["tolua"])
            self.assertEqual(set(manual.tables), {"cc.utils", "", "Bridge", "tolua"})


FORMS_PATH = "engine/bindings/scripting/lua-bindings/manual/lua_forms.txt"


class HandWrittenForms(unittest.TestCase):
    def forms(self, text):
        d = tree({FORMS_PATH: text})
        self.addCleanup(d.cleanup)
        return reference.Forms(d.name)

    def test_counts_of_a_form(self):
        cases = [("()", (0, 0)), ("(int)", (1, 1)), ("(string, rect?, float?)", (1, 3)),
                 ("(cc.Layer, cc.Layer...)", (1, None)), ("(handler:NODE, int)", (2, 2)),
                 ("(int?, int)", None), ("(int..., int)", None), ("int", None), ("(a b)", None)]
        for form, want in cases:
            self.assertEqual(reference.form_counts(form), want, form)

    def test_rows_come_from_the_file_and_both_ways_of_drifting_fail(self):
        forms = self.forms("""
            # comment
            cc.Node:setContentSize | m | (size) or (float, float) | the receiver
            cc.Node:scheduleUpdate | m | (handler, int) | nothing | the delta
            cc.Node:gone | m | () | nothing
            handler NODE | one string | ignored
            handler cc.Widget:addClickEventListener | the widget | ignored
            note cc.Widget:getPath | the file, which nothing writes
            note cc.Widget:gone | never asked for
            variable cc.Socket.url | a string: where it connects
            variable cc.Socket.gone | never asked for
            """)
        self.assertEqual(forms.row("cc.Node", "setContentSize"),
                         ["setContentSize", "m", "(size) or (float, float)", "the receiver"])
        self.assertEqual(forms.row("cc.Node", "scheduleUpdate")[3], "nothing; its handler gets the delta")
        self.assertEqual(forms.handler_note("cc.Widget", "addClickEventListener", "nothing"),
                         "nothing; its handler gets the widget")
        self.assertEqual(forms.noted("cc.Widget", "getPath", "string"), "string; the file, which nothing writes")
        self.assertEqual(forms.noted("cc.Widget", "getName", "string"), "string")
        self.assertEqual(forms.variable("cc.Socket", "url", False), "Variable `url` (read only): a string: where it connects.")
        forms.variable("cc.Socket", "unlisted", True)
        # A class whose functions a helper registers shows what the file lists.
        self.assertEqual(forms.listed("cc.Node"), ["gone", "scheduleUpdate", "setContentSize"])
        forms.row("cc.Node", "unlisted")
        forms.handler_note("cc.Widget", "addTouchEventListener", "nothing")
        forms.check_kinds([("NODE", "0"), ("MENU_CLICKED", "1")])
        with self.assertRaises(reference.bindgen.TableError) as raised:
            forms.check()
        text = str(raised.exception)
        for fragment in ("cc.Node:unlisted has no forms", "cc.Node:gone is registered by no hand-written binding",
                         "cc.Widget:addTouchEventListener takes a handler", "kind MENU_CLICKED has no handler line",
                         "note cc.Widget:gone names no function", "variable cc.Socket.unlisted has no line",
                         "variable cc.Socket.gone is given by no hand-written binding"):
            self.assertIn(fragment, text)

    def test_malformed_lines_are_refused_with_their_line(self):
        forms = self.forms("""
            cc.Node:a | x | () | nothing
            cc.Node:b | m | (int?, int) | nothing
            cc.Node:c | m | ()
            cc.Node:d | m | (handler:NOSUCH) | nothing
            handler NODE | one string
            note cc.Node:e
            variable cc.Node:f | a colon
            """)
        forms.row("cc.Node", "d")
        errors = "\n".join(forms.errors)
        for fragment in (":2: kind 'x'", ":3: forms '(int?, int)'", ":4: a function line", ":6: a handler line",
                         ":7: a note line", ":8: a variable line", "handler kind NOSUCH, which has no handler line"):
            self.assertIn(fragment, errors)


class KindsTable(unittest.TestCase):
    """Every kind a row uses is explained by a row of the kinds table."""

    def test_kinds_of_forms_and_results_are_found(self):
        text = "\n".join([
            "## cc.Body",
            "| `a` | m | (int[0..65536], vec2?, [TextHAlignment](numbers.md#x), cc.Node...) | bool: always |",
            "| `b` | s | ([handler:NODE](handlers.md#node), [handler kind](handlers.md)) | plain:cc.Director |",
            "| `c` | m | (never applies) | the receiver |",
            "| `d` | m | (ptr:cc.Mat4) | cc.Body, or nil |",
        ])
        self.assertEqual([k for k, _ in reference.kinds_used(text)],
                         ["int[0..65536]", "vec2", "enum(...)", "cc.Node", "bool", "handler:NODE", "handlerkind",
                          "plain:cc.Director", "ptr:cc.Mat4", "cc.Body"])
        reference.check_kinds({"cc.md": text})

    def test_a_kind_without_a_row_fails_naming_where_it_is_used(self):
        files = {"cc.md": "## cc.Body\n| `a` | m | (int, wibble?) | sprocket, or nil |\n"
                          "| `b` | m | () | ScriptHandlerMgr |\n\n## ScriptHandlerMgr\n"}
        with self.assertRaises(reference.bindgen.TableError) as raised:
            reference.check_kinds(files)
        text = str(raised.exception)
        self.assertIn("wibble in cc.md (a)", text)
        self.assertIn("sprocket in cc.md (a)", text)
        # A class the reference lists is a kind of its own.
        self.assertNotIn("ScriptHandlerMgr", text)


class TableNumbers(unittest.TestCase):
    """The numbers binding sources put into module, class and global tables,
    with the values the headers give them."""

    def test_every_way_of_setting_a_number_is_read_with_its_value(self):
        with tree({"engine/features/x/World.h": """
            namespace cairn {
            class World {
            public:
                static const int DRAW_NONE = 0;
                static const int DRAW_SHAPE = 1;
                static const int DRAW_JOINT = 2;
                static const int DRAW_ALL = DRAW_SHAPE | DRAW_JOINT;
            };
            }
            """, "engine/bindings/script_libs/x/Request.h": """
            namespace extra {
            class Request {
            public:
                enum Method { kGet = 0, kPost };
            };
            }
            """, "engine/bindings/scripting/lua-bindings/manual/x.cpp": """
            int reg(lua_State* L) {
                lua_pushstring(L, "cc.World");
                lua_rawget(L, LUA_REGISTRYINDEX);
                const struct { const char* name; int value; } masks[] = {
                    {"DRAW_NONE", cairn::World::DRAW_NONE}, {"DRAW_ALL", cairn::World::DRAW_ALL}};
                for (const auto& m : masks) {
                    lua_pushstring(L, m.name);
                    lua_pushnumber(L, m.value);
                    lua_rawset(L, -3);
                }
                lua_pop(L, 1);
                tolua_beginmodule(L, nullptr);
                tolua_beginmodule(L, "cc");
                const struct { const char* name; int value; } methods[] = {{"kCCGet", Request::kGet}};
                for (const auto& c : methods) tolua_constant(L, c.name, c.value);
                tolua_constant(L, "kCCPost", Request::kPost);
                tolua_cclass(L, "Request", "cc.Request", "cc.Ref", nullptr);
                tolua_constant(L, "kCCLoose", Request::kPost);
                tolua_endmodule(L);
                tolua_endmodule(L);
                lua_pushstring(L, "BIG");
                lua_pushnumber(L, static_cast<lua_Number>(FLT_MAX));
                lua_rawset(L, LUA_GLOBALSINDEX);
                return 0;
            }
            """}) as root:
            manual, enums = reference.Manual(root), reference.Enums(root)
            got = [(table, cls, key, enums.number(expr)) for table, cls, key, expr, _ in manual.numbers]
            self.assertEqual(got, [
                ("cc.World", "cc.World", "DRAW_NONE", "0"), ("cc.World", "cc.World", "DRAW_ALL", "3"),
                # Numbers set just before a class's registration go with it.
                ("cc", "cc.Request", "kCCGet", "0"), ("cc", "cc.Request", "kCCPost", "1"),
                ("cc", None, "kCCLoose", "1"), ("", None, "BIG", "3.4028234663853e+38")])
            lines = reference.class_numbers("cc.Request", manual, enums)
            self.assertIn("| `cc.kCCPost` | 1 |", lines)
            self.assertEqual(reference.class_numbers("cc.World", manual, enums)[-1], "| `cc.World.DRAW_ALL` | 3 |")

    def test_a_number_the_headers_do_not_give_is_an_error(self):
        with self.assertRaises(reference.bindgen.TableError) as raised:
            reference.number_lines([["cc", None, "kGone", "Gone::kGone", "x.cpp"]], reference.Enums("/nonexistent"),
                                   "Numbers:")
        self.assertIn("kGone", str(raised.exception))


class FunctionOrder(unittest.TestCase):
    def test_constructors_first_then_by_name(self):
        rows = [["visit", "m", "()", "x"], ["new", "new", "()", "x"], ["Create", "s", "()", "x"],
                ["addChild", "m", "()", "x"]]
        self.assertEqual([r[0] for r in reference.sorted_rows(rows)], ["new", "addChild", "Create", "visit"])


if __name__ == "__main__":
    unittest.main()
