#!/usr/bin/env python3
"""Checks that every file is opened through the engine's one open.

Usage: check_file_opens.py PROJECT_ROOT

base/FileOpen.h opens a path without waiting on what it names and takes only
regular files (for reading folders too), and bounds a whole-file read. An
open anywhere else of a path a script or a file can name waits for a FIFO's
other end, or reads /dev/zero for ever, on whatever thread made it. Fails
(exit 1), listing path:line: call, when a file under engine/, app/ or libs/
(comments and string literals aside) opens by path itself:
  - the C and POSIX opens (fopen, freopen, open, open64, openat, creat), the
    C++ file streams, or
  - a library's own open by path (LIBRARY_OPENS): the library then opens
    the file with no such care. Such libraries get a descriptor, a stream or
    memory from the one open instead.
A site listed in ALLOWED opens a path no script and no file can name, or
cannot be handed a descriptor; the reason says which.

tests/ is not scanned: tests make FIFOs and devices to open.
"""
import re
import sys

from check_gl_state import scan, strip

# The one open itself.
EXEMPT = {
    'engine/base/base/FileOpen.cpp': 'the one open',
}

# (file, text on the line) -> why that open may stay.
ALLOWED = {
    ('engine/base/base/ZipUtils.cpp', 'unzOpen2_64'):
        "minizip opens through the functions given it: openZipArchive's open is the one open, "
        "and the other archive is memory",
    ('libs/lsqlite3/lsqlite3.cpp', 'sqlite3_open_v2'):
        'SQLite opens, locks and journals its database files itself, by path, and takes no descriptor; '
        'it fails at once on a FIFO (a disk I/O error) and reads a device as an empty database',
    ('engine/os/platform/NetworkInfo.cpp', '"/dev/urandom"'):
        "the engine's own source of random bytes: a device it means to read, 16 bytes of it",
    ('engine/os/platform/OnDemandLibraries.cpp', 'soname'):
        'its open is dlopen of a library the engine names',
    ('app/LuaCallFunKit.cpp', '"/proc/'):
        "the kernel's figures for this process, at paths the shell names",
    ('app/AppDelegateNatives.cpp', '/capacity"'):
        "the kernel's battery level in sysfs, at a path the shell names",
    ('engine/kits/extension/assets-manager/ZipUnpacker.cpp', 'O_NOFOLLOW'):
        'creates files in a staging folder it has just made empty, without following links: '
        'nothing there is what a script or a file put there',
}

POSIX_OPENS = ('fopen', 'fopen64', 'freopen', 'open', 'open64', 'openat', 'creat')
LIBRARY_OPENS = frozenset('''
    FT_New_Face sf_open sqlite3_open sqlite3_open_v2 sqlite3_open16 unzOpen unzOpen64 unzOpen2 unzOpen2_64
    zipOpen zipOpen64 zipOpen2 zipOpen2_64 gzopen gzopen64 LoadFile SaveFile TIFFOpen png_init_io
    jpeg_stdio_src jpeg_stdio_dest luaL_loadfile luaL_dofile
'''.split())

CALL = re.compile(r'\b([A-Za-z_]\w*)\s*\(')
STREAM = re.compile(r'(?<![<\w])(?:std::)?(?:basic_)?[io]?fstream\b')
# What may stand just before a call of the POSIX names on its line; after
# anything else (a type, `*`, `&`) the name is declared, and after `.`, `->`
# or `X::` it is another function of that name.
CALL_CONTEXT = re.compile(r'(?:^|[=(,;{}!?:|&+\-\[]|\breturn|\bstd::|(?<![\w:])::)\s*$')
MEMBER = re.compile(r'(?:\.|->|(?<!\bstd)(?<=\w)::)\s*$')
REASON = ('open files through base/FileOpen.h (os::openForReading, os::openForWriting, os::readWholeFile, ...): '
          'it takes no FIFO or device and bounds a whole-file read')


def opens(text):
    """(line, call) of each open by path in a source's text."""
    code = strip(text)
    found = []
    for m in CALL.finditer(code):
        name = m.group(1)
        if name in POSIX_OPENS:
            before = code[code.rfind('\n', 0, m.start()) + 1:m.start()]
            if MEMBER.search(before) or not CALL_CONTEXT.search(before):
                continue
        elif name not in LIBRARY_OPENS:
            continue
        found.append((code.count('\n', 0, m.start()) + 1, name))
    for m in STREAM.finditer(code):
        found.append((code.count('\n', 0, m.start()) + 1, m.group(0)))
    return sorted(found)


def outside_allowed(rel, text):
    lines = text.split('\n')
    return [(line, call) for line, call in opens(text)
            if not any(path == rel and token in lines[line - 1] for path, token in ALLOWED)]


def main():
    return scan(sys.argv, __doc__, ('engine', 'app', 'libs'), EXEMPT, outside_allowed,
                f'opens by path outside the one open: {REASON}')


if __name__ == '__main__':
    sys.exit(main())
