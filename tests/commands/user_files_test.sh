#!/usr/bin/env bash
# A user's own files beside the program survive the README's commands: the run
# command (it builds, makes the sample table when it is missing and starts the
# program) and the command that makes the README's sample page. A file of the
# user's that is already there is only looked at; a free name gets a file of this
# test's own for the time of the test, removed at its end.
set -euo pipefail
src=$(cd "$1" && pwd -P)
build=$(cd "$2" && pwd -P)
sample_table=$3
readme=$src/README.md
# The commands build into the source tree's build folder; another build is not theirs.
if [ "$build" != "$(cd "$src/build" 2>/dev/null && pwd -P)" ]; then
  echo "the README's commands use $src/build, not $build: nothing to test here"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvane_user_files_XXXXXX")
planted=()
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  for f in "${planted[@]}"; do rm -f -- "$f"; done
  rm -rf -- "$scratch"
}
trap cleanup EXIT

# The names a careless command could write: the sample's table and page, the old
# sample's names, and the results name of the README's first session.
session_results=$(sed -n '/^## A first session/,/^## /p' "$readme" | grep -o '[Tt]ype `[^`]*`' | sed -n '7s/.*`\(.*\)`/\1/p')
names=("$sample_table" results.txt beam.txt page.txt sample-run.png "$session_results.txt")
state() { stat -c '%i %s %.9Y' -- "$1"; sha256sum -- "$1" | cut -d' ' -f1; }
declare -A before
for n in "${names[@]}"; do
  f=$build/$n
  if [ ! -e "$f" ]; then
    printf 'a file of the user'"'"'s own: %s\r\n' "$n" > "$f"
    planted+=("$f")
  fi
  before[$n]=$(state "$f")
done
ls -A "$build" > "$scratch/entries.before"

# The run command, in a display of its own; the program is ended once its window shows.
exec 9>"$scratch/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 9>&-
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
printf '[general]\ndrivers = null\n' > "$scratch/alsoft.conf"
(cd "$src" && DISPLAY=":$(cat "$scratch/display")" ALSOFT_CONF="$scratch/alsoft.conf" exec scripts/run.sh) \
  > "$scratch/run.log" 2>&1 &
run=$!
if ! DISPLAY=":$(cat "$scratch/display")" timeout 120 xdotool search --sync --name '^Orvane_lite' >/dev/null; then
  echo "the run command showed no window:"; cat "$scratch/run.log"; kill "$run" 2>/dev/null; exit 1
fi
kill "$run"
wait "$run" 2>/dev/null || true

# The sample command, as the README gives it.
sample=$(grep -m1 '^    ORVANE_SAMPLE_DIR=' "$readme" | sed 's/^    //')
[ -n "$sample" ] || { echo "no sample command in the README"; exit 1; }
(cd "$src" && bash -c "$sample") > "$scratch/sample.log" 2>&1 || { echo "the sample command failed:"; tail -30 "$scratch/sample.log"; exit 1; }

failed=0
for n in "${names[@]}"; do
  if [ ! -e "$build/$n" ]; then echo "removed: $build/$n"; failed=1
  elif [ "$(state "$build/$n")" != "${before[$n]}" ]; then echo "changed: $build/$n"; failed=1
  fi
done
# Nothing new beside the program either (the build may rewrite its own files).
ls -A "$build" > "$scratch/entries.after"
new=$(comm -13 "$scratch/entries.before" "$scratch/entries.after")
if [ -n "$new" ]; then echo "new beside the program:"; echo "$new"; failed=1; fi
[ "$failed" = 0 ] && echo "the user's files in $build are as they were"
exit "$failed"
