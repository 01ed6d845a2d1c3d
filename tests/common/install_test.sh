#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a packager relies on: each shared
# library under its versioned name with its soname, and the installed converter running on the
# installed libraries alone.
#   install_test.sh <build dir> <libdir> <version> <major> <version text> <library names...>
set -euo pipefail
build=$1 libdir=$2 version=$3 major=$4 text=$5
shift 5
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAILED: $*" >&2; exit 1; }
for name in "$@"; do
  file="$prefix/$libdir/lib$name.so.$version"
  [ -f "$file" ] || fail "lib$name.so.$version is not installed"
  soname=$(readelf -d "$file" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [ "$soname" = "lib$name.so.$major" ] || fail "lib$name has the soname '$soname'"
  [ -L "$prefix/$libdir/lib$name.so.$major" ] || fail "no link lib$name.so.$major"
done
convert="$prefix/bin/lumivane-convert"
[ -x "$convert" ] || fail "lumivane-convert is not installed"
if ldd "$convert" | grep -F "$build/"; then fail "the installed converter loads libraries of the build"; fi
versions=$(env -u LD_LIBRARY_PATH "$convert" --version) || fail "the installed converter does not run"
for module in MORLANE0 MORLANE2; do
  grep -q "^$module  $text " <<<"$versions" || fail "no version line '$module  $text' in: $versions"
done
echo "installed and checked: $* and lumivane-convert"
