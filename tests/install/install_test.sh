#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop and a user find there: the
# programs and libraries, which find each other from any prefix; a valid desktop entry; the
# picture types with their magic; the icons and manual pages; and the installed program, started
# on the X server of DISPLAY, finding its help library.
#   install_test.sh <build dir>
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/install-test.XXXXXX")
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$scratch/prefix with space"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/lumivane bin/lumivane-convert share/lumivane/lumivane.hlp \
         share/applications/lumivane.desktop share/mime/packages/lumivane.xml \
         share/icons/hicolor/48x48/apps/lumivane.png share/icons/hicolor/256x256/apps/lumivane.png \
         share/man/man1/lumivane.1 share/man/man1/lumivane-convert.1; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
ls "$prefix"/lib*/libmorlane1.so* >/dev/null 2>&1 || fail "libmorlane1.so is not installed"
ls "$prefix"/lib*/libmorlane2.so* >/dev/null 2>&1 || fail "libmorlane2.so is not installed"

# The installed programs find their libraries from the prefix alone, not from the build folder.
for program in lumivane lumivane-convert; do
  runpath=$(readelf -d "$prefix/bin/$program" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
  case "$runpath" in *'$ORIGIN'*) ;; *) fail "$program: no \$ORIGIN run path ($runpath)" ;; esac
  case "$runpath" in *"$build"*) fail "$program still looks in the build folder ($runpath)" ;; esac
  env -u LD_LIBRARY_PATH ldd "$prefix/bin/$program" | grep -q "not found" && fail "$program misses a library"
done
env -u LD_LIBRARY_PATH "$prefix/bin/lumivane-convert" --version >/dev/null || fail "the installed converter does not start"

desktop-file-validate "$prefix/share/applications/lumivane.desktop" || fail "desktop entry not valid"

# The types without a common extension are told by their first bytes.
XDG_DATA_DIRS="$prefix/share:/usr/share" update-mime-database "$prefix/share/mime" 2>"$scratch/mime.err" || fail "MIME package: $(cat "$scratch/mime.err")"
[ -s "$scratch/mime.err" ] && fail "MIME package: $(cat "$scratch/mime.err")"
for type in image/x-os2-bitmap-array image/x-gem-img image/x-macpaint; do
  grep -q "^$type\$" "$prefix/share/mime/types" || fail "$type is not registered"
  grep -aq "$type" "$prefix/share/mime/magic" || fail "$type has no magic"
done
for type in $(sed -n 's/^MimeType=//p' "$prefix/share/applications/lumivane.desktop" | tr ';' ' '); do
  grep -q "^$type\$" "$prefix/share/mime/types" /usr/share/mime/types ||
    grep -q "^$type " /usr/share/mime/aliases || fail "$type is not a known type"
done

# The installed program starts and shows its help for F1.
[ -n "${DISPLAY:-}" ] || fail "no X server (DISPLAY) for the installed program"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_STATE_HOME="$scratch/home/.state"
mkdir -p "$HOME"
(cd "$scratch" && exec "$prefix/bin/lumivane") >"$scratch/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Lumivane' | head -n 1) ||
  fail "the installed program shows no window: $(cat "$scratch/program.log")"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
xdotool key --window "$window" F1
timeout 20 xdotool search --sync --onlyvisible --name '^Help for Lumivane' >/dev/null ||
  fail "F1 shows no help window: $(cat "$scratch/program.log")"
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=
echo "installed into $prefix and started from there"
