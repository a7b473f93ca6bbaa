#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program on the default database.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh"
exec "${BUILD_DIR:-$ROOT/build}/app/Ostrevan" "$@"
