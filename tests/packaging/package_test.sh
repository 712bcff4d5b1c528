#!/usr/bin/env bash
# The installed copy, as a user gets it. Builds the Debian package from the build tree, checks
# it with lintian, desktop-file-validate, appstreamcli and systemd-analyze, unpacks it into a
# scratch root and runs what it unpacked: the service through systemd-socket-activate, then
# the tool as an ordinary user, from /, under Xvfb, against the socket-activated service. A
# click must save a picture in that user's pictures folder whose code holds the typed text.
#
# The tool asks the fixed address it was built for, where a user's own service may be running:
# that part (run_installed_tool.sh) runs in a network namespace of its own, whose loopback only
# this test uses.
#
#   package_test.sh BUILD_DIR SAVED_QR_TEXT
set -euo pipefail

# Setting the user of a process and making a network namespace need root; where it cannot be
# had the test says so and exits 77, which ctest counts as skipped.
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        echo "skipped: needs root, and sudo cannot give it without a password here"
        exit 77
    fi
    exec sudo -n "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
step() { echo "== $*"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

build=$(cd "$1" && pwd)
decoder=$2
# The service address the build gave the tool: QRLOGO_SERVICE_ADDRESS.
. "$build/service_address.sh"
scratch=$(mktemp -d /tmp/qrlogo-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# The unprivileged user must reach the unpacked programs and its home inside the scratch folder.
chmod 755 "$scratch"

step "package"
(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log") ||
    fail "cpack: $(cat "$scratch/cpack.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
packages=("$scratch"/package/*.deb)
deb=$scratch/package/qrlogo_${version}_$(dpkg --print-architecture).deb
[ ${#packages[@]} -eq 1 ] && [ "${packages[0]}" = "$deb" ] || fail "packages made: ${packages[*]}"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$(basename "$deb"): $depends"
# The tool loads libcurl at its first fetch, so no computed dependency names it.
grep -qw libcurl4 <<<"$depends" || fail "the package does not depend on libcurl4"

step "lintian"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian"

step "unpack"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$scratch/control"
for script in postinst prerm postrm; do
    sh -n "$scratch/control/$script" || fail "$script"
done

step "maintainer scripts"
# systemd cannot run here: the scripts run against stand-ins that log what they are asked,
# with /run/systemd/system present or not in a mount namespace of their own.
stubs=$scratch/stubs
mkdir "$stubs"
for tool in deb-systemd-helper deb-systemd-invoke systemctl; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$scratch/calls" >"$stubs/$tool"
    chmod 755 "$stubs/$tool"
done
calls() {  # systemd-running(yes|no) script arguments...
    local systemd=$1 script=$2
    shift 2
    : >"$scratch/calls"
    SYSTEMD=$systemd STUBS=$stubs unshare --mount -- sh -c '
        mount -t tmpfs tmpfs /run
        [ "$SYSTEMD" = no ] || mkdir -p /run/systemd/system
        PATH=$STUBS:/usr/bin:/bin exec "$@"' sh "$scratch/control/$script" "$@" ||
        fail "$script $* failed"
    tr '\n' ';' <"$scratch/calls"
}
enable="deb-systemd-helper unmask qrlogo-service.socket;deb-systemd-helper --quiet was-enabled \
qrlogo-service.socket;deb-systemd-helper enable qrlogo-service.socket;"
[ "$(calls yes postinst configure)" = "${enable}systemctl --system daemon-reload;\
deb-systemd-invoke start qrlogo-service.socket;" ] || fail "postinst: $(cat "$scratch/calls")"
[ "$(calls no postinst configure)" = "$enable" ] || fail "postinst without systemd"
[ "$(calls yes prerm remove)" = "deb-systemd-invoke stop qrlogo-service.socket \
qrlogo-service.service;" ] || fail "prerm: $(cat "$scratch/calls")"
[ "$(calls no prerm remove)" = "" ] || fail "prerm without systemd"
[ "$(calls yes postrm remove)" = "systemctl --system daemon-reload;deb-systemd-helper mask \
qrlogo-service.socket;" ] || fail "postrm: $(cat "$scratch/calls")"
[ "$(calls no postrm purge)" = "deb-systemd-helper purge qrlogo-service.socket;\
deb-systemd-helper unmask qrlogo-service.socket;" ] || fail "postrm purge: $(cat "$scratch/calls")"

step "desktop entry, AppStream metadata"
desktop=$root/usr/share/applications/qrlogo.desktop
report=$(desktop-file-validate "$desktop") || fail "desktop-file-validate: $report"
# A hint is advice, not a fault: Graphics;Utility; are both main categories, as wanted.
grep -v ': hint: ' <<<"$report" | grep . && fail "desktop-file-validate: $report"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    icon=$root/usr/share/icons/hicolor/$size/apps/qrlogo.png
    [ "$(identify -format %wx%h "$icon")" = "$size" ] || fail "$icon is not $size"
done

step "systemd units"
# The units beside the system's own, so their dependencies resolve, and the manual pages they
# name looked up in the package.
system=$scratch/system
cp -a "$root" "$system"
cp -rn /usr/lib/systemd/system/. "$system/usr/lib/systemd/system/"
MANPATH=$system/usr/share/man systemd-analyze verify --root="$system" \
    qrlogo-service.socket qrlogo-service.service || fail "systemd-analyze verify"
systemd-analyze security --offline=true --root="$system" --threshold=20 qrlogo-service.service |
    tail -1 || fail "the service's exposure is above 2.0"

step "service through systemd-socket-activate"
[ "$("$root/usr/bin/qrlogo-service" --version)" = "qrlogo-service $version" ] ||
    fail "--version does not say $version"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
systemd-socket-activate -l "127.0.0.1:$port" "$root/usr/bin/qrlogo-service" --quiet --idle-exit 1 \
    2>"$scratch/activate.log" &
activated=$!
for _ in $(seq 50); do grep -q Listening "$scratch/activate.log" && break; sleep 0.1; done
curl -fsS --max-time 5 "http://127.0.0.1:$port/healthz" >/dev/null || {
    kill "$activated"
    fail "the activated service did not answer: $(cat "$scratch/activate.log")"
}
for _ in $(seq 100); do kill -0 "$activated" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$activated" 2>/dev/null; then
    kill "$activated"
    fail "the activated service did not end after a quiet second"
fi
wait "$activated" || fail "the activated service ended with $?"

step "the tool as an ordinary user, from /, against the socket-activated service"
home=$scratch/home
mkdir "$home"
chown nobody:nogroup "$home"
"$here/../support/own_network.sh" "$here/run_installed_tool.sh" "$root" "$home" "$decoder" \
    "$scratch" "$QRLOGO_SERVICE_ADDRESS"
[ -z "$(find "$root" -newer "$deb" -name '*.jpg')" ] || fail "a picture landed in the package's folders"
echo "PASS"
