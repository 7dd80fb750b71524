"""The argument kinds that signatures.py writes for the binding walk."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SIGNATURES = os.path.join(os.path.dirname(HERE), "signatures.py")

TABLE = """\
module cc
opener luaopen_test
order cc.Widget
class cc.Widget : cc.Ref
  cpp cairn::Widget
  header scene2d/Widget.h
  new
  m setSize (size) | (float, float) N=1
  m setLabel (string, int[0..64]=1)
  m setOpacity (ubyte, =true)
  m init (none) -> bool
  m getLabel () -> string body=lua_widget_getLabel
  s create (cc.Node?, vector:cc.Sprite, ref:cc.OBB) -> cc.Widget
"""


def run(table):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "widget.tbl"), "w") as f:
            f.write(textwrap.dedent(table))
        out = os.path.join(d, "sigs.lua")
        res = subprocess.run([sys.executable, SIGNATURES, "--tables", d, "--out", out],
                             capture_output=True, text=True)
        text = ""
        if os.path.exists(out):
            with open(out) as f:
                text = f.read()
        return res.returncode, text, res.stderr


class SignaturesTest(unittest.TestCase):
    def test_forms_keep_the_kinds_a_lua_caller_passes(self):
        rc, text, err = run(TABLE)
        self.assertEqual(rc, 0, err)
        cases = [
            ('["new"] = {"new", {}}', "the constructor, without arguments"),
            ('["setSize"] = {"m", {"size"}, {"float", "float"}}', "each try of an overload set"),
            ('["setLabel"] = {"m", {"string", "?int[0..64]"}}', "bounds kept, the optional one marked"),
            ('["setOpacity"] = {"m", {"ubyte"}}', "a fixed argument takes no Lua value"),
            ('["create"] = {"s", {"cc.Node", "vector:cc.Sprite", "ref:cc.OBB"}}', "object kinds, nullable mark dropped"),
        ]
        for line, why in cases:
            with self.subTest(why):
                self.assertIn(line, text)
        self.assertNotIn('"init"', text, "a form that never applies is left out, and with it the entry")
        self.assertNotIn('"getLabel"', text, "a hand-written entry declares no forms")

    def test_a_table_that_does_not_parse_is_an_error(self):
        rc, _, err = run("module cc\nclass cc.X\n  m f (int\n")
        self.assertNotEqual(rc, 0)
        self.assertIn("signatures:", err)


if __name__ == "__main__":
    unittest.main()
