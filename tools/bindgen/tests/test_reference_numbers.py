"""How reference.py finds an enumeration (by its whole scope, through the
aliases that name it elsewhere) and the program that checks the values
numbers.md lists against the compiler's. A wrong number there sends a
script's author to the wrong value."""
import os
import subprocess
import sys
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import reference  # noqa: E402
from test_reference import tree  # noqa: E402

CXX = os.environ.get("CAIRN_BINDGEN_CXX")


class EnumerationScopes(unittest.TestCase):
    def test_an_enumeration_is_found_by_its_whole_scope_only(self):
        # Two enumerations of one name in one namespace, one of them in a
        # file that sorts first; an alias in a class naming one of the
        # namespace; braces of inline bodies and initialisers on the way.
        with tree({"engine/bindings/net/Request.h": """
            namespace cairn { namespace extension {
            class Request {
            public:
                enum State { kStateIdle = 0, kStateDone };
                void reset() { if (busy) { busy = false; } }
                int table[2] = {1, 2};
                bool busy = false;
            };
            }}
            """, "engine/kits/controls/Control.h": """
            #define CONTROL_OPEN {
            namespace cairn::extension {
            struct Base { int n{0}; };
            class Control : public Base {
            public:
                enum class State : int { NORMAL = 1, HIGHLIGHTED = 2, DISABLED = 4 };
                const char* label() const { return "}"; }
                enum class Hidden { A };
            };
            }
            """, "engine/graph/d/Host.h": """
            namespace cairn {
            enum class HostProjection { _2D, _3D, CUSTOM, DEFAULT = _3D };
            void draw() { enum class Local { X = 9 }; }
            }
            """, "engine/graph/d/Director.h": """
            namespace cairn {
            class Director {
            public:
                using Projection = HostProjection;
                typedef Projection Legacy;
            };
            namespace {
            enum class Quiet { Q = 3 };
            }
            }
            """}) as root:
            enums = reference.Enums(root)
            self.assertEqual(enums.find("cairn::extension::Control::State"),
                             [("NORMAL", "1"), ("HIGHLIGHTED", "2"), ("DISABLED", "4")])
            self.assertEqual(enums.find("cairn::extension::Request::State"), [("kStateIdle", "0"), ("kStateDone", "1")])
            self.assertEqual(enums.find("cairn::extension::Control::Hidden"), [("A", "0")])
            projection = [("_2D", "0"), ("_3D", "1"), ("CUSTOM", "2"), ("DEFAULT", "1")]
            self.assertEqual(enums.find("cairn::Director::Projection"), projection)
            self.assertEqual(enums.find("cairn::Director::Legacy"), projection)
            self.assertEqual(enums.resolve("cairn::Director::Projection")[0], "cairn::HostProjection")
            self.assertEqual(enums.find("cairn::Quiet"), [("Q", "3")])
            # No other enumeration of the same last name answers for a
            # scope that has none.
            for missing in ("cairn::State", "cairn::Control::State", "extension::Control::State",
                            "cairn::Local", "cairn::draw::Local", "cairn::Widget::Missing"):
                self.assertIsNone(enums.find(missing), missing)


NUMBERS_H = """\
#pragma once
namespace cairn {
class Widget {
public:
    enum class Type : int { NONE, FIRST = 4, ODD = sizeof(int), NEXT };
};
enum Flags : unsigned { kHigh = 0x80000000u };
}
"""


@unittest.skipUnless(CXX, "CAIRN_BINDGEN_CXX names no compiler")
class NumbersAgainstTheCompiler(unittest.TestCase):
    def run_program(self, root, numbers):
        enums = reference.Enums(root)
        src = os.path.join(root, "numbers.cpp")
        with open(src, "w", encoding="utf-8") as f:
            f.write(reference.numbers_program(enums, numbers))
        exe = os.path.join(root, "numbers")
        built = subprocess.run([CXX, "-std=c++17", "-Wall", "-Wextra", "-Werror", "-I", os.path.join(root, "engine", "graph"),
                                src, "-o", exe], capture_output=True, text=True)
        if built.returncode != 0:
            return None, built.stderr
        ran = subprocess.run([exe], capture_output=True, text=True, timeout=60)
        return ran.returncode, ran.stdout

    def test_each_listed_value_is_the_compilers(self):
        with tree({"engine/graph/w/Widget.h": NUMBERS_H}) as root:
            listed = "\n".join("| `%s` | %s |" % r for r in reference.Enums(root).find("cairn::Widget::Type"))
            numbers = textwrap.dedent("""\
                # Numbers

                ## Handler kinds

                `cairn::Flags`: what handlers get.

                | Name | Value |
                | --- | --- |
                | `kHigh` | 2147483648 |

                ## cairn::Widget::Type

                | Name | Value |
                | --- | --- |
                """) + listed + "\n\n## cairn::Widget::Gone\n\n(its declaration was not found)\n"
            status, out = self.run_program(root, numbers)
            self.assertEqual(status, 1, out)
            # What the headers' text cannot say, the compiler does; a
            # section without values fails by name.
            self.assertIn("cairn::Widget::Type::ODD: docs/lua/numbers.md says sizeof(int), the engine 4", out)
            self.assertIn("cairn::Widget::Type::NEXT: docs/lua/numbers.md says ?, the engine 5", out)
            self.assertIn("cairn::Widget::Gone: docs/lua/numbers.md lists no values for it", out)
            self.assertNotIn("FIRST", out)
            self.assertNotIn("kHigh", out)
            self.assertIn("5 values compared, 3 wrong or missing", out)

    def test_a_name_the_enumeration_does_not_have_fails_the_build(self):
        with tree({"engine/graph/w/Widget.h": NUMBERS_H}) as root:
            status, err = self.run_program(root, "## cairn::Widget::Type\n\n| Name | Value |\n| --- | --- |\n"
                                                 "| `kStateIdle` | 0 |\n")
            self.assertIsNone(status)
            self.assertIn("kStateIdle", err)


if __name__ == "__main__":
    unittest.main()
