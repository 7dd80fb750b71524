#!/bin/sh
# Compiler launcher of the one-source-at-a-time parse (cairn_each_file): the
# compile runs with -fsyntax-only, which writes no object, so the object the
# build waits for is left empty once the parse has passed.
out=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
"$@" || exit $?
[ -n "$out" ] && : >"$out"
