#!/usr/bin/env python3
"""Every spelling of a raw GL state call fails to compile above the record.

Usage: gl_state_spellings.py BUILD_DIR

Each case is a small source. It is compiled (syntax only) with the very
command the build gives a source of each place above the state record (its
tier's include roots, definitions, forced include and warnings, taken from
BUILD_DIR/compile_commands.json) and must fail there, for the reason the
case names; and with the command of the record's own source, where it must
compile, so that a case cannot pass by being broken. Exit 1 lists each case
that did otherwise.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# Where a source must not reach the state calls: a module of each tier above
# the record (the render tier's other sources included), the generated
# bindings, the bindings' hand-written rows, and the shell. Matched against
# the object a command writes.
ABOVE = {
    'render': r'/cairn_render_renderer\.dir/',
    'graph': r'/cairn_graph_scene2d\.dir/',
    'features': r'/cairn_features_3d\.dir/',
    'kits': r'/cairn_kits_ui\.dir/',
    'bindings': r'/cairn_bindings_scripting_lua_bindings_manual\.dir/',
    'generated bindings': r'/cairn_lua_bindings_generated\.dir/',
    'shell': r'/cairn_shell\.dir/',
}
# The record's own source: what the state calls are for.
RECORD = 'engine/render/renderer/ccGLStateCache.cpp'

PRIVATE_ROOT = 'engine/os/private'

PRELUDE = '#include "platform/GL.h"\n'

# (name, code at namespace scope, code in a function, a pattern the failure
# above must match, whether the record's place compiles it)
CASES = [
    ('a call', '', 'glEnable(GL_BLEND);', 'poison', True),
    ('a call by the global name', '', '::glDisable(GL_BLEND);', 'poison', True),
    ('the address of the forwarder', '', 'auto f = &glEnable; f(GL_BLEND);', 'poison', True),
    ('a call in parentheses', '', '(glDepthMask)(GL_FALSE);', 'poison', True),
    ('a driver state query', '', 'GLint v[4] = {}; glGetIntegerv(GL_VIEWPORT, v); (void)glIsEnabled(GL_BLEND);',
     'poison', True),
    ('a using-declaration', 'namespace spelling { using ::glEnable; }', 'spelling::glEnable(GL_BLEND);', 'poison',
     True),
    ('a macro', '#define SPELLING_ENABLE glEnable', 'SPELLING_ENABLE(GL_BLEND);', 'poison', True),
    ('a name pasted by a macro', '#define SPELLING_GL(name) gl##name', 'SPELLING_GL(Enable)(GL_BLEND);', 'poison',
     True),
    ('an extern redeclaration of the driver\'s entry point',
     'namespace spelling { extern "C" void glEnable(GLenum); }', 'spelling::glEnable(GL_BLEND);', 'poison', True),
    ('the state calls declared from the shared list',
     '#define SPELLING_DECLARE(ret, name, params, args) extern "C" ret gl##name params;\n'
     'namespace spelling { CAIRN_GL_STATE_FUNCTIONS(SPELLING_DECLARE) }',
     'spelling::glEnable(GL_BLEND);', 'poison', True),
    ('the state table\'s member', '', '::cairn::gl::g_stateTable.Enable(GL_BLEND);', 'poison', True),
    ('a member pointer into the state table', '',
     'auto m = &::cairn::gl::StateTable::Enable; (::cairn::gl::g_stateTable.*m)(GL_BLEND);', 'poison', True),
    ('an extern redeclaration of the state table', 'namespace cairn { namespace gl { extern StateTable g_stateTable; } }',
     '::cairn::gl::g_stateTable.Disable(GL_BLEND);', 'poison', True),
    ('the state calls a table brings', '',
     '::cairn::gl::stateEntriesOf(::cairn::gl::g_table)->Enable(GL_BLEND);', 'poison', True),
    # GCC does not report a missing header that __has_include already looked
    # for (the forced include does); the names stay poisoned all the same.
    ('the state calls\' header', '#include "gl-state/GLStateCalls.h"', 'glEnable(GL_BLEND);',
     r'gl-state/GLStateCalls\.h|poison', True),
    ('the entry point by name from EGL', '#include <EGL/egl.h>',
     'auto f = reinterpret_cast<void (*)(GLenum)>(eglGetProcAddress("glEnable")); f(GL_BLEND);', 'poison', True),
    ('the entry point by name from the loader', '#include <dlfcn.h>',
     'auto f = reinterpret_cast<void (*)(GLenum)>(dlsym(RTLD_DEFAULT, "glEnable")); f(GL_BLEND);', 'poison', True),
    # The table every tier sees holds no state call, in any place: the record
    # reaches them through the state table, as the cases above do.
    ('a state call as a member of the shared table', '', '::cairn::gl::g_table.Enable(GL_BLEND);', 'Enable', False),
]


def source(top, body):
    return f'{PRELUDE}{top}\nvoid glStateSpelling() {{\n    {body}\n}}\n'


def command_for(entries, pattern=None, file=None):
    """The command of `file`, or of the first source whose object matches
    `pattern` and which is not given the state calls' root."""
    for e in entries:
        args = e.get('arguments') or shlex.split(e['command'])
        if file and os.path.normpath(e['file']).endswith(file):
            return args, e['directory']
        if (pattern and '-o' in args and re.search(pattern, '/' + args[args.index('-o') + 1]) and
                not any(a.rstrip('/').endswith(PRIVATE_ROOT) for a in args)):
            return args, e['directory']
    return None, None


def compile_with(args, directory, path):
    """The command with `path` in place of its source and no object written."""
    out = []
    skip = False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a in ('-o', '-c'):
            skip = True
            continue
        if a in ('-MD', '-MMD'):
            continue
        if a in ('-MF', '-MT', '-MQ'):
            skip = True
            continue
        out.append(a)
    # Drop the source: the last argument that is not an option.
    for i in range(len(out) - 1, 0, -1):
        if not out[i].startswith('-') and out[i].endswith(('.cpp', '.cxx', '.cc')):
            del out[i]
            break
    cmd = out + ['-fsyntax-only', '-x', 'c++', path]
    # The launcher (ccache) is not needed to parse one file.
    if os.path.basename(cmd[0]) == 'ccache':
        cmd = cmd[1:]
    p = subprocess.run(cmd, cwd=directory, capture_output=True, text=True)
    return p.returncode == 0, p.stderr


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(os.path.join(sys.argv[1], 'compile_commands.json'), encoding='utf-8') as f:
        entries = json.load(f)
    places = {}
    for place, pattern in ABOVE.items():
        args, directory = command_for(entries, pattern=pattern)
        if not args:
            print(f'no compile command for {place} ({pattern}) in the build tree')
            return 2
        places[place] = (args, directory)
    record = command_for(entries, file=RECORD)
    if not record[0]:
        print(f'no compile command for {RECORD}')
        return 2

    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for i, (name, top, body, reason, compiles_in_record) in enumerate(CASES):
            path = os.path.join(tmp, f'spelling_{i}.cpp')
            with open(path, 'w') as f:
                f.write(source(top, body))
            for place, (args, directory) in places.items():
                jobs.append((name, place, args, directory, path, False, reason))
            jobs.append((name, 'the record', record[0], record[1], path, compiles_in_record, reason))

        def run(job):
            name, place, args, directory, path, should_compile, reason = job
            ok, err = compile_with(args, directory, path)
            if should_compile and not ok:
                return f'{name}: does not compile in {place}, so it proves nothing:\n{err}'
            if not should_compile and ok:
                return f'{name}: compiles in {place}'
            if not should_compile and not re.search(reason, err):
                return f'{name}: fails in {place}, but not for its reason ({reason}):\n{err}'
            return None

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            problems = [p for p in pool.map(run, jobs) if p]
    if problems:
        print('\n'.join(problems))
        print(f'{len(problems)} of {len(jobs)} compiles went otherwise')
        return 1
    compiled = sum(1 for case in CASES if case[4])
    print(f'{len(CASES)} spellings refused in {len(places)} places above the record; {compiled} compile in the record')
    return 0


if __name__ == '__main__':
    sys.exit(main())
