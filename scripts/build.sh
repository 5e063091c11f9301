#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR overrides). Release unless BUILD_TYPE says otherwise.
# Targets given as arguments are built instead of everything: `bash scripts/build.sh nb_programs`
# builds only the programs and their folder.
# JOBS is the number of compiler jobs (default: all cores), for a machine shared with others.
# With NB_WARNINGS_AS_ERRORS=1 (set by CI) any compiler warning fails the build; a build
# without it never stops at a warning, so a newer compiler that warns about more still builds.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-Release}
JOBS=${JOBS:-$(nproc)}
WARNINGS_AS_ERRORS=OFF
if [ "${NB_WARNINGS_AS_ERRORS:-0}" = 1 ]; then WARNINGS_AS_ERRORS=ON; fi
# Ninja schedules the many small steps of this tree better than make; a build folder made
# earlier with another generator keeps it.
GENERATOR=()
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] && command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DCMAKE_COMPILE_WARNING_AS_ERROR="$WARNINGS_AS_ERRORS" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" ${1:+--target "$@"}
