#!/bin/sh
# Runs a command in a private X server of its own: tests/ui/on_xvfb.sh COMMAND [ARG...]
# The server picks a free display itself, so that runs side by side never share one. Its screen
# is KELPO_XVFB_SCREEN pixels (WIDTHxHEIGHT, by default 1024x768); KELPO_XVFB_TASK_BAR pixels
# along its bottom edge are kept free, as a desktop's task bar keeps them (_NET_WORKAREA).
set -eu
screen=${KELPO_XVFB_SCREEN:-1024x768}
task_bar=${KELPO_XVFB_TASK_BAR:-0}
if [ "$task_bar" -gt 0 ] && ! command -v xprop >/dev/null 2>&1; then
    echo "skipped: on_xvfb: a task bar needs xprop, not installed (x11-utils)"
    exit 77
fi
displayfile=$(mktemp)
# No reset when the last client leaves: the free area set below would go with it.
Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 "${screen}x24" >"$displayfile" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
done
[ -s "$displayfile" ] || { echo "on_xvfb: the X server did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$displayfile")"
if [ "$task_bar" -gt 0 ]; then
    width=${screen%x*}
    height=${screen#*x}
    xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $width, $((height - task_bar))"
fi
"$@"
