# Sourced by the test scripts: the shell side of support::TempFolder.
#
# make_temp_folder PREFIX makes a fresh folder PREFIX_XXXXXX and sets $temp_folder to
# its path. It goes under TMPDIR, or under /tmp when TMPDIR is not an absolute path
# to a folder this user can write in: a relative one would put it in the folder the
# test runs in, which is the build folder under test.
#
# An EXIT trap is not enough to remove it: ctest ends a test that runs out of time
# with SIGKILL, which runs no trap. So a watcher in a session of its own holds the
# read end of a pipe whose write end this shell holds and every program it starts
# inherits; when the last of them has ended, however it ended, the watcher reads the
# end of the pipe and removes the folder. The script may still remove it itself
# earlier, so that the folder is gone before the test reports.
make_temp_folder() {
  local parent=${TMPDIR:-/tmp} alive
  case $parent in /*) ;; *) parent=/tmp ;; esac
  temp_folder=$(mktemp -d -- "$parent/$1_XXXXXX" 2>/dev/null) || temp_folder=$(mktemp -d -- "/tmp/$1_XXXXXX") || return 1
  # The folder's path reaches the watcher as an argument, never as shell code.
  # shellcheck disable=SC2016
  exec {alive}> >(exec setsid -f bash -c '
    cat > /dev/null
    # Only a folder of this user, not a link: a name taken again meanwhile by someone
    # else is theirs. Entries a test made unreadable must not stop the removal.
    if [ -d "$1" ] && [ ! -L "$1" ] && [ -O "$1" ]; then
      chmod -R u+rwx -- "$1" 2> /dev/null
      rm -rf -- "$1"
    fi' temp_folder_watcher "$temp_folder" > /dev/null 2>&1)
}
