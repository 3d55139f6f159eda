#!/bin/sh
# Runs one test on an X display of its own: Xvfb picks a free display number
# itself and writes it to a descriptor once it accepts clients (-displayfd),
# so parallel suites never race for a number. The server is stopped by its pid.
ready=$(mktemp) || exit 1
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
stop() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -f "$ready"
}
trap 'stop; exit 143' TERM INT HUP
tries=0
while [ ! -s "$ready" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "own-display: Xvfb did not start" >&2
        stop
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$ready")"
export DISPLAY
unset WAYLAND_DISPLAY
"$@" &
test_pid=$!
trap 'kill "$test_pid" 2>/dev/null; stop; exit 143' TERM INT HUP
wait "$test_pid"
rc=$?
stop
exit $rc
