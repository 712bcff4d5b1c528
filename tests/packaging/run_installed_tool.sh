#!/usr/bin/env bash
# The installed copy as a user runs it, inside package_test.sh's network namespace: the unpacked
# service through systemd-socket-activate on the tool's address, a private X server, and the
# unpacked tool as `nobody`, from /. A click must save a picture in that user's pictures folder
# whose code holds the typed text.
#
#   run_installed_tool.sh ROOT HOME SAVED_QR_TEXT SCRATCH SERVICE_ADDRESS
set -euo pipefail
root=$1 home=$2 decoder=$3 scratch=$4 address=$5
text="qrlogo installed copy 1"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

started=()
trap 'for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

"${nobody[@]}" systemd-socket-activate -l "$address" \
    "$root/usr/bin/qrlogo-service" --quiet --idle-exit 30 2>"$scratch/service.log" &
started+=($!)

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
started+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$scratch/display")

# The user's own environment only: no variable of the test's reaches the tool.
(cd / && exec "${nobody[@]}" env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    QT_QPA_PLATFORM=xcb "$root/usr/bin/qrlogo" 2>"$scratch/tool.log") &
started+=($!)

window=
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '二维码制作工具' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the tool's window did not appear: $(cat "$scratch/tool.log")"

# The menu entry finds the window by its class, and the window carries the icon.
wm_class=$(xprop -id "$window" WM_CLASS)
wanted=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/qrlogo.desktop")
[[ $wm_class == *"\"$wanted\""* ]] || fail "WM_CLASS $wm_class does not name $wanted"
xprop -id "$window" _NET_WM_ICON >"$scratch/icon" || true
grep -q "Icon (" "$scratch/icon" || fail "the window has no icon: $(head -c 300 "$scratch/icon")"

# Type into the text box, then press "生成并保存二维码" (client 208,176, 152 x 32).
xdotool mousemove --window "$window" 280 60 click 1
xdotool type --delay 20 "$text"
xdotool mousemove --window "$window" 284 192 click 1

# The tool writes under a hidden name and renames the finished file, so a picture found here
# is whole.
saved=
for _ in $(seq 150); do
    saved=$(find "$home/Pictures" -maxdepth 1 -name '*.jpg' 2>/dev/null | head -1)
    [ -n "$saved" ] && break
    sleep 0.1
done
[ -n "$saved" ] || fail "no picture was saved in $home/Pictures: $(cat "$scratch/tool.log")"
[ "$(stat -c %U "$saved")" = nobody ] || fail "$saved does not belong to the user"
decoded=$("$decoder" "$saved") || fail "no QR code in $saved"
[ "$decoded" = "$text" ] || fail "the saved code holds '$decoded', not '$text'"
echo "saved $(basename "$saved") in the user's pictures folder, holding '$decoded'"
