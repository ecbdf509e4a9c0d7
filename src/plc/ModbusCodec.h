#pragma once

#include "ModbusFrame.h"

#include <array>

// Builds request frames and judges whole reply frames against the last request. Pure functions on the
// frame records, without a socket, so the fuzz target and the tests can drive them directly.
namespace ModbusCodec {

// Fills `frame` for one request and returns its length on the wire (6 + RecLength). `address` is the
// register or coil number with the base register already added; `quantity` is the caller's Blocks.
// The caller has already checked that `count` fits (at most 127 registers for function 16).
int buildRequest(TModBusTCPRequestBuffer &frame, quint16 transactionId, quint8 unitId, quint8 functionCode,
                 quint16 address, quint16 quantity, const quint16 *values, int count);

struct Reply
{
    enum class Kind {
        ReadCoils, ReadInputBits, ReadHoldingRegisters, ReadInputRegisters, WriteResult,
        ResponseError, ResponseMismatch, Refused, Ignored
    };
    // Why a reply was refused. OutOfStep: the length header disagrees with the layout the function
    // code gives the frame (a byte count, or the fixed length of an echo or an exception), so the
    // frame boundary itself is in doubt and so is every byte after it. The others are whole frames
    // that do not answer the request: the stream is still in step.
    enum class Fault { None, OutOfStep, ByteCount, Echo };

    Kind kind = Kind::Ignored;
    Fault fault = Fault::None;
    quint8 first = 0;   // ResponseError: request's function code; ResponseMismatch: request's code or id
    quint8 second = 0;  // ResponseError: exception code; ResponseMismatch: reply's code or id
    // Refused: what the frame says and what it should say (OutOfStep: length header; ByteCount: byte
    // count; Echo: the echoed address and the echoed quantity or value, each as address << 16 | rest).
    quint32 got = 0;
    quint32 expected = 0;
    std::array<quint16, ModbusFrame::ValueCount> values{};
    int count = 0;
};

// Judges one whole reply frame (zero-filled after its last byte), in this order:
//  1. layout: the length header must be what the function code makes of the frame: 3 for an
//     exception reply, 3 + byte count for a read, 6 for a write echo (else OutOfStep);
//  2. exception reply, function code, transaction identifier, as the client has always judged them;
//  3. the content against the request: a read carries exactly the bytes asked for (six registers are
//     twelve bytes), a write echo repeats the request's address and quantity or value.
// A reply is used only when all of these agree; nothing is ever filled in.
Reply judgeReply(const TModBusTCPResponseBuffer &reply, const TModBusTCPRequestBuffer &request);

// Register values of a function 3/4 reply: min(byte count div 2, 125).
int registerCount(const TModBusTCPResponseBuffer &reply);
void decodeRegisters(const TModBusTCPResponseBuffer &reply, quint16 *values, int count);
// Bit values of a function 1/2 reply, 16 bits per value, low byte first.
void decodeBits(const TModBusTCPResponseBuffer &reply, quint16 *values, int valueCapacity, int bitCount);

// The length header a reply of this function code must carry, given its byte count; 0 when the code
// is not one the client sends (such a reply has no layout to check).
int expectedRecLength(quint8 functionCode, quint8 byteCount);
// How many data bytes a read request asks for (registers: 2 per register; bits: 1 per 8 bits).
int requestedByteCount(const TModBusTCPRequestBuffer &request);

} // namespace ModbusCodec
