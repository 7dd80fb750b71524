"""check_gl_state.py on small trees: a raw GL state call outside the record
fails and is named by file and line; the record's own calls, capability
queries, and calls in comments or strings do not."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(TOOLS, 'check_gl_state.py')
PROJECT = os.path.dirname(TOOLS)

RECORD = 'engine/render/renderer/ccGLStateCache.cpp'
NODE = 'engine/graph/scene2d/Node.cpp'


def write(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)


def check(root):
    p = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)
    return p.returncode, p.stdout


def run(files):
    with tempfile.TemporaryDirectory() as root:
        write(root, {'engine/base/Empty.h': '#pragma once\n', **files})
        return check(root)


def body(*lines):
    return 'void f() {\n' + ''.join(f'    {line}\n' for line in lines) + '}\n'


class CheckGLStateTest(unittest.TestCase):
    def test_cases(self):
        # (name, files, expected exit status, lines the output must hold)
        cases = [
            ('the record sets and asks for state raw',
             {RECORD: body('glEnable(GL_BLEND);', 'glGetIntegerv(GL_VIEWPORT, v);', 'glUseProgram(p);')}, 0, []),
            ('a raw set above the render tier',
             {'engine/graph/scene2d/Sprite.cpp': body('int a = 0;', 'glEnable(GL_BLEND);', '::glDisable(GL_BLEND);')},
             1, ['engine/graph/scene2d/Sprite.cpp:3: glEnable', 'engine/graph/scene2d/Sprite.cpp:4: glDisable']),
            ('a raw set in the shell', {'app/AppDelegate.cpp': body('glViewport(0, 0, w, h);')},
             1, ['app/AppDelegate.cpp:2: glViewport']),
            ('a state query outside the record', {'engine/render/renderer/Fbo.cpp': body('glGetIntegerv(GL_VIEWPORT, v);')},
             1, ['engine/render/renderer/Fbo.cpp:2: glGetIntegerv(GL_VIEWPORT)']),
            ('a query of what an attribute array holds',
             {'engine/render/image/Painter.cpp': body('glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);',
                                                      'on = glIsEnabled(GL_BLEND);')},
             1, ['engine/render/image/Painter.cpp:2: glGetVertexAttribiv', 'engine/render/image/Painter.cpp:3: glIsEnabled(GL_BLEND)']),
            ('a query whose name the check cannot read', {'engine/graph/A.cpp': body('glGetIntegerv(pname, &v);')},
             1, ['engine/graph/A.cpp:2: glGetIntegerv(pname)']),
            ('capability, error and object queries',
             {'engine/frame/core/Configuration.cpp': body(
                 'glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);', 'glGetIntegerv( GL_STENCIL_BITS , &v);',
                 'glGetIntegerv(kConfigurationMaxSamples, &v);', 'glGetFloatv(GL_MAX_VIEWPORT_DIMS, d);',
                 'glGetShaderiv(s, GL_COMPILE_STATUS, &ok);', 'glGetProgramiv(p, GL_LINK_STATUS, &ok);',
                 'e = glGetError();', 's = glGetString(GL_VERSION);', 'l = glGetUniformLocation(p, "u");')}, 0, []),
            ('the record\'s functions and the dispatch table\'s fields',
             {'engine/graph/B.cpp': body('glstate::setDepthTest(true);', 'glstate::enableVertexAttribs(1);',
                                         'gl::g_table.Enable(GL_BLEND);', 'gl->glEnable(GL_BLEND);',
                                         'glDrawArrays(GL_TRIANGLES, 0, 3);')}, 0, []),
            ('a longer name is its own call, not a prefix of another',
             {'engine/graph/C.cpp': body('glEnableVertexAttribArray(0);')},
             1, ['engine/graph/C.cpp:2: glEnableVertexAttribArray']),
            ('a call split over lines is named at its first',
             {'engine/graph/D.cpp': body('glBlendFunc', '    (GL_ONE, GL_ZERO);')}, 1, ['engine/graph/D.cpp:2: glBlendFunc']),
            ('calls inside comments and literals',
             {'engine/graph/E.cpp': body('// glEnable(GL_BLEND);', '/* glDisable(GL_BLEND);', '   glClear(0); */',
                                         'log("glViewport(0, 0, 1, 1)");', "char q = '\"'; int n = 1'000;",
                                         'auto s = R"x(glUseProgram(0); ")" )x";', 'auto t = u8"\\"glClear(0)";',
                                         '// continued \\', 'glScissor(0, 0, 1, 1);')}, 0, []),
            ('calls after comments, literals, raw strings and digit separators keep their lines',
             {'engine/graph/F.cpp': body('/* a', '   b */ x = "/*"; y = \'"\'; z = R"(', ")\";", 'glDepthMask(GL_FALSE);',
                                         "n = 1'000; c = L'\"'; glClearStencil(0);")},
             1, ['engine/graph/F.cpp:5: glDepthMask', 'engine/graph/F.cpp:6: glClearStencil']),
            ('a test file may ask GL', {'tests/cpp/GLStateTest.cpp': body('glGetIntegerv(GL_VIEWPORT, v);')}, 0, []),
        ]
        for name, files, code, lines in cases:
            with self.subTest(name):
                got, out = run(files)
                self.assertEqual(got, code, out)
                found = [line for line in out.splitlines() if ': gl' in line]
                self.assertEqual(found, lines, out)
                if code:
                    self.assertIn('ccGLStateCache.h', out.splitlines()[-1])

    def test_a_raw_call_added_to_the_tree_above_the_render_tier_fails(self):
        # The real files: the record, whose raw calls pass, and a node, clean
        # until one raw set is added to it.
        with tempfile.TemporaryDirectory() as root:
            for rel in (RECORD, RECORD[:-4] + '.h', NODE):
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                shutil.copyfile(os.path.join(PROJECT, rel), os.path.join(root, rel))
            got, out = check(root)
            self.assertEqual(got, 0, out)
            with open(os.path.join(root, NODE), 'a') as f:
                f.write('void f() { glDepthMask(GL_FALSE); }\n')
            with open(os.path.join(root, NODE)) as f:
                added = len(f.readlines())
            got, out = check(root)
            self.assertEqual(got, 1, out)
            self.assertIn(f'{NODE}:{added}: glDepthMask', out.splitlines())

    def test_a_root_without_an_engine_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            got, out = check(root)
            self.assertEqual(got, 2)
            self.assertIn('holds no engine/', out)


if __name__ == '__main__':
    unittest.main()
