#!/usr/bin/env bash
# Installs the Debian packages qrlogo needs, in sets:
#   build  building and running the tool and the service, and making the package (make run,
#          make build, make package)
#   test   what the tests add (make test): test libraries, Xvfb and X tools, the package's
#          checks, the sanitizer and fuzzing runtime, the format check
#   bench  what the benchmarks add (make bench); they reuse the tests' helpers, Xvfb and X
#          tools, so they need the test set too
# Usage: scripts/install-deps.sh [build] [test] [bench]   (default: build)
# Idempotent: packages already installed are skipped, and nothing runs when all are there.
set -euo pipefail

build=(
  cmake ninja-build g++ pkg-config make
  # libraries of the tool and the service; libcurl4-openssl-dev brings the libcurl4 the tool
  # loads at its first fetch
  qt6-base-dev qt6-qpa-plugins libcurl4-openssl-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libqrencode-dev libmicrohttpd-dev libsystemd-dev
  # the icon's pictures, drawn from its SVG while building
  librsvg2-bin
  # a CJK font so the Chinese captions render
  fonts-wqy-microhei
  # the toolkit's own texts in Chinese, which the tool loads for the user's locale
  qt6-translations-l10n
  # make run asks whether a service already answers
  curl
  # the Debian package: dpkg-shlibdeps computes its dependencies, file finds what to strip
  dpkg-dev file
)
test=(
  libgtest-dev libgmock-dev libzxing-dev libzbar-dev libstb-dev nlohmann-json3-dev
  # the WeChat engine (OpenCV's wechat_qrcode): 143 MB to download, 654 MB installed
  libopencv-contrib-dev
  xvfb xdotool xclip x11-utils x11-xserver-utils xauth python3 python3-pil imagemagick openssl
  # the package's checks; systemd-socket-activate, setpriv and ip for its test and for the tests'
  # own network
  lintian desktop-file-utils appstream systemd util-linux iproute2
  # the fuzz targets (clang with libFuzzer) and the format check
  clang libclang-rt-14-dev clang-format
  # the desktop tests: a session bus, the accessibility bus and its Python client, the two
  # Chinese input methods (fcitx5's pinyin brings a web engine: about 90 MB to fetch, 250 MB
  # installed), the screen reader, and the locales they run under
  dbus at-spi2-core python3-pyatspi ibus ibus-libpinyin fcitx5 fcitx5-pinyin fcitx5-frontend-qt6
  orca locales
)
# The desktop tests run the tool under these, as a Chinese-speaking user's desktop does; under
# a locale that is not generated the tool falls back to ASCII, which garbles its window's title.
test_locales=(zh_CN zh_TW)
bench=(
  libbenchmark-dev wrk
  # the start-up benchmark's X client
  libx11-dev
)

sets=("${@:-build}")
wanted=()
for set in "${sets[@]}"; do
  case $set in
  build) wanted+=("${build[@]}") ;;
  test) wanted+=("${test[@]}") ;;
  bench) wanted+=("${bench[@]}") ;;
  *) echo "install-deps.sh: unknown set $set (build, test, bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The service benchmark's reference server runs on Node.js; machines that ship their own
# Node.js (with npm) must not get Debian's, which conflicts with it.
if [[ " ${sets[*]} " == *" bench "* ]]; then
  command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
fi
missing_locales=()
if [[ " ${sets[*]} " == *" test "* ]]; then
  for l in "${test_locales[@]}"; do
    locale -a 2>/dev/null | grep -qx "$l.utf8" || missing_locales+=("$l")
  done
fi
[ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  started=$SECONDS
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  echo "installed ${#missing[@]} packages and what they need in $((SECONDS - started)) s"
fi
for l in "${missing_locales[@]}"; do
  echo "generating the locale $l.UTF-8"
  "${sudo[@]}" localedef -i "$l" -f UTF-8 "$l.UTF-8"
done
