#!/usr/bin/env bash
# Runs every benchmark program in build/bin, the start-up benchmark and the service benchmark
# scripts.
set -euo pipefail
bin=${1:-build/bin}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
for bench in "$bin"/bench-*; do
    echo "== ${bench##*/}"
    "$bench"
done
echo "== start-up"
"$root/bench/startup/run.sh" "$bin"
if [ -x "$root/bench/service/run.sh" ]; then
    echo "== service"
    "$root/bench/service/run.sh" "$bin"
    echo "== service under hostile clients"
    "$root/bench/service/hostile_clients.py" "$bin"
fi
