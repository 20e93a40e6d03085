#!/usr/bin/env bash
# The README's commands, run as a user runs them, in a copy of the source tree whose
# build folder is the copy's own: the run command, started through a link to it from
# another folder and then through a link to the copy's folder, and the command that
# makes the README's sample page. A user's files in the copy's build folder must
# come through as they were. Run by user_files_test.sh, in a session of its own that
# it ends; everything here stays inside the scratch folder it is given.
set -euo pipefail
# The copy's real path, which the build must record whatever the way it is reached.
copy=$(readlink -f -- "$1")
scratch=$2
sample_table=$3
readme=$copy/README.md
build=$copy/build

# Nothing here may install packages: an apt-get or a sudo reached through PATH says
# so and fails. The README's mktemp -d lands in the scratch folder too.
guard="$scratch/guard bin"
mkdir -p -- "$guard" "$scratch/tmp" "$scratch/elsewhere"
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "the README'"'"'s commands tried to install packages here: %s $*" >&2\nexit 1\n' "$tool" \
    > "$guard/$tool"
  chmod +x -- "$guard/$tool"
done
export PATH="$guard:$PATH"
export TMPDIR=$scratch/tmp

# The user's files: the sample's table (the build must not make it anew over the
# user's), the names the sample's page and file once had, and the results name of
# the README's first session.
session_results=$(sed -n '/^## A first session/,/^## /p' "$readme" | grep -o '[Tt]ype `[^`]*`' | sed -n '7s/.*`\(.*\)`/\1/p')
[ -n "$session_results" ] || { echo "no results name in the README's first session"; exit 1; }
names=("$sample_table" results.txt beam.txt page.txt sample-run.png "$session_results.txt")
state() { stat -c '%i %s %.9Y' -- "$1"; sha256sum -- "$1" | cut -d' ' -f1; }
declare -A before
mkdir -- "$build"
for n in "${names[@]}"; do
  printf 'a file of the user'"'"'s own: %s\r\n' "$n" > "$build/$n"
  before[$n]=$(state "$build/$n")
done

# The run command, in a display of its own; the program is ended once its window shows.
exec 9>"$scratch/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 9>&-
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start"; exit 1; }
display=:$(cat "$scratch/display")
printf '[general]\ndrivers = null\n' > "$scratch/alsoft.conf"
# $1: how it is started, $2...: the command. Its window must show within $limit seconds.
run_command() {
  local how=$1 limit=$2 pid
  shift 2
  (cd "$scratch/elsewhere" && DISPLAY=$display ALSOFT_CONF="$scratch/alsoft.conf" exec "$@") \
    > "$scratch/run.log" 2>&1 &
  pid=$!
  local deadline=$((SECONDS + limit))
  until DISPLAY=$display xdotool search --name '^Orvane_lite' >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "the run command, $how, showed no window:"; cat "$scratch/run.log"; exit 1
    fi
    sleep 0.2
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  # Gone from the display too, or the next run could be taken for this one.
  for _ in $(seq 50); do
    DISPLAY=$display xdotool search --name '^Orvane_lite' >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  echo "the window of the run command, $how, stayed after its end"; exit 1
}
link_dir="$scratch/bin of mine"
mkdir -- "$link_dir"
ln -s -- "$copy/scripts/run.sh" "$link_dir/orvane-run"
PATH="$link_dir:$PATH" run_command "through a link to it, from another folder" 300 orvane-run
home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
[ "$home" = "$copy" ] || { echo "the build's source folder is '$home', not the copy's real path '$copy'"; exit 1; }
# Through a link to the clone's folder: the same source folder, so nothing is rebuilt.
program_before=$(state "$build/orvane_lite")
ln -s -- "$copy" "$scratch/link to the clone"
run_command "through a link to the clone's folder" 120 "$scratch/link to the clone/scripts/run.sh"
[ "$(state "$build/orvane_lite")" = "$program_before" ] ||
  { echo "the run command through a link to the clone's folder rebuilt the program:"; cat "$scratch/run.log"; exit 1; }
ls -A "$build" > "$scratch/entries.after-run"

# The sample command, as the README gives it, in the clone's folder.
sample=$(sed -n '/^## Making the sample page yourself/,/^## /p' "$readme" | sed -n 's/^    //p')
[ -n "$sample" ] || { echo "no sample command in the README"; exit 1; }
if ! (cd "$copy" && bash -euo pipefail -c "$sample") > "$scratch/sample.log" 2>&1; then
  echo "the sample command failed:"; tail -30 "$scratch/sample.log"; exit 1
fi

failed=0
# It leaves the page, the picture and the file in the folder it made.
made=$(find "$TMPDIR" -mindepth 1 -maxdepth 1)
if [ "$(printf '%s\n' "$made" | grep -c .)" != 1 ] ||
   [ "$(cd "$made" && ls -A | tr '\n' ' ')" != "page.txt results.txt sample-run.png " ]; then
  echo "the sample command should leave one folder holding page.txt, results.txt and sample-run.png in TMPDIR; there is:"
  find "$TMPDIR" -mindepth 1 | sed "s|^$TMPDIR/||"
  failed=1
fi
for n in "${names[@]}"; do
  if [ ! -e "$build/$n" ]; then echo "removed: $build/$n"; failed=1
  elif [ "$(state "$build/$n")" != "${before[$n]}" ]; then echo "changed: $build/$n"; failed=1
  fi
done
# Nothing new beside the program but the test program the sample command builds.
new=$(ls -A "$build" | comm -13 "$scratch/entries.after-run" - | grep -vx window_e2e_tests || true)
if [ -n "$new" ]; then echo "new beside the program:"; echo "$new"; failed=1; fi
[ "$failed" = 0 ] && echo "the README's commands work in the copy and leave the user's files in its build folder as they were"
exit "$failed"
