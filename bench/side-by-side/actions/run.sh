#!/usr/bin/env bash
# The actions case, ours and the peer's (LÖVE 11.4) alternating, ROUNDS
# rounds (default 5): every run, then MEDIAN lines with ours/peer for each of
# the peer's two draw modes and for the faster of them.
#   APP=<Release cairn-app> [PROJECT=<checkout>] [CPUS=3-7] bash run.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
: "${APP:?APP must name the cairn-app binary (a Release build)}"
PROJECT=${PROJECT:-$(cd "$here/../../.." && pwd)}
ROUNDS=${ROUNDS:-5}
CPUS=${CPUS:-3-7}
w=$(mktemp -d); trap 'rm -rf "$w"' EXIT
export ALSOFT_DRIVERS=null
med() { sort -n | awk '{a[NR]=$1} END{if (NR) print a[int((NR+1)/2)]; else print "none"}'; }
report() { # name ours-values peer-values
  local o p; o=$(echo "$2" | tr ' ' '\n' | grep . | med); p=$(echo "$3" | tr ' ' '\n' | grep . | med)
  awk -v n="$1" -v o="$o" -v p="$p" -v ov="$2" -v pv="$3" \
    'BEGIN{r=(o+0>0 && p+0>0)?sprintf("%.2f",o/p):"-"; printf "MEDIAN %-28s ours %8s  peer %8s  ours/peer %s   (ours:%s | peer:%s)\n", n, o, p, r, ov, pv}'
}
peer() { (cd "$here/peer" && env "$@" timeout 300 taskset -c "$CPUS" xvfb-run -a -s "-screen 0 1024x768x24" love . 2>&1 |
  grep "love actions" | grep -oE '[0-9.]+ ms/frame' | cut -d' ' -f1); }
echo "load: $(uptime)"
os=""; pd=""; pb=""; pf=""
for ((r = 1; r <= ROUNDS; r++)); do
  o=$(DOT="$PROJECT/bench/bunnymark/res/dot.png" taskset -c "$CPUS" "$APP" --bundle "$here/ours" --size 960x640 \
      --frames 320 --data "$w/data" 2>&1 | grep "actions:" | sed 's/^\[LUA-print\] //')
  a=$(peer MODE=draw); b=$(peer MODE=batch)
  echo "run actions: ours: $o | peer draw $a ms/frame, batch $b ms/frame"
  os="$os $(echo "$o" | grep -oE '[0-9.]+ ms per frame' | cut -d' ' -f1)"; pd="$pd $a"; pb="$pb $b"
done
fd=$(echo "$pd" | tr ' ' '\n' | grep . | med); fb=$(echo "$pb" | tr ' ' '\n' | grep . | med)
report "actions vs peer draw" "$os" "$pd"
report "actions vs peer batch" "$os" "$pb"
if awk -v a="$fd" -v b="$fb" 'BEGIN{exit !(a <= b)}'; then pf=$pd; m=draw; else pf=$pb; m=batch; fi
report "actions vs peer faster ($m)" "$os" "$pf"
echo "load: $(uptime)"
