#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS="cmake g++ make ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev
      qt6-base-dev libqt6sql6 firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
      fonts-ipaexfont qt6-translations-l10n poppler-utils xvfb xauth clang libclang-rt-14-dev lld"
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
# The server binary for the backup tests that go through TCP. Its package would start a
# daemon on install: a policy-rc.d that refuses every start keeps it from doing that (one the
# machine already has is kept aside and put back). Nothing that ran before is ever stopped:
# on an office's server PC the office's database server keeps running.
if [ ! -x /usr/sbin/firebird ]; then
  # The guard first: it would start a server again that ended before it.
  servers() { pgrep -x fbguard 2>/dev/null || true; pgrep -x firebird 2>/dev/null || true; }
  before=$(servers)
  saved=""
  if [ -e /usr/sbin/policy-rc.d ]; then
    saved=$($SUDO mktemp /usr/sbin/policy-rc.d.saved.XXXXXX)
    $SUDO cp -p /usr/sbin/policy-rc.d "$saved"
  fi
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq --no-install-recommends firebird3.0-server || true
  if [ -n "$saved" ]; then
    $SUDO mv -f "$saved" /usr/sbin/policy-rc.d
  else
    $SUDO rm -f /usr/sbin/policy-rc.d
  fi
  # Should the package have started a server all the same, only that one (a process that
  # was not there before this install) is ended. The tests never need it gone: they run
  # their own server on a private port and lock folder.
  for pid in $(servers); do
    case " $(echo $before) " in
      *" $pid "*) ;;
      *) $SUDO kill "$pid" 2>/dev/null || true ;;
    esac
  done
fi
