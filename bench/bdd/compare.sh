#!/usr/bin/env bash
# Times N-queens over our package and over the peer, side by side:
#   bench/bdd/compare.sh BUILD_DIR [N...]   (default N: 8 10 11)
set -euo pipefail
build=${1:?usage: compare.sh BUILD_DIR [N...]}
shift
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(8 10 11)
ours=$build/bench/bdd/queens
peer=$build/bench/bdd/queens_peer
[ -x "$peer" ] || { echo "no peer binary (install libbdd-dev and rebuild)"; exit 1; }
seconds() { sed -n 's/^time: \([0-9.]*\) s$/\1/p'; }
printf "%4s %10s %10s %8s\n" N ours peer ratio
for n in "${sizes[@]}"; do
  a=$("$ours" "$n" | seconds)
  b=$("$peer" "$n" | seconds)
  printf "%4s %10s %10s %8.2f\n" "$n" "$a" "$b" "$(echo "$a / $b" | bc -l)"
done
