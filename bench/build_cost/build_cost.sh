#!/usr/bin/env bash
# The cost of building the tree: a cold release build (as scripts/build.sh makes it) and a cold
# sanitizer build (as scripts/test-sanitize.sh makes it) of the committed HEAD, each in a fresh
# clone, with the compiler cache switched off, so that no earlier build helps. Prints the wall
# minutes and processor minutes (user + system) of each.
#
#   bash bench/build_cost/build_cost.sh [release|sanitize|both]   (default: both)
#
# JOBS sets the compiler jobs (default: all cores); `taskset -c 0,1 bash bench/...` measures a
# machine of two cores. Needs the packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
WHAT=${1:-both}
JOBS=${JOBS:-$(nproc)}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
git clone -q --no-hardlinks "$ROOT" "$WORK/src"
REV=$(git -C "$WORK/src" rev-parse --short HEAD)
source "$ROOT/scripts/phase-times.sh"
export NB_PHASE_LOG=$WORK/phases.txt
export CCACHE_DISABLE=1
cd "$WORK/src"
if [ "$WHAT" = release ] || [ "$WHAT" = both ]; then
  nb_phase "release build (cold)" env JOBS="$JOBS" BUILD_DIR="$WORK/build" bash scripts/build.sh >"$WORK/release.log" 2>&1 ||
    { tail -30 "$WORK/release.log"; exit 1; }
fi
if [ "$WHAT" = sanitize ] || [ "$WHAT" = both ]; then
  nb_phase "sanitizer build (cold)" env JOBS="$JOBS" SANITIZE_BUILD_DIR="$WORK/build-asan" \
      NB_SANITIZE_BUILD_ONLY=1 bash scripts/test-sanitize.sh >"$WORK/sanitize.log" 2>&1 ||
    { tail -30 "$WORK/sanitize.log"; exit 1; }
fi
echo "build cost of $REV on $(nproc) processors, $JOBS jobs:"
nb_phase_summary
