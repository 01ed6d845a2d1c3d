#!/usr/bin/env bash
# Saves under faults, with lumivane-convert as a user runs it: saves of 48 and 144 MB killed at a
# random moment (kill -9), saves into a full disk, and two saves to one target at once. After
# every round the target must be whole (the old file or the new one, byte for byte) and the
# folder must hold nothing else: no partial target, no leftover that could block a later save.
#
# usage: bench/files/save_faults.sh [BUILD_DIR]
#   KILLS (default 250) kill -9 rounds, RACES (default 90) rounds of two saves at once.
#   The full-disk case mounts a small tmpfs in a user and mount namespace of its own (unshare),
#   so it needs no privileges and leaves no mount behind.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
lumi="$build/tools/lumivane-convert"
kills=${KILLS:-250}
races=${RACES:-90}
[ -x "$lumi" ] || { echo "no $lumi: build the tree first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-save-faults-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
im=/usr/bin/convert

# Two different 8000 x 6000 pictures (the second the negative of the first): a 48 MB BMP and a
# 144 MB PPM each.
$im -seed 1 -size 8000x6000 plasma: -colors 256 -type Palette -compress None BMP3:a.bmp
"$lumi" --negative -f winbmp a.bmp -o b.bmp
for pic in a b; do
  "$lumi" -f winbmp $pic.bmp -o ref-$pic.bmp
  "$lumi" $pic.bmp -o ref-$pic.ppm
done
mkdir out

# Whether the target equals one of the given reference files.
whole() {
  local target=$1; shift
  for ref in "$@"; do cmp -s "$target" "$ref" && return 0; done
  return 1
}

# Whether out/ holds anything but the target.
leftovers() { [ "$(ls -A out)" != "$(basename "$1")" ]; }

# The time one save takes, in seconds: the kills fall anywhere in it.
span() {
  local start end
  start=$(date +%s%N)
  "$lumi" a.bmp -o "$1" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

kill_rounds() {
  local ext=$1 ms bad=0 left=0 killed=0
  cp ref-a.$ext out/target.$ext
  ms=$(span out/target.$ext)
  for ((i = 0; i < kills; i++)); do
    local from=a; ((i % 2)) && from=b
    "$lumi" -f $([ $ext = bmp ] && echo winbmp || echo ppm) $from.bmp -o out/target.$ext 2>/dev/null &
    local pid=$!
    sleep "$(awk -v r=$RANDOM -v ms="$ms" 'BEGIN { printf "%.3f", r / 32768 * ms * 1.1 / 1000 }')"
    kill -9 $pid 2>/dev/null && killed=$((killed + 1))
    wait $pid 2>/dev/null || true
    whole out/target.$ext ref-a.$ext ref-b.$ext || bad=$((bad + 1))
    leftovers out/target.$ext && left=$((left + 1))
    # Start the next round from a clean folder even after a fault.
    find out -mindepth 1 ! -name "target.$ext" -delete
  done
  echo "kill -9 during $( [ $ext = bmp ] && echo 48 || echo 144 ) MB saves: $kills rounds ($killed killed mid-run, one save ${ms} ms): $bad partial targets, $left rounds left a file behind"
  rm -f out/target.$ext
}

race_rounds() {
  local bad=0
  cp ref-a.bmp out/target.bmp
  for ((i = 0; i < races; i++)); do
    "$lumi" -f winbmp a.bmp -o out/target.bmp 2>/dev/null &
    local p1=$!
    "$lumi" -f winbmp b.bmp -o out/target.bmp 2>/dev/null &
    local p2=$!
    wait $p1 && wait $p2 || bad=$((bad + 1))
    whole out/target.bmp ref-a.bmp ref-b.bmp || bad=$((bad + 1))
    leftovers out/target.bmp && bad=$((bad + 1))
  done
  echo "two saves to one target at once: $races rounds, $bad failed or left a partial target or a leftover"
  rm -f out/target.bmp
}

# A 64 MB file system holding the old 48 MB target: the new one cannot fit beside it.
full_disk() {
  unshare -rm bash -s "$lumi" "$work" <<'EOF'
set -u
lumi=$1 work=$2
disk=$work/disk
mkdir -p "$disk"
mount -t tmpfs -o size=64m tmpfs "$disk"
cp "$work/ref-a.bmp" "$disk/target.bmp"
bad=0
for ext in bmp ppm; do
  format=winbmp; [ $ext = ppm ] && format=ppm
  [ $ext = ppm ] && { rm -f "$disk/target.bmp"; head -c 40000000 "$work/ref-a.ppm" > "$disk/target.ppm"; cp "$disk/target.ppm" "$work/old.ppm"; }
  old=$work/ref-a.bmp; [ $ext = ppm ] && old=$work/old.ppm
  msg=$("$lumi" -f $format "$work/b.bmp" -o "$disk/target.$ext" 2>&1) && status=0 || status=$?
  left=$(ls -A "$disk")
  if [ $status -ne 1 ] || ! cmp -s "$disk/target.$ext" "$old" || [ "$left" != "target.$ext" ]; then
    bad=$((bad + 1))
    echo "  $ext: status $status, folder: $left, says: $msg" >&2
  fi
  echo "  $ext: $msg"
done
umount "$disk"
echo "full disk: 2 saves (48 MB BMP, 144 MB PPM), $bad replaced the old file, left something or reported success"
EOF
}

kill_rounds bmp
kill_rounds ppm
race_rounds
full_disk
