#!/bin/sh
# Makes the README's picture of a zemflow page: docs/zbank-flow.png, the top
# of the page of trade W200 that `zemflow examples/zbank.xml -o DIR/` writes,
# as headless Chromium shows it in a window of 1400 x 900. (Chromium's
# --screenshot paints nothing once a page has scrolled, so the picture is
# of a page's top.)
#
#   sh tools/make_pictures.sh build        (what `make pictures` runs)
set -eu

fail() {
    echo "make_pictures: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: sh tools/make_pictures.sh BUILD_DIRECTORY"
root=$(cd "$(dirname "$0")/.." && pwd)
zemflow=$1/zemflow
[ -x "$zemflow" ] || fail "no zemflow binary at $zemflow (run make first)"
chromium=$(command -v chromium || command -v chromium-browser) ||
    fail "no chromium or chromium-browser on PATH: install Debian's chromium"

# The example's texts are Chinese: without a CJK font the picture shows
# empty boxes. Only this script needs one; the tests read the page's text.
if command -v fc-list >/dev/null 2>&1 && [ -z "$(fc-list :lang=zh)" ]; then
    fail "no font for Chinese text: install Debian's fonts-wqy-microhei"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$zemflow" "$root/examples/zbank.xml" -o "$work/pages/"
mkdir -p "$root/docs"
# Chromium refuses to run as root with its sandbox.
sandbox=
[ "$(id -u)" -eq 0 ] && sandbox=--no-sandbox
"$chromium" --headless $sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update \
    --disable-sync --hide-scrollbars \
    --user-data-dir="$work/profile" --force-device-scale-factor=1 \
    --window-size=1400,900 --screenshot="$root/docs/zbank-flow.png" \
    "file://$work/pages/t2.html" >/dev/null 2>&1 ||
    fail "chromium could not take the screenshot"
echo "docs/zbank-flow.png: $(wc -c <"$root/docs/zbank-flow.png") bytes"
