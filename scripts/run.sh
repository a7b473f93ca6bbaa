#!/usr/bin/env bash
# Installs what is needed, builds the program (only it and what it is made of: the tests
# and benchmarks are the test command's, scripts/test.sh) and starts it on the default
# database.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
BUILD_TARGETS=Ostrevan bash "$ROOT/scripts/build.sh"
exec "${BUILD_DIR:-$ROOT/build}/app/Ostrevan" "$@"
