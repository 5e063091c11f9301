#!/usr/bin/env bash
# Builds everything a second time with AddressSanitizer and UndefinedBehaviorSanitizer into
# its own folder (build-asan/, SANITIZE_BUILD_DIR overrides) and runs every test there. A
# read of freed memory, an overflow or undefined behaviour stops the test that meets it and
# fails the run.
# Leak checking is off by default: the leak checker of this compiler's sanitizer runtime
# sometimes crashes in its own tracer at process exit ("Tracer caught signal 11") while the
# embedded engine's threads end, which would fail a test that passed. NB_SANITIZE_LEAKS=1
# turns it on for a run by hand; leaks inside the database engine's client and engine
# libraries (their caches live until the process ends) are then suppressed, nothing else.
# The libraries are compiled at -O1, the test programs' own files at -Og (cmake/Nobelsa.cmake),
# both instrumented.
# JOBS sets the compiler jobs and the tests run at a time (default: all cores); with
# NB_WARNINGS_AS_ERRORS=1 (CI) a compiler warning fails this build as it fails the release one.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${SANITIZE_BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
WARNINGS_AS_ERRORS=OFF
if [ "${NB_WARNINGS_AS_ERRORS:-0}" = 1 ]; then WARNINGS_AS_ERRORS=ON; fi
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The build runs the test programs too (to list their tests): with the same options.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=${NB_SANITIZE_LEAKS:-0}:detect_stack_use_after_return=0:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/sanitize-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
source scripts/phase-times.sh
GENERATOR=()
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] && command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release -DNB_BUILD_BENCH=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$WARNINGS_AS_ERRORS" \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
nb_phase "sanitizer build" cmake --build "$BUILD_DIR" -j"$JOBS"
echo "sanitizer build: $((SECONDS / 60)) min $((SECONDS % 60)) s ($(uptime | sed 's/.*load/load/'))"
# NB_SANITIZE_BUILD_ONLY=1 stops here (the build-cost benchmark).
if [ "${NB_SANITIZE_BUILD_ONLY:-0}" = 1 ]; then exit 0; fi

cd "$BUILD_DIR"
TESTS_START=$SECONDS
status=0
nb_phase "sanitizer tests" ctest --output-on-failure -j"$JOBS" --timeout 1200 || status=$?
T=$((SECONDS - TESTS_START))
echo "sanitizer tests: $((T / 60)) min $((T % 60)) s ($(uptime | sed 's/.*load/load/'))"
exit "$status"
