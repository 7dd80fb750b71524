#!/usr/bin/env python3
"""Checks that GL state is set and asked for only through the state record.

Usage: check_gl_state.py PROJECT_ROOT

The record (engine/render/renderer/ccGLStateCache.h, namespace glstate) is
what the engine knows of GL state: it skips a set that changes nothing and
saves and restores what it holds, so one raw set behind its back leaves it
answering wrong, and a driver query stalls the pipeline to ask what it
already knows. Fails (exit 1), listing path:line: call, when a file under
engine/ or app/ (comments and string literals aside) calls
  - a raw set of a piece of state the record keeps (SETS), or a delete of an
    object it may hold bound (it has its own deletes, which forget it);
  - a driver state query: glIsEnabled or any glGet...v, except the object
    and status queries in QUERIES and the capability queries whose first
    argument CAPABILITY matches (limits of the implementation, not state).

tests/ is not scanned: tests ask GL for its state to compare the record
with it.

The compiler is the first net: the state calls are declared only in the
sources given their private root, and their names are poisoned everywhere
else (platform/GLStateNames.h; tests/tree/gl_state_spellings.py). This scan
is the second: it also reads what no build of this machine compiles without
that root (a header only the record or the tests include, a source behind a
platform's #if, a C source, which the forced include does not reach).
"""
import os
import re
import sys

# Files that are the record, or the gl* functions themselves, or the scripts'
# own gl rows: raw calls are what they are for.
EXEMPT = {
    'engine/render/renderer/ccGLStateCache.h': 'the record',
    'engine/render/renderer/ccGLStateCache.cpp': 'the record',
    'engine/os/platform/GL.h': 'defines the gl* forwarders',
    'engine/os/private/gl-state/GLStateCalls.h': 'defines the state gl* forwarders',
    'engine/os/platform/GL.cpp': 'loads the dispatch table',
    'engine/os/platform/GLRecorder.h': 'the test recorder of gl* calls',
    'engine/os/platform/GLRecorder.cpp': 'the test recorder of gl* calls',
    'engine/bindings/scripting/lua-bindings/manual/lua_cairn_gl_manual.cpp': "the scripts' own gl rows",
    'engine/bindings/scripting/lua-bindings/manual/GLLuaFunctions.inc': "the scripts' gl row list",
}

# The state calls, as the dispatch tables are built from them: the list the
# compiler's poisoning is made from too (tools/gen_gl_functions.py writes it).
FUNCTIONS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                         'engine/os/platform/GLFunctions.inc')


def state_calls(path=FUNCTIONS):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    found = set()
    for m in re.finditer(r'#define CAIRN_GL_STATE_\w*FUNCTIONS\(X\)((?:.*\\\n)*.*)', text):
        found.update('gl' + name for name in re.findall(r'X\([^,]+, (\w+),', m.group(1)))
    return frozenset(found)


# Queries of an object's own status or names, which the record does not keep.
QUERIES = frozenset('''
    glGetError glGetString glGetUniformLocation glGetAttribLocation
    glGetShaderiv glGetProgramiv glGetShaderInfoLog glGetProgramInfoLog
    glGetActiveAttrib glGetActiveUniform glGetShaderSource glGetAttachedShaders
'''.split())

STATE_QUERY = re.compile(r'glIsEnabled|glGet\w*v')
# The raw sets (and deletes of what the record may hold bound).
SETS = frozenset(name for name in state_calls() if not STATE_QUERY.fullmatch(name))
GENERAL_QUERIES = frozenset(('glGetIntegerv', 'glGetFloatv', 'glGetBooleanv'))
# First arguments of a general query that name a limit of the implementation.
# Only the forms the tree asks for: a new one is added here, by name.
CAPABILITY = re.compile(r'GL_MAX_\w+|GL_[A-Z]+_BITS|kConfigurationMax\w+')

SPECIAL = re.compile(r'[/"\']')
CALL = re.compile(r'(?<![\w.])(?<!->)(gl[A-Z]\w*)\s*\(\s*([A-Za-z_]\w*)?')
ANY_GL = re.compile(r'gl[A-Z]')
SOURCES = ('.cpp', '.h', '.inc', '.c')
REASON = ('GL state is set through the record (renderer/ccGLStateCache.h, glstate), which must see '
          'every set and answers for the driver; only capability, error and object queries go to GL')


def strip(text):
    """The text with comments and string and character literals blanked,
    newlines kept so that offsets still give lines."""
    out = []
    i, n = 0, len(text)

    def blank(s):
        out.append(re.sub(r'[^\n]', ' ', s))

    while i < n:
        m = SPECIAL.search(text, i)
        if not m:
            out.append(text[i:])
            break
        out.append(text[i:m.start()])
        i = m.start()
        c = text[i]
        if text.startswith('//', i):
            j = i
            while j < n and text[j] != '\n':
                # a backslash at the end of the line continues the comment
                j += 2 if text.startswith('\\\n', j) else 1
            blank(text[i:j])
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            blank(text[i:j])
            i = j
        elif c in '"\'':
            word = word_before(text, i)
            if c == "'" and word and word not in ('u8', 'u', 'U', 'L'):
                out.append(c)  # a digit separator: 1'000
                i += 1
                continue
            raw = re.match(r'([^()\\\s"]{0,16})\(', text[i + 1:i + 18]) if c == '"' and word in ('R', 'u8R', 'uR', 'UR', 'LR') else None
            if raw:
                end = text.find(')' + raw.group(1) + '"', i)
                j = n if end < 0 else end + len(raw.group(1)) + 2
            else:
                j = i + 1
                while j < n and text[j] != c and text[j] != '\n':
                    j += 2 if text[j] == '\\' else 1
                j = min(j + 1, n)
            out.append(c)
            blank(text[i + 1:j])
            i = j
        else:
            out.append(c)  # a lone slash
            i += 1
    return ''.join(out)


def word_before(text, i):
    """The identifier characters just before i: a literal's prefix (u8, L,
    R, u8R...) or, before a quote, the digits of a number with separators."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == '_'):
        j -= 1
    return text[j:i]


def raw_calls(text):
    """(line, call) of each forbidden call in a source's text."""
    if not ANY_GL.search(text):
        return []
    code = strip(text)
    found = []
    for m in CALL.finditer(code):
        name, first = m.group(1), m.group(2)
        if name in QUERIES:
            continue
        if name in GENERAL_QUERIES and first and CAPABILITY.fullmatch(first):
            continue
        if name in SETS:
            call = name
        elif STATE_QUERY.fullmatch(name):
            call = f'{name}({first})' if first else name
        else:
            continue
        found.append((code.count('\n', 0, m.start()) + 1, call))
    return found


def sources(root, tops=('engine', 'app')):
    for top in tops:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')


def scan(argv, doc, tops, exempt, find, summary):
    """A tree check's run: each source under `tops` but those in `exempt`
    goes through find(rel, text), which lists (line, what) problems; they
    are printed as path:line: what, then the count and `summary`. The exit
    status: 1 with problems, 0 without, 2 when the root is not the tree."""
    if len(argv) != 2:
        print(doc.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    if not os.path.isdir(os.path.join(root, 'engine')):
        print(f'{root} holds no engine/')
        return 2
    problems = []
    for rel in sources(root, tops):
        if rel in exempt:
            continue
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            problems += [f'{rel}:{line}: {what}' for line, what in find(rel, f.read())]
    if problems:
        print('\n'.join(problems))
        print(f'{len(problems)} {summary}')
    return 1 if problems else 0


def main():
    return scan(sys.argv, __doc__, ('engine', 'app'), EXEMPT, lambda rel, text: raw_calls(text),
                f'raw GL state calls: {REASON}')


if __name__ == '__main__':
    sys.exit(main())
