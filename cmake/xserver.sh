#!/bin/bash
# Runs a command on an X server of its own (Xvfb, 1280x1024x24) and ends the server after it:
#   cmake/xserver.sh COMMAND [ARGUMENTS...]
# The server picks a free display itself (-displayfd), so parallel tests and other users of
# the machine never race for a display number. The command's status is the script's; a
# server that does not start is status 125 with a message.
set -u
fifo=$(mktemp -u /tmp/xserver.XXXXXX)
mkfifo "$fifo" || exit 125
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$fifo" 2> /dev/null &
server=$!
read -r -t 20 display < "$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
    kill "$server" 2> /dev/null
    echo "xserver.sh: Xvfb did not start" >&2
    exit 125
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2> /dev/null
wait "$server" 2> /dev/null
exit $status
