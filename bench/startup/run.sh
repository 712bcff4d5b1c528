#!/usr/bin/env bash
# Start-up benchmark: the tool against a plain Qt Widgets window of the same components
# (startup-reference, built from reference_window.cpp), alternated in the same run on a private
# Xvfb. Prints, over RUNS starts of each (default 9), the medians of the time from starting the
# program to its first mapped window and of its resident memory at that moment, with the
# ratios tool/reference and their spread over the pairs of runs. Then the cost of the first
# generate click, which loads the HTTP client, against a later one: from the click to the
# saved file, medians over CLICK_RUNS starts (default 3).
# Usage: bench/startup/run.sh [BIN_DIR]   (default build/bin; TOOL=path measures another copy
# of the tool against the same reference)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
runs=${RUNS:-9}
click_runs=${CLICK_RUNS:-3}
# Where the tool asks, as built.
. "$bin/../service_address.sh"
address=$QRLOGO_SERVICE_ADDRESS
generate=(284 192)       # 按钮2, in the window's client area
edit=(288 68)            # 编辑框1

for tool in Xvfb xdotool curl; do
    command -v "$tool" >/dev/null || { echo "bench/startup: $tool is missing" >&2; exit 1; }
done
scratch=$(mktemp -d /tmp/qrlogo-startup-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# -noreset: a server that resets when its last client leaves refuses the next program while it
# does.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
# A loaded machine can take seconds to start it.
for _ in $(seq 300); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "bench/startup: Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(cat "$scratch/display")
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Each program from a folder of its own, which the tool makes its working directory and where
# it saves its pictures.
mkdir "$scratch/qrlogo" "$scratch/startup-reference"
cp "${TOOL:-$bin/qrlogo}" "$scratch/qrlogo/qrlogo"
cp "$bin/startup-reference" "$scratch/startup-reference/"

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
spread() { sort -g | awk 'NR == 1 {low = $1} {high = $1} END {printf "%.2f-%.2f", low, high}'; }

echo "start-up: $runs runs of each, alternated, after one of each unmeasured"
"$bin/startup-watch" "$scratch/startup-reference/startup-reference" >/dev/null
"$bin/startup-watch" "$scratch/qrlogo/qrlogo" >/dev/null
: >"$scratch/pairs"
for run in $(seq "$runs"); do
    read -r ref_ms ref_kib _ _ < <("$bin/startup-watch" "$scratch/startup-reference/startup-reference")
    read -r ms kib _ _ < <("$bin/startup-watch" "$scratch/qrlogo/qrlogo")
    echo "$ms $kib $ref_ms $ref_kib" >>"$scratch/pairs"
    printf '  run %d: tool %6.1f ms %6d KiB   reference %6.1f ms %6d KiB\n' "$run" "$ms" "$kib" "$ref_ms" "$ref_kib"
done
column_median() { awk -v c="$1" '{print $c}' "$scratch/pairs" | median; }
tool_ms=$(column_median 1) tool_kib=$(column_median 2) ref_ms=$(column_median 3) ref_kib=$(column_median 4)
time_spread=$(awk '{print $1 / $3}' "$scratch/pairs" | spread)
memory_spread=$(awk '{print $2 / $4}' "$scratch/pairs" | spread)
printf 'first mapped window: tool %.1f ms, reference %.1f ms, ratio %.2f (pairs %s)\n' \
    "$tool_ms" "$ref_ms" "$(awk -v a="$tool_ms" -v b="$ref_ms" 'BEGIN {print a / b}')" "$time_spread"
printf 'resident memory then: tool %d KiB, reference %d KiB, ratio %.2f (pairs %s)\n' \
    "$tool_kib" "$ref_kib" "$(awk -v a="$tool_kib" -v b="$ref_kib" 'BEGIN {print a / b}')" "$memory_spread"

# The generate clicks need the QR service on the tool's address: a running one is used.
answers() { curl -fsS --max-time 1 "http://$address/healthz" >/dev/null 2>&1; }
if ! answers; then
    "$bin/qrlogo-service" --listen "$address" --quiet &
    pids+=($!)
    for _ in $(seq 50); do answers && break; sleep 0.1; done
    answers || { echo "bench/startup: the QR service did not start on $address" >&2; exit 1; }
fi

saved_count() {
    local files=("$scratch"/qrlogo/*)
    echo $((${#files[@]} - 1))  # the program file is not a saved picture
}
# Milliseconds from a click on 按钮2 to the picture it saves (the capture's fixed one-second
# wait included, which every click has).
timed_click() {  # window
    local before start
    before=$(saved_count)
    start=$EPOCHREALTIME
    xdotool mousemove --window "$1" "${generate[@]}" click 1
    for _ in $(seq 5000); do
        [ "$(saved_count)" -gt "$before" ] && break
        sleep 0.002
    done
    [ "$(saved_count)" -gt "$before" ] || { echo "bench/startup: the click saved nothing" >&2; exit 1; }
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.1f\n", (b - a) * 1000}'
}

echo "generate clicks: $click_runs starts, a first click and a later one each"
: >"$scratch/clicks"
for run in $(seq "$click_runs"); do
    read -r _ _ pid window < <("$bin/startup-watch" --keep "$scratch/qrlogo/qrlogo")
    pids+=("$pid")
    sleep 1
    xdotool mousemove --window "$window" "${edit[@]}" click 1 type "qrlogo startup bench"
    first=$(timed_click "$window")
    sleep 1.2  # a later second, so the next picture has a name of its own
    later=$(timed_click "$window")
    kill "$pid"
    echo "$first $later" >>"$scratch/clicks"
    printf '  run %d: first click %.1f ms, later click %.1f ms\n' "$run" "$first" "$later"
done
first=$(awk '{print $1}' "$scratch/clicks" | median)
later=$(awk '{print $2}' "$scratch/clicks" | median)
printf 'first generate click: %.1f ms, a later one %.1f ms, extra %.1f ms\n' "$first" "$later" \
    "$(awk -v a="$first" -v b="$later" 'BEGIN {print a - b}')"
