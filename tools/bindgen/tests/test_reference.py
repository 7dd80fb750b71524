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
                tolua_endmodule(L);
                tolua_cclass(L, "Loose", "Loose", "", nullptr);
                tolua_endmodule(L);
                lua_pushstring(L, kType);
                lua_rawget(L, LUA_REGISTRYINDEX);
                lua_pushstring(L, "close");
                lua_pushcclosure(L, socket_close, 0);
                lua_rawset(L, -3);
                addToClass(L, "cc.Reader", "load", reader_load);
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
            self.assertEqual(set(manual.installed["cc.Socket"]), {"open", "close"})
            self.assertEqual(set(manual.installed["cc.Reader"]), {"load"})
            self.assertEqual(manual.classes["cc.Socket"][0], "cc.Ref")
            self.assertIn("cc.Loose", manual.classes)
            self.assertEqual({"StubA", "StubB"} & set(manual.classes), {"StubA", "StubB"})
            self.assertEqual(manual.helpers, {"StubA", "StubB"})


if __name__ == "__main__":
    unittest.main()
