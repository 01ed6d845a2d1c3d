#!/usr/bin/env bash
# Installs what Lumivane needs, builds it and starts it. Arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
scripts/deps.sh build
scripts/build.sh build
if [ -x build/app/lumivane ]; then
  exec build/app/lumivane "$@"
fi
# The window program is not built yet: show the version lines of the modules that are.
if [ -x build/tools/lumivane-versions ]; then
  exec build/tools/lumivane-versions
fi
exec build/tools/lumivane-convert --version
