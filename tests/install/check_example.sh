#!/bin/sh
# check_example.sh PREFIX BUILD_DIR: builds the minimal service once more, with the
# pkg-config command line of its CMakeLists.txt, then runs both builds (BUILD_DIR's, made
# through CMake, and that one) in turn and asks each, through PREFIX's acfgctl, for its
# configuration, which must be the one its generator builds, in dependency order.
# CC, CFLAGS, LDFLAGS, PKG_CONFIG_PATH and PKG_CONFIG_LIBDIR come from the caller.
set -eu
prefix=$1
build=$2
source_dir=$(dirname "$0")/../../examples/minimal_service

# shellcheck disable=SC2046,SC2086  # flags are split into words on purpose
${CC:-cc} ${CFLAGS-} ${LDFLAGS-} -Wmissing-prototypes -Werror=missing-prototypes \
  -o "$build/minimal_service_pkgconfig" "$source_dir/minimal_service.c" \
  $(pkg-config --cflags --libs acfg) -Wl,-rpath,"$(pkg-config --variable=libdir acfg)"

expected='hostname minimal-switch
vlan 10
  name users
interface Ethernet1/1
  switchport access vlan 10'

export ACFG_MSG_DOMAIN="example-$$"
for service in "$build/minimal_service" "$build/minimal_service_pkgconfig"; do
  "$service" >"$build/service.log" 2>&1 &
  pid=$!
  # The service's SAP is open once it says so; a loaded machine running the sanitizer
  # builds can take several seconds to start it, so the wait is generous.
  tries=0
  until grep -q "listening on SAP 2001" "$build/service.log"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$service did not start:"; cat "$build/service.log"; exit 1
    fi
    sleep 0.1
  done
  status=0
  answer=$("$prefix/bin/acfgctl" show-run --sap 2001 --timeout 20000) || status=$?
  kill -TERM "$pid"
  wait "$pid" || { echo "$service did not stop cleanly:"; cat "$build/service.log"; exit 1; }
  if [ "$status" -ne 0 ] || [ "$answer" != "$expected" ]; then
    printf '%s answered (acfgctl status %s):\n%s\nexpected:\n%s\n' \
      "$service" "$status" "$answer" "$expected"
    exit 1
  fi
  echo "$service: answered as expected"
done
