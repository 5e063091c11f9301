#!/usr/bin/env bash
# Builds and runs all tests in parallel, JOBS at a time (default: all cores), the build too.
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-$(nproc)}
source scripts/phase-times.sh
nb_phase "release build" bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
cd "$BUILD_DIR"
nb_phase "release tests" ctest --output-on-failure -j"$JOBS" --timeout 600
