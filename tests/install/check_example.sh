#!/bin/sh
# check_example.sh PREFIX BUILD_DIR NAME SAP: builds the example service NAME of examples/
# once more, with the pkg-config command line of its CMakeLists.txt, then runs both builds
# (BUILD_DIR's, made through CMake, and that one) in turn and asks each, through PREFIX's
# acfgctl on SAP, for its configuration, which must be expected/NAME.txt beside this
# script: the one its generator builds, in dependency order.
# CC, CXX, CFLAGS, CXXFLAGS, LDFLAGS, PKG_CONFIG_PATH and PKG_CONFIG_LIBDIR come from the
# caller.
set -eu
prefix=$1
build=$2
name=$3
sap=$4
here=$(dirname "$0")
source_dir=$here/../../examples/$name

# shellcheck disable=SC2046,SC2086  # flags are split into words on purpose
case $name in
  minimal_service)
    ${CC:-cc} ${CFLAGS-} ${LDFLAGS-} -o "$build/${name}_pkgconfig" "$source_dir/$name.c" \
      $(pkg-config --cflags --libs acfg) -Wl,--require-defined=acfgcb_cfg_gen \
      -Wl,-rpath,"$(pkg-config --variable=libdir acfg)" ;;
  *)
    ${CXX:-c++} -std=c++20 ${CXXFLAGS-} ${LDFLAGS-} -o "$build/${name}_pkgconfig" \
      "$source_dir/$name.cc" $(pkg-config --cflags --libs acfg) \
      -Wl,--require-defined=acfgcb_cfg_gen -Wl,-rpath,"$(pkg-config --variable=libdir acfg)" ;;
esac

expected=$(cat "$here/expected/$name.txt")

export ACFG_MSG_DOMAIN="example-$$"
for service in "$build/$name" "$build/${name}_pkgconfig"; do
  log="$build/$(basename "$service").log"  # each its own: the wait reads it
  "$service" >"$log" 2>&1 &
  pid=$!
  # The service's SAP is open once it says so; a loaded machine running the sanitizer
  # builds can take several seconds to start it, so the wait is generous.
  tries=0
  until grep -q "listening on SAP $sap" "$log"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$service did not start:"; cat "$log"; exit 1
    fi
    sleep 0.1
  done
  status=0
  answer=$("$prefix/bin/acfgctl" show-run --sap "$sap" --timeout 20000) || status=$?
  kill -TERM "$pid"
  wait "$pid" || { echo "$service did not stop cleanly:"; cat "$log"; exit 1; }
  if [ "$status" -ne 0 ] || [ "$answer" != "$expected" ]; then
    printf '%s answered (acfgctl status %s):\n%s\nexpected:\n%s\n' \
      "$service" "$status" "$answer" "$expected"
    exit 1
  fi
  if [ -s "$log" ] && grep -v "listening on SAP" "$log"; then
    echo "$service wrote the lines above besides its start"; exit 1
  fi
  echo "$service: answered as expected"
done
