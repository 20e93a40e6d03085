#!/usr/bin/env bash
# A short run of one fuzz target: run_smoke.sh FUZZER SEEDS SECONDS.
#
# libFuzzer writes the inputs it finds new, and drops the ones it makes redundant,
# only in the first corpus folder it is given: that is a fresh temporary folder,
# and the checked-in seeds come second, read only. A finding (crash-*, leak-*,
# timeout-*, ...) goes to the temporary folder too, not to the build folder the test
# runs in, and is shown in base64 on the output before the folder goes.
set -euo pipefail
fuzzer=$(readlink -f -- "$1")
seeds=$(readlink -f -- "$2")
seconds=$3
. "$(dirname "$(readlink -f -- "${BASH_SOURCE[0]}")")/../support/temp_folder.sh"

# Names, sizes and times: what libFuzzer would change in a corpus folder.
listing() { find "$seeds" -printf '%P %y %s %T@\n' | LC_ALL=C sort; }
seeds_before=$(listing)

make_temp_folder "orvane_$(basename -- "$fuzzer")"
scratch=$temp_folder
trap 'rm -rf -- "$scratch"' EXIT
mkdir -- "$scratch/corpus"
cd -- "$scratch"

# Should this script be killed, the fuzzer goes with it instead of running on, with
# the temporary folder kept by its end of the watcher's pipe.
pdeathsig=()
if command -v setpriv > /dev/null; then pdeathsig=(setpriv --pdeathsig KILL --); fi
status=0
"${pdeathsig[@]}" "$fuzzer" -max_total_time="$seconds" -artifact_prefix="$scratch/" "$scratch/corpus" "$seeds" ||
  status=$?

for finding in "$scratch"/*; do
  [ -f "$finding" ] || continue
  echo "== ${finding##*/}, in base64:"
  base64 -- "$finding"
done
if [ "$(listing)" != "$seeds_before" ]; then
  echo "the fuzzer changed the seed folder $seeds:"
  diff <(echo "$seeds_before") <(listing) || true
  status=1
fi
exit "$status"
