#!/usr/bin/env bash
# Whole-process comparison of lumivane-convert with the peer programs, side by side in one
# hyperfine run per task (median of RUNS runs after a warm-up). Prints the ratio of
# lumivane-convert's median to each peer's: below 1 is faster. Every run also holds the physical
# floor, "cp (floor)": a copy of the task's input picture into the same folder.
#
# usage: bench/formats/run.sh [BUILD_DIR] [TASK_FILTER]
#   BUILD_DIR   the build tree with tools/lumivane-convert (default: build); the test pictures
#               are made once in BUILD_DIR/bench-pictures
#   TASK_FILTER an extended regular expression choosing tasks by name (default: all)
#   RUNS        runs per command (default 7); BASELINE another lumivane-convert (an older build)
#               run in the same hyperfine run, its ratios printed under the name "baseline"
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
filter=${2:-.}
runs=${RUNS:-7}
lumi="$build/tools/lumivane-convert"
pictures="$build/bench-pictures"
[ -x "$lumi" ] || { echo "no $lumi: build the tree first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/deps.sh peers)" >&2; exit 1; }
"$here/pictures.sh" "$pictures"
cd "$pictures"

tasks=$(grep -hv '^#' "$here"/tasks*.tsv | grep -v '^$' | cut -f1 | awk '!seen[$0]++' | grep -E -- "$filter" || true)
printf '%-24s %-20s %10s %10s %8s\n' task peer "lumivane" "peer" ratio
while IFS= read -r task; do
  [ -n "$task" ] || continue
  names=() commands=()
  while IFS=$'\t' read -r t name command; do
    [ "$t" = "$task" ] || continue
    if [ "$name" != lumivane ] && ! command -v "${command%% *}" >/dev/null; then
      echo "$task: $name skipped, ${command%% *} is not installed" >&2
      continue
    fi
    names+=("$name")
    commands+=("${command//\{lumi\}/$lumi}")
    if [ "$name" = lumivane ] && [ -n "${BASELINE:-}" ]; then
      names+=(baseline)
      commands+=("${command//\{lumi\}/$BASELINE}")
    fi
  done < <(grep -hv '^#' "$here"/tasks*.tsv)
  # The task's input: the first word of our command that names a picture here.
  for i in "${!names[@]}"; do
    [ "${names[$i]}" = lumivane ] || continue
    for word in ${commands[$i]#"$lumi"}; do
      if [ -f "$word" ]; then names+=("cp (floor)"); commands+=("cp $word o_floor.${word##*.}"); break; fi
    done
  done
  json=$(mktemp)
  args=()
  for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  hyperfine -w 1 -r "$runs" --export-json "$json" "${args[@]}" >/dev/null
  /usr/bin/python3 - "$task" "$json" <<'PY'
import json, sys
task, path = sys.argv[1], sys.argv[2]
results = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
ours = results.pop("lumivane")
baseline = results.pop("baseline", None)
for peer, median in results.items():
    print(f"{task:<24} {peer:<20} {ours*1000:8.1f}ms {median*1000:8.1f}ms {ours/median:8.2f}")
    if baseline is not None:
        print(f"{task:<24} {peer + ' (base)':<20} {baseline*1000:8.1f}ms {median*1000:8.1f}ms {baseline/median:8.2f}")
PY
  rm -f "$json"
done <<< "$tasks"
