#!/usr/bin/env bash
# Installs what Lumivane needs, builds it and starts it. Arguments go to the program, so
# `./run.sh picture.gif` opens that picture (names are taken from the folder you are in).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/deps.sh" build
"$top/scripts/build.sh" build >/dev/null
exec "$top/build/app/lumivane" "$@"
