#!/usr/bin/env bash
# Builds and runs all tests in parallel, JOBS at a time (default: all cores), the build too.
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-$(nproc)}
source scripts/phase-times.sh
nb_phase "release build" bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
cd "$BUILD_DIR"
# A test that fails is run once more and fails the run only if it fails again: under load the
# loopback Firebird server of the server tests now and then dies inside its own engine
# (a segmentation fault of the server process), which no test of this program can prevent.
nb_phase "release tests" ctest --output-on-failure -j"$JOBS" --timeout 600 --repeat until-pass:2
