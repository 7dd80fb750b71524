"""check_file_opens.py on small trees: an open by path outside the one open
fails and is named by file and line; the one open itself, the sites it
allows, other functions named open, and opens in comments or strings do
not."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(TOOLS, 'check_file_opens.py')


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {'engine/base/Empty.h': '#pragma once\n', **files}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        p = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)
        return p.returncode, p.stdout


def body(*lines):
    return 'void f() {\n' + ''.join(f'    {line}\n' for line in lines) + '}\n'


class CheckFileOpensTest(unittest.TestCase):
    def test_cases(self):
        # (name, files, expected exit status, lines the output must hold)
        cases = [
            ('the one open opens raw', {'engine/base/base/FileOpen.cpp': body('int fd = ::open(p, O_RDONLY);')}, 0, []),
            ('the C and POSIX opens',
             {'engine/frame/core/A.cpp': body('FILE* f = fopen(p, "wb");', 'f = std::fopen(p, "rb");',
                                               'int fd = ::open(p, O_RDONLY);', 'if (open(p, O_RDONLY) < 0) return;',
                                               'freopen(p, "r", stdin);', 'fd = x ? openat(d, p, 0) : -1;')},
             1, ['engine/frame/core/A.cpp:2: fopen', 'engine/frame/core/A.cpp:3: fopen', 'engine/frame/core/A.cpp:4: open',
                 'engine/frame/core/A.cpp:5: open', 'engine/frame/core/A.cpp:6: freopen', 'engine/frame/core/A.cpp:7: openat']),
            ('the file streams, in the shell too',
             {'app/B.cpp': '#include <fstream>\n' + body('std::ifstream in(p);', 'std::ofstream out(p);', 'fstream io;')},
             1, ['app/B.cpp:3: std::ifstream', 'app/B.cpp:4: std::ofstream', 'app/B.cpp:5: fstream']),
            ('a library that opens by path itself',
             {'engine/os/platform/C.cpp': body('FT_New_Face(ft, p, 0, &face);', 'sf_open(p, SFM_READ, &info);',
                                               'unzFile z = unzOpen64(p);', 'doc.LoadFile(p);'),
              'libs/x/D.cpp': body('sqlite3_open(p, &db);')},
             1, ['engine/os/platform/C.cpp:2: FT_New_Face', 'engine/os/platform/C.cpp:3: sf_open',
                 'engine/os/platform/C.cpp:4: unzOpen64', 'engine/os/platform/C.cpp:5: LoadFile', 'libs/x/D.cpp:2: sqlite3_open']),
            ('other functions named open, and declarations',
             {'engine/features/audio/E.cpp': 'bool open(const char* path);\nstd::unique_ptr<F> open(int);\n' +
              body('decoder.open(p);', 'face = os::FontFace::open(p, 12);', 'request->open("GET", url);',
                   'os::openForReading(p, "E");', 'FT_New_Memory_Face(ft, b, n, 0, &face);')}, 0, []),
            ('opens inside comments and literals',
             {'engine/graph/F.cpp': body('// fopen(p, "rb");', '/* std::ifstream in(p); */',
                                         'log("cannot open(%s)", p);', 'log("fopen(p)");')}, 0, []),
            ('an allowed site passes, the same call beside it does not',
             {'engine/os/platform/NetworkInfo.cpp': body('std::ifstream random("/dev/urandom", std::ios::binary);',
                                                         'std::ifstream in(path);')},
             1, ['engine/os/platform/NetworkInfo.cpp:3: std::ifstream']),
            ('a test may open what it likes', {'tests/cpp/G.cpp': body('FILE* f = fopen(p, "rb");')}, 0, []),
        ]
        for name, files, code, lines in cases:
            with self.subTest(name):
                got, out = run(files)
                self.assertEqual(got, code, out)
                found = [line for line in out.splitlines() if line.split(': ')[0].count(':') == 1]
                self.assertEqual(found, lines, out)
                if code:
                    self.assertIn('base/FileOpen.h', out.splitlines()[-1])

    def test_a_root_without_an_engine_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            p = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)
            self.assertEqual(p.returncode, 2)
            self.assertIn('holds no engine/', p.stdout)


if __name__ == '__main__':
    unittest.main()
