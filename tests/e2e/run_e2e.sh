#!/usr/bin/env bash
# Run every end-to-end test of the Kelpo window against one binary.
#
#   usage: tests/e2e/run_e2e.sh KELPO_BINARY DRAG_SOURCE
#
# DRAG_SOURCE is the tests' window to drag files from (tests/ui/drag_source.cpp).
# Each test starts its own private X server (Xvfb), D-Bus session bus and
# AT-SPI bus, runs the program in it, and ends all of it again. Exit status:
# 0 if every test passed, 1 if any failed, 2 on bad usage, 77 if a tool the
# tests need is not installed (the test command installs them all, so that
# fails the run too).
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 KELPO_BINARY DRAG_SOURCE" >&2
    exit 2
fi
binary=$(realpath -- "$1")
KELPO_DRAG_SOURCE=$(realpath -- "$2")
export KELPO_DRAG_SOURCE
here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# Debian's own Python: python3-pyatspi is installed for it only.
py=/usr/bin/python3

missing=()
for tool in Xvfb xdotool xprop import dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -x "$py" ] && "$py" -c 'import pyatspi, dbus' 2>/dev/null || missing+=("python3-pyatspi/python3-dbus for $py")
[ -x /usr/bin/convert ] || missing+=("/usr/bin/convert (ImageMagick)")
if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: end_to_end: not installed: ${missing[*]}"
    echo "run_e2e: apt-get install xvfb xdotool x11-utils imagemagick dbus at-spi2-core python3-pyatspi python3-dbus" >&2
    exit 77
fi
if [ ! -x "$binary" ]; then
    echo "run_e2e: not an executable: $binary" >&2
    exit 1
fi

failed=()
for test in test_window.py test_round_trip.py test_open_file.py test_command_line.py test_drop.py; do
    echo "=== $test"
    "$py" "$here/$test" "$binary" || failed+=("$test")
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "=== e2e FAILED: ${failed[*]}"
    exit 1
fi
echo "=== e2e passed"
exit 0
