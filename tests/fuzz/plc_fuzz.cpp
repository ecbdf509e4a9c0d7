// libFuzzer target for the receive path of the Modbus client: random bytes, handed over in random chunks,
// go through the frame cutter and every whole frame is judged against a request. Each frame is copied to
// a heap block of exactly its size first, so AddressSanitizer catches any read past the frame.

#include "FrameCutter.h"
#include "ModbusCodec.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: request function code to judge against; second: seed of the chunk sizes.
    TModBusTCPRequestBuffer request{};
    const quint8 codes[] = {1, 2, 3, 4, 5, 6, 15, 16};
    const quint16 values[3] = {1, 2, 0};
    ModbusCodec::buildRequest(request, quint16(data[0] * 257), 255, codes[data[0] % 8], 100, 6, values, 3);
    unsigned seed = data[1];
    data += 2;
    size -= 2;

    FrameCutter cutter;
    size_t offset = 0;
    while (offset < size) {
        seed = seed * 1103515245u + 12345u;
        const size_t chunk = std::min<size_t>(size - offset, 1 + (seed >> 16) % 300);
        // The chunk lives on the heap with its exact size: nothing may read beyond it.
        std::unique_ptr<char[]> piece(new char[chunk]);
        std::memcpy(piece.get(), data + offset, chunk);
        cutter.append(piece.get(), qsizetype(chunk));
        offset += chunk;

        TModBusTCPResponseBuffer frame;
        for (;;) {
            const FrameCutter::Result r = cutter.next(frame);
            if (r == FrameCutter::Result::NeedMore)
                break;
            if (r == FrameCutter::Result::BadHeader) {
                cutter.clear(); // the client drops the connection here
                return 0;
            }
            const size_t frameSize = 6 + ModbusFrame::recLength(frame.Header);
            if (frameSize > sizeof frame)
                __builtin_trap();
            const ModbusCodec::Reply reply = ModbusCodec::judgeReply(frame, request);
            if (reply.count < 0 || reply.count > 2000)
                __builtin_trap();
        }
    }
    return 0;
}
