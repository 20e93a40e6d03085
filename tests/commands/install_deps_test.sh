#!/usr/bin/env bash
# The install step, with missing packages, on machines where it may or may not
# install them. It runs with a PATH of this test's own: dpkg-query reports the
# packages of the case missing, id gives the case's uid, apt-get records its call
# and succeeds or fails as the case says, and sudo (where the case has one) records
# its call and runs the rest. No real apt-get or sudo is reachable.
set -euo pipefail
script=$(readlink -f -- "$1")
real_bash=$(command -v bash)
real_grep=$(command -v grep)
. "$(dirname "$(readlink -f -- "${BASH_SOURCE[0]}")")/../support/temp_folder.sh"
make_temp_folder "orvane install deps"
scratch=$temp_folder
trap 'rm -rf -- "$scratch"' EXIT

# case | uid | sudo | missing packages | apt-get's exit code | exit code | the install
# calls made, in order (apt-get update aside; a case without any makes no call at all)
cases=(
  "not root, no sudo          |1000|no |xdotool             |0  |fail|"
  "not root, sudo, apt refuses|1000|yes|console-data xdotool|100|fail|sudo apt-get install -y -qq --no-install-recommends console-data xdotool; apt-get install -y -qq --no-install-recommends console-data xdotool"
  "root, apt refuses          |0   |no |xdotool             |100|fail|apt-get install -y -qq --no-install-recommends xdotool"
  "root, apt installs         |0   |no |xdotool             |0  |0   |apt-get install -y -qq --no-install-recommends xdotool"
  "not root, nothing missing  |1000|no |                    |0  |0   |"
)
trim() { local s=$1; s=${s#"${s%%[! ]*}"}; printf '%s' "${s%"${s##*[! ]}"}"; }

failed=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name uid sudo missing apt_rc want_rc want_calls <<<"$c"
  name=$(trim "$name"); uid=$(trim "$uid"); sudo=$(trim "$sudo"); missing=$(trim "$missing")
  apt_rc=$(trim "$apt_rc"); want_rc=$(trim "$want_rc")
  n=$((n + 1))
  bin="$scratch/case $n/bin"
  calls="$scratch/case $n/calls"
  mkdir -p -- "$bin"
  : > "$calls"
  ln -s -- "$real_bash" "$bin/bash"
  ln -s -- "$real_grep" "$bin/grep"
  printf '#!%s\nfor m in %s; do [ "${!#}" = "$m" ] && { echo "unknown ok not-installed"; exit 1; }; done\necho "install ok installed"\n' \
    "$real_bash" "$missing" > "$bin/dpkg-query"
  printf '#!%s\n[ "$1" = -u ] && echo %s\n' "$real_bash" "$uid" > "$bin/id"
  # The fakes find the calls file beside their own folder: its path, which may hold
  # any character, is never part of their code.
  printf '#!%s\necho "apt-get $*" >> "${0%%/*}/../calls"\n[ "$1" = update ] && exit 0\nexit %s\n' \
    "$real_bash" "$apt_rc" > "$bin/apt-get"
  if [ "$sudo" = yes ]; then
    printf '#!%s\necho "sudo $*" >> "${0%%/*}/../calls"\nexec "$@"\n' "$real_bash" > "$bin/sudo"
  fi
  chmod +x "$bin"/*

  rc=0
  out=$(env -i PATH="$bin" HOME="$scratch" "$script" 2>&1 </dev/null) || rc=$?
  all_calls=$(<"$calls")
  mapfile -t installs < <(grep -v ' update' "$calls" || true)
  got_calls=
  for l in "${installs[@]}"; do got_calls+="${got_calls:+; }$l"; done
  bad=()
  if [ "$want_rc" = 0 ]; then
    [ "$rc" = 0 ] || bad+=("exit code $rc, not 0")
  else
    [ "$rc" != 0 ] || bad+=("exit code 0")
    for m in $missing; do
      [[ $out == *"missing: "*"$m"* ]] || bad+=("$m not named as missing")
      [[ $out == *"apt-get install "*"$m"* ]] || bad+=("no command to install $m")
    done
  fi
  [ -n "$missing" ] || [ -z "$out" ] || bad+=("not silent")
  [ "$got_calls" = "$want_calls" ] || bad+=("install calls: '$got_calls', expected '$want_calls'")
  [ -n "$want_calls" ] || [ -z "$all_calls" ] || bad+=("calls made: $all_calls")
  if [ ${#bad[@]} -eq 0 ]; then
    echo "ok: $name"
  else
    failed=1
    echo "FAILED: $name:"; printf '  %s\n' "${bad[@]}"; echo "  its output:"; printf '%s\n' "$out" | sed 's/^/    /'
  fi
done
exit "$failed"
