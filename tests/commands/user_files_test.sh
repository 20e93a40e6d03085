#!/usr/bin/env bash
# The README's commands leave a user's files alone, and this test leaves alone the
# build folder it is run from: the commands run in a copy of the source tree, under
# a path with a blank and an accented letter, with a build folder of the copy's own
# (readme_commands.sh does that and checks the user's files there). The build folder
# under test is only looked at: the same names, times and sizes, and the same build
# type, before and after. Everything this test makes is in one scratch folder under
# TMPDIR, removed at the end; should the test be killed (a ctest timeout runs no
# trap), a watcher of its own ends what it started and removes the folder.
set -euo pipefail
here=$(dirname "$(readlink -f -- "${BASH_SOURCE[0]}")")
src=$(cd "$1" && pwd -P)
build=$(cd "$2" && pwd -P)
sample_table=$3

# Testing/ is ctest's own, written while it runs.
entries() { (cd "$build" && find . -path ./Testing -prune -o -printf "%p${1-}\n" | LC_ALL=C sort); }
build_type() { sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt"; }
names_before=$(entries)
stats_before=$(entries ' %y %s %T@')
type_before=$(build_type)

parent=${TMPDIR:-/tmp}
# With a quote in TMPDIR, CMake (3.25) misreads the compiler's link line and finds
# none of the system's libraries: the copy could not be built under such a folder.
# A relative TMPDIR would be a folder inside the build folder under test.
case $parent in *[\'\"]* | [!/]*) parent=/tmp ;; esac
scratch=$(mktemp -d "$parent/orvane_readme_commands_XXXXXX" 2>/dev/null) ||
  scratch=$(mktemp -d /tmp/orvane_readme_commands_XXXXXX)
# The commands run in a session of their own, which readme_commands.sh notes here.
session_file=$scratch/session
end_session() {
  local sid p stat
  sid=$(cat "$session_file" 2>/dev/null) || return 0
  for _ in 1 2 3; do
    for p in /proc/[0-9]*; do
      stat=$(cat "$p/stat" 2>/dev/null) || continue
      stat=${stat##*) }
      # shellcheck disable=SC2086
      set -- $stat
      [ "$4" = "$sid" ] && kill -KILL "${p#/proc/}" 2>/dev/null
    done
    sleep 0.2
  done
  return 0
}
cleanup() {
  end_session
  rm -rf -- "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The watcher: detached, so that a kill of this test and its children misses it. It
# waits for this process to end (its start time tells it from a later one of the
# same id) and then does the cleanup that a killed test could not.
start_time() { local s; s=$(cat "/proc/$1/stat" 2>/dev/null) || return 1; s=${s##*) }; set -- $s; echo "${20}"; }
setsid -f bash -c "$(declare -f end_session start_time)"'
  pid=$1 started=$2 scratch=$3 session_file=$3/session
  while [ -d "$scratch" ] && [ "$(start_time "$pid")" = "$started" ] &&
        [ "$(cut -d" " -f3 "/proc/$pid/stat" 2>/dev/null)" != Z ]; do
    sleep 1
  done
  end_session
  rm -rf -- "$scratch"' watcher "$$" "$(start_time $$)" "$scratch" </dev/null >/dev/null 2>&1

# The copy: the tree as it is, without its build folders.
copy="$scratch/my antennas/projét"
mkdir -p -- "$copy"
find "$src" -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name .git ! -path "$build" -exec cp -a -t "$copy" -- {} +

failed=0
setsid bash -c 'echo $$ > "$1/session"; shift; exec bash "$@"' session "$scratch" \
  "$here/readme_commands.sh" "$copy" "$scratch" "$sample_table" &
wait $! || failed=1
end_session

if [ "$(build_type)" != "$type_before" ]; then
  echo "the build type of $build changed while the test ran: '$type_before', now '$(build_type)'"; failed=1
fi
if [ "$(entries)" != "$names_before" ]; then
  echo "names created (>) or removed (<) in $build while the test ran:"
  diff <(echo "$names_before") <(entries) | sed -n '/^[<>]/p' | head -20
  failed=1
elif [ "$(entries ' %y %s %T@')" != "$stats_before" ]; then
  echo "entries of $build written while the test ran:"
  diff <(echo "$stats_before") <(entries ' %y %s %T@') | sed -n 's/^> //p' | head -20
  failed=1
fi
rm -rf -- "$scratch"
if [ -e "$scratch" ]; then echo "cannot remove $scratch"; failed=1; fi
[ "$failed" = 0 ] && echo "the build folder under test is as it was, and $scratch is gone"
exit "$failed"
