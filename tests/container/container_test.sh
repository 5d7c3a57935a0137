#!/usr/bin/env bash
# The container image: it builds from a Debian 12 base made here (no image
# registry is reachable from the test machines), it runs the demo project on
# its own X server, and its report is the one quillon-run writes outside,
# all but the paths and the clock; an Indexed Job's pod picks its project by its
# index. Skips, saying why, where containers cannot run. Needs the programs
# of build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/xvfb.sh

skip() { echo "container test SKIPPED: $*"; exit 0; }
command -v podman >/dev/null || skip "podman is not installed"

base=localhost/quillon-base:bookworm
image=localhost/quillon:test
work="$(mktemp -d)"
cleanup() { stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT

if ! podman image exists "$base"; then
  command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed"
  mmdebstrap --quiet --variant=apt bookworm "$work/base.tar" >"$work/mmdebstrap.log" 2>&1 ||
    { tail -n 5 "$work/mmdebstrap.log"; skip "no Debian 12 base could be made (no package mirror?)"; }
  podman import --quiet "$work/base.tar" "$base" >/dev/null
  rm -f "$work/base.tar"
fi

# Some machines (a sandbox without CAP_SYS_RESOURCE, cgroups v1 and v2 at
# once) need the limits left as they are and runc instead of crun.
flags=""
if ! podman run --rm "$base" true 2>"$work/run.log"; then
  flags="--runtime runc --ulimit nofile=$(ulimit -Hn):$(ulimit -Hn) --ulimit nproc=4096:4096"
  # shellcheck disable=SC2086
  podman run --rm $flags "$base" true 2>>"$work/run.log" ||
    { cat "$work/run.log"; skip "containers cannot run on this machine"; }
fi

QUILLON_CONTAINER_FLAGS="$flags --network host" ./scripts/container.sh --base "$base" --tag "$image" \
  >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; echo "the image did not build"; exit 1; }

# Inside: the demo project mounted read-only, the report in /reports.
mkdir -p "$work/reports"
# shellcheck disable=SC2086
timeout 300 podman run --rm $flags -v "$PWD/examples/demo:/project:ro" -v "$work/reports:/reports" \
  "$image" --variables >"$work/inside.out" 2>&1 || { cat "$work/inside.out"; echo "the container's run failed"; exit 1; }

# Outside: the same run with quillon-run on an X server of the same size.
cp -r examples/demo "$work/demo"
mkdir -p "$work/home"
start_xvfb 1280x1024
QUILLON_HOME="$work/home" timeout 300 build/bin/quillon-run --report "$work/outside.json" --variables "$work/demo" \
  >/dev/null
stop_xvfb

# An Indexed Job's pod 1 of two projects runs the second.
mkdir -p "$work/projects/a" "$work/projects/b" "$work/job-reports"
cp -r examples/demo/. "$work/projects/a/"
cp -r examples/demo/. "$work/projects/b/"
# shellcheck disable=SC2086
timeout 300 podman run --rm $flags -e JOB_COMPLETION_INDEX=1 -v "$work/projects:/projects:ro" \
  -v "$work/job-reports:/reports" "$image" >"$work/job.out" 2>&1 || { cat "$work/job.out"; exit 1; }

python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
def comparable(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    report.pop("project")
    for entry in report["trace"]:
        entry.pop("milliseconds")
    # The clock differs, of course.
    for row in report["rows"]:
        if row["command"] == "取电脑时间":
            row.pop("output")
            report["variables"].pop(row["parameters"][0], None)
    return report
inside, outside = comparable(os.path.join(work, "reports", "report-0.json")), comparable(os.path.join(work, "outside.json"))
assert inside["exit"] == {"reason": "done", "status": 0}, inside["exit"]
assert inside == outside, "the container's report differs:\n%s\n%s" % (inside, outside)
assert os.listdir(os.path.join(work, "job-reports")) == ["report-1.json"]
with open(os.path.join(work, "job-reports", "report-1.json"), encoding="utf-8") as f:
    job = json.load(f)
assert job["exit"]["reason"] == "done" and job["project"].endswith("/project"), job["exit"]
PY
echo "container test passed: the image runs the demo project as quillon-run does outside"
