#!/usr/bin/env python3
"""Checks the engine's include structure inside its tiers.

Usage: check_includes.py PROJECT_ROOT [--allow-loops-in TIER]...

Fails (exit 1) when
  - the folders of one tier include each other round a loop, listing each
    loop with the include lines that close it. The folders are those
    engine/CMakeLists.txt lists for each tier (set(tier_<tier> ...)), at
    whatever depth: editor-support/studio and editor-support/studio/readers
    are two folders, and a file belongs to the deepest listed folder that
    holds it;
  - an engine file includes by a path that climbs ("../"): the tiers'
    include roots are what keeps an upward include from compiling, and a
    climbing path goes round them.

--allow-loops-in names a tier whose folders are not yet ordered: its loops
are listed but do not fail the check.

An include is resolved against the including file's folder first, then
against each tier's root and its private root (engine/<tier>/private, which
the build gives only the sources it names); one that resolves to no engine file (a system or
library header) is not a folder's edge.
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = ('.h', '.hpp', '.cpp', '.c', '.inl', '.inc')


def engine_files(engine):
    out = []
    for dirpath, dirnames, filenames in os.walk(engine):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCES):
                out.append(os.path.relpath(os.path.join(dirpath, name), engine))
    return out


TIER_LIST = re.compile(r'^\s*set\(\s*tier_(\w+)\s+([^)]*)\)', re.M)


def listed_folders(engine):
    """Each tier's folders from engine/CMakeLists.txt, as paths from engine/."""
    with open(os.path.join(engine, 'CMakeLists.txt'), encoding='utf-8') as f:
        text = re.sub(r'#.*', '', f.read())
    folders = set()
    for m in TIER_LIST.finditer(text):
        folders.update(f'{m.group(1)}/{d}' for d in m.group(2).split())
    return folders


def folder_finder(folders):
    def folder_of(rel):
        parts = rel.split('/')[:-1]
        if len(parts) < 2:
            return None  # a tier's root holds no folder's files
        for n in range(len(parts), 1, -1):
            candidate = '/'.join(parts[:n])
            if candidate in folders:
                return candidate
        # A folder the build does not list still takes part in the graph.
        return '/'.join(parts)

    return folder_of


def strongly_connected(graph):
    index, low, on_stack, stack, comps = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            comps.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return comps


def main():
    args = sys.argv[1:]
    allowed = set()
    while len(args) >= 3 and args[-2] == '--allow-loops-in':
        allowed.add(args[-1])
        args = args[:-2]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    engine = os.path.join(args[0], 'engine')
    tiers = sorted(d for d in os.listdir(engine) if os.path.isdir(os.path.join(engine, d)))
    roots = tiers + [f'{t}/private' for t in tiers if os.path.isdir(os.path.join(engine, t, 'private'))]
    files = engine_files(engine)
    folders = listed_folders(engine)
    if not folders:
        print('engine/CMakeLists.txt lists no tier folders (set(tier_<tier> ...))')
        return 1
    folder_of = folder_finder(folders)
    known = set(files)
    problems = []
    graph = collections.defaultdict(set)
    edges = collections.defaultdict(list)
    for rel in files:
        src = folder_of(rel)
        with open(os.path.join(engine, rel), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if target.startswith('../') or '/../' in target:
                    problems.append(f'engine/{rel}:{number}: climbing include "{target}"')
                    continue
                local = os.path.normpath(os.path.join(os.path.dirname(rel), target))
                if local in known:
                    resolved = local
                else:
                    found = [f'{r}/{target}' for r in roots if f'{r}/{target}' in known]
                    if len(found) != 1:
                        continue
                    resolved = found[0]
                dst = folder_of(resolved)
                if src is None or dst is None or dst == src:
                    continue
                if src.split('/')[0] != dst.split('/')[0]:
                    continue  # between tiers: the compiler's include roots govern those
                graph[src].add(dst)
                edges[(src, dst)].append(f'engine/{rel}:{number}: {target}')
    for comp in strongly_connected(graph):
        if len(comp) < 2:
            continue
        members = set(comp)
        inner = [(a, b) for (a, b) in sorted(edges) if a in members and b in members]
        count = sum(len(edges[e]) for e in inner)
        lines = [f'include loop of {len(comp)} folders ({count} include lines): {" ".join(comp)}']
        lines += [f'  {a} -> {b} ({len(edges[(a, b)])}), e.g. {edges[(a, b)][0]}' for a, b in inner]
        if comp[0].split('/')[0] in allowed:
            print('\n'.join(['allowed ' + lines[0]] + lines[1:]))
        else:
            problems += lines
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
