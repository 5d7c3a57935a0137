#!/usr/bin/env bash
# Runs one Quillon project headless, on an X server of its own, and writes the
# run's report (the JSON document of quillon-run --report).
#
# Which project:  $QUILLON_PROJECT if set; else, in a Kubernetes Indexed Job
#                 with a folder /projects, the project folder number
#                 $JOB_COMPLETION_INDEX among /projects/* in name order, or,
#                 when /projects holds a single project, that one for every
#                 index; else /project.
# Where to:       $QUILLON_REPORT if set ("-" for standard output); else
#                 /reports/report-INDEX.json when /reports exists (INDEX 0
#                 outside a Job); else standard output.
# The screen:     $QUILLON_SCREEN, 1280x1024 unless set.
# Arguments are handed to quillon-run (such as --timeout 600 or --variables).
# The exit status is quillon-run's.
set -euo pipefail
source /opt/quillon/xvfb.sh

fail() { echo "quillon container: $*" >&2; exit 2; }

index="${JOB_COMPLETION_INDEX:-0}"
[[ "$index" =~ ^[0-9]+$ ]] || fail "JOB_COMPLETION_INDEX is no number: $index"

project="${QUILLON_PROJECT:-}"
if [ -z "$project" ] && [ -d /projects ]; then
  mapfile -t projects < <(find /projects -mindepth 1 -maxdepth 1 -type d | LC_ALL=C sort)
  [ ${#projects[@]} -gt 0 ] || fail "/projects holds no project folder"
  if [ ${#projects[@]} -eq 1 ]; then
    project="${projects[0]}"
  else
    [ "$index" -lt ${#projects[@]} ] || fail "index $index, but /projects holds ${#projects[@]} projects"
    project="${projects[$index]}"
  fi
fi
project="${project:-/project}"
[ -d "$project" ] || fail "no project folder $project (mount one at /project or /projects/NAME)"

report="${QUILLON_REPORT:-}"
if [ -z "$report" ]; then
  if [ -d /reports ]; then report="/reports/report-$index.json"; else report="-"; fi
fi

# The project may be mounted read-only: the run works on a copy, as do the
# program's own settings.
work="$(mktemp -d)"
cp -r "$project" "$work/project"
export QUILLON_HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$QUILLON_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

start_xvfb "${QUILLON_SCREEN:-1280x1024}" || fail "the X server did not start"
# A container's first process gets no default handling of SIGTERM: it is
# handed on, and quillon-run ends the run and writes its report as stopped.
/opt/quillon/bin/quillon-run --report "$report" "$@" "$work/project" &
run=$!
trap 'kill -TERM "$run" 2>/dev/null' TERM INT
status=0
wait "$run" || status=$?
while kill -0 "$run" 2>/dev/null; do wait "$run" || status=$?; done
stop_xvfb
rm -rf "$work"
exit "$status"
