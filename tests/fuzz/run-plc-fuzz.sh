#!/bin/sh
# Builds the fuzz target of the Modbus receive path with clang (libFuzzer, ASan, UBSan) and runs it.
# Usage: tests/fuzz/run-plc-fuzz.sh [seconds]   (default 60). Not part of the CMake build.
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
src=$here/../../src/plc
out=${FUZZ_OUT:-/tmp/plc-fuzz}
mkdir -p "$out/corpus"
qtinc=$(pkg-config --cflags Qt6Core)
qtlib=$(pkg-config --libs Qt6Core)
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src" $qtinc "$here/plc_fuzz.cpp" "$src/FrameCutter.cpp" "$src/ModbusCodec.cpp" $qtlib \
    -o "$out/plc_fuzz"
"$out/plc_fuzz" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 "$out/corpus"
