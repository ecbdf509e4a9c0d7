#!/bin/sh
# Builds the fuzz target of the PLC link's receive path with clang (libFuzzer, ASan, UBSan) and runs it
# on the committed seed corpus (copied, so that what the run adds stays out of the tree).
# Usage: tests/fuzz/run-plc-fuzz.sh [seconds]   (default 60). Not part of the CMake build.
# Needs clang and libclang-rt-14-dev (apt-get install -y clang libclang-rt-14-dev).
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
top=$here/../..
out=${FUZZ_OUT:-/tmp/plc-fuzz}
mkdir -p "$out/corpus" "$out/moc"
cp -n "$here"/corpus/* "$out/corpus/" 2>/dev/null || true
moc=$(pkg-config --variable=libexecdir Qt6Core)/moc
qtflags=$(pkg-config --cflags Qt6Core Qt6Network)
qtlibs=$(pkg-config --libs Qt6Core Qt6Network)
includes="-I$top/src/plc -I$top/src/store -I$top/src/timing"
# The QObject classes on the path need their meta-object code.
for header in src/plc/TraModBusTCPClient.h src/plc/PlcLink.h src/timing/RegisterMirror.h; do
    name=$(basename "$header" .h)
    "$moc" $includes "$top/$header" -o "$out/moc/moc_$name.cpp"
done
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DQT_NO_KEYWORDS $includes $qtflags \
    "$here/plc_fuzz.cpp" \
    "$top/src/plc/FrameCutter.cpp" "$top/src/plc/ModbusCodec.cpp" "$top/src/plc/TraModBusTCPClient.cpp" \
    "$top/src/plc/PlcLink.cpp" "$top/src/plc/MemoDigest.cpp" "$top/src/plc/IsWrongIP.cpp" \
    "$top/src/store/Clock.cpp" "$top/src/timing/RegisterMirror.cpp" \
    "$out"/moc/moc_*.cpp $qtlibs -o "$out/plc_fuzz"
QT_QPA_PLATFORM=offscreen "$out/plc_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$out/corpus"
