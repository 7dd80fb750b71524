"""check_includes.py on small trees: the folders come from the build's
tier lists at any depth, so a loop between nested folders fails as one
between top-level folders does."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'check_includes.py')

CMAKE = '''# the tiers
set(tier_base     base)
set(tier_kits     ui editor/studio editor/studio/readers
                  editor/studio/loaders)
'''


def run(files, cmake=CMAKE):
    with tempfile.TemporaryDirectory() as root:
        engine = os.path.join(root, 'engine')
        os.makedirs(engine)
        with open(os.path.join(engine, 'CMakeLists.txt'), 'w') as f:
            f.write(cmake)
        for rel, includes in files.items():
            path = os.path.join(engine, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(''.join(f'#include "{i}"\n' for i in includes))
        p = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)
        return p.returncode, p.stdout


class CheckIncludesTest(unittest.TestCase):
    def test_cases(self):
        below = {
            'kits/editor/studio/Base.h': ['base/Log.h'],
            'kits/editor/studio/readers/Reader.h': ['editor/studio/Base.h'],
            'kits/editor/studio/loaders/Loader.cpp': ['editor/studio/readers/Reader.h', 'ui/Widget.h'],
            'kits/ui/Widget.h': [],
            'base/base/Log.h': [],
        }
        cases = [
            ('folders that include only those below', {}, 0, None),
            ('a loop between a folder and one nested in it',
             {'kits/editor/studio/Base.cpp': ['editor/studio/loaders/Loader.h'],
              'kits/editor/studio/loaders/Loader.h': []},
             1, 'include loop of 3 folders (3 include lines): '
                'kits/editor/studio kits/editor/studio/loaders kits/editor/studio/readers'),
            ('a loop through a folder the build does not list',
             {'kits/other/Extra.h': ['ui/Widget.h'], 'kits/ui/Widget.cpp': ['other/Extra.h']},
             1, 'include loop of 2 folders (2 include lines): kits/other kits/ui'),
            ('a climbing include', {'kits/ui/Widget.cpp': ['../editor/studio/Base.h']},
             1, 'engine/kits/ui/Widget.cpp:1: climbing include "../editor/studio/Base.h"'),
        ]
        for name, extra, code, line in cases:
            with self.subTest(name):
                got, out = run({**below, **extra})
                self.assertEqual(got, code, out)
                if line:
                    self.assertIn(line, out.splitlines())

    def test_a_tree_without_tier_lists_fails(self):
        got, out = run({'kits/ui/Widget.h': []}, cmake='project(x)\n')
        self.assertEqual(got, 1)
        self.assertIn('lists no tier folders', out)


if __name__ == '__main__':
    unittest.main()
