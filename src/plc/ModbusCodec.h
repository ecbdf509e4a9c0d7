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
        ResponseError, ResponseMismatch, Ignored
    };
    Kind kind = Kind::Ignored;
    quint8 first = 0;   // ResponseError: request's function code; ResponseMismatch: request's code or id
    quint8 second = 0;  // ResponseError: exception code; ResponseMismatch: reply's code or id
    std::array<quint16, ModbusFrame::ValueCount> values{};
    int count = 0;
};

// Judges one whole reply frame (zero-filled after its last byte): exception first, then function code,
// then transaction identifier, then the values. The byte count alone decides how many values there are.
Reply judgeReply(const TModBusTCPResponseBuffer &reply, const TModBusTCPRequestBuffer &request);

// Register values of a function 3/4 reply: min(byte count div 2, 125).
int registerCount(const TModBusTCPResponseBuffer &reply);
void decodeRegisters(const TModBusTCPResponseBuffer &reply, quint16 *values, int count);
// Bit values of a function 1/2 reply, 16 bits per value, low byte first.
void decodeBits(const TModBusTCPResponseBuffer &reply, quint16 *values, int valueCapacity, int bitCount);

} // namespace ModbusCodec
