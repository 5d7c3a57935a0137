#!/bin/sh
# The session bus of a run of scripts/run.sh: dbus-daemon, with its own
# complaints (such as not being allowed to raise its open-file limit in a
# container) kept off the terminal the program writes to.
exec dbus-daemon "$@" 2>/dev/null
