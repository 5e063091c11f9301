#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS="cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev
      qt6-base-dev libqt6sql6 firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
      fonts-ipaexfont qt6-translations-l10n poppler-utils xvfb xauth clang libclang-rt-14-dev"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # The full server package (only needed by the server-mode tests) must not start a daemon here.
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
# The server binary for the backup tests that go through TCP; its package would start a
# daemon on install, so keep it from doing that.
if [ ! -x /usr/sbin/firebird ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq --no-install-recommends firebird3.0-server || true
  $SUDO rm -f /usr/sbin/policy-rc.d
  # Whatever the package started, stop it: the tests run their own server on a private port.
  $SUDO pkill -x firebird 2>/dev/null || true
  $SUDO pkill -f fbguard 2>/dev/null || true
fi
