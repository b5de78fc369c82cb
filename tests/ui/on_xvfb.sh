#!/bin/sh
# Runs a command in a private X server of its own: tests/ui/on_xvfb.sh COMMAND [ARG...]
# The server picks a free display itself, so that runs side by side never share one.
set -eu
displayfile=$(mktemp)
Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 >"$displayfile" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
done
[ -s "$displayfile" ] || { echo "on_xvfb: the X server did not start" >&2; exit 1; }
DISPLAY=":$(cat "$displayfile")" "$@"
