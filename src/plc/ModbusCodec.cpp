#include "ModbusCodec.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

using namespace ModbusFrame;

namespace ModbusCodec {

int buildRequest(TModBusTCPRequestBuffer &frame, quint16 transactionId, quint8 unitId, quint8 functionCode,
                 quint16 address, quint16 quantity, const quint16 *values, int count)
{
    // The PLC echoes the identifier as it got it; it goes out low byte first.
    frame.Header.TransactionID = qToLittleEndian(transactionId);
    putBE(frame.Header.ProtocolID, 0);
    frame.Header.UnitID = unitId;
    frame.FunctionCode = functionCode;
    quint8 *data = frame.MBPData.Bytes;
    int recLength = 6;

    switch (functionCode) {
    case 1:
    case 2:
        // Bit reads address a 16-bit register and count bytes of 8 bits.
        putBE(data, quint16(address * 16));
        putBE(data + 2, quint16(std::min<int>(quantity, 2000) * 8));
        break;
    case 3:
    case 4:
        putBE(data, address);
        putBE(data + 2, quint16(std::min<int>(quantity, 125)));
        break;
    case 5:
        putBE(data, address);
        data[2] = (count > 0 && values[0] != 0) ? 0xFF : 0;
        data[3] = 0;
        break;
    case 6:
        putBE(data, address);
        putBE(data + 2, count > 0 ? values[0] : 0);
        break;
    case 15: {
        const int q = std::min(count, 250);
        const int byteCount = (q + 7) / 8;
        putBE(data, address);
        putBE(data + 2, quint16(q));
        data[4] = quint8(byteCount);
        std::memset(data + 5, 0, size_t(byteCount));
        for (int k = 0; k < q; ++k)
            if (values[k] != 0)
                data[5 + k / 8] |= quint8(1 << (k % 8));
        recLength = 7 + byteCount;
        break;
    }
    case 16: {
        const int q = std::min(count, MaxWriteRegisters);
        putBE(data, address);
        putBE(data + 2, quint16(q));
        data[4] = quint8(2 * q);
        for (int k = 0; k < q; ++k)
            putBE(data + 5 + 2 * k, values[k]);
        recLength = 7 + 2 * q;
        break;
    }
    default:
        break;
    }
    putBE(frame.Header.RecLength, quint16(recLength));
    return HeaderLength + recLength;
}

int registerCount(const TModBusTCPResponseBuffer &reply)
{
    return std::min(reply.MBPData.Bytes[0] / 2, 125);
}

void decodeRegisters(const TModBusTCPResponseBuffer &reply, quint16 *values, int count)
{
    const quint8 *data = reply.MBPData.Bytes + 1;
    for (int k = 0; k < count; ++k)
        values[k] = getBE(data + 2 * k);
}

void decodeBits(const TModBusTCPResponseBuffer &reply, quint16 *values, int valueCapacity, int bitCount)
{
    const quint8 *data = reply.MBPData.Bytes + 1;
    const int valueCount = std::min((bitCount + 15) / 16, valueCapacity);
    for (int j = 0; j < valueCount; ++j)
        values[j] = quint16(data[2 * j] | data[2 * j + 1] << 8);
}

int expectedRecLength(quint8 functionCode, quint8 byteCount)
{
    if (functionCode & 0x80)
        return 3; // unit id, function code, exception code
    switch (functionCode) {
    case 1:
    case 2:
    case 3:
    case 4:
        return 3 + byteCount; // unit id, function code, byte count, data
    case 5:
    case 6:
    case 15:
    case 16:
        return 6; // unit id, function code, address, quantity or value
    default:
        return 0;
    }
}

int requestedByteCount(const TModBusTCPRequestBuffer &request)
{
    const int quantity = getBE(request.MBPData.Bytes + 2);
    switch (request.FunctionCode) {
    case 1:
    case 2:
        return (quantity + 7) / 8;
    case 3:
    case 4:
        return 2 * quantity;
    default:
        return 0;
    }
}

Reply judgeReply(const TModBusTCPResponseBuffer &reply, const TModBusTCPRequestBuffer &request)
{
    Reply r;
    const quint8 requestCode = request.FunctionCode;
    const quint8 byteCount = reply.MBPData.Bytes[0];

    // 1. Layout. A frame whose length header disagrees with its own function's layout cannot be
    // told apart from a frame cut in the wrong place: nothing in it, nor after it, can be trusted.
    const int layoutLength = expectedRecLength(reply.FunctionCode, byteCount);
    if (layoutLength != 0 && layoutLength != recLength(reply.Header)) {
        r.kind = Reply::Kind::Refused;
        r.fault = Reply::Fault::OutOfStep;
        r.got = recLength(reply.Header);
        r.expected = quint32(layoutLength);
        return r;
    }

    // 2. Exception, function code, transaction identifier.
    if (reply.FunctionCode & 0x80) {
        r.kind = Reply::Kind::ResponseError;
        r.first = requestCode;
        r.second = byteCount; // the exception code sits where a byte count would
        return r;
    }
    if (reply.FunctionCode != requestCode) {
        r.kind = Reply::Kind::ResponseMismatch;
        r.first = requestCode;
        r.second = reply.FunctionCode;
        return r;
    }
    if (reply.Header.TransactionID != request.Header.TransactionID) {
        // The event carries 8 bits: the low bytes of the two identifiers.
        r.kind = Reply::Kind::ResponseMismatch;
        r.first = quint8(qFromLittleEndian(request.Header.TransactionID));
        r.second = quint8(qFromLittleEndian(reply.Header.TransactionID));
        return r;
    }

    // 3. Content against the request: exactly what was asked for, never more, never less.
    switch (reply.FunctionCode) {
    case 1:
    case 2:
    case 3:
    case 4: {
        const int wanted = requestedByteCount(request);
        if (byteCount != wanted) {
            r.kind = Reply::Kind::Refused;
            r.fault = Reply::Fault::ByteCount;
            r.got = byteCount;
            r.expected = quint32(wanted);
            return r;
        }
        if (reply.FunctionCode >= 3) {
            r.kind = reply.FunctionCode == 3 ? Reply::Kind::ReadHoldingRegisters : Reply::Kind::ReadInputRegisters;
            r.count = registerCount(reply);
            decodeRegisters(reply, r.values.data(), r.count);
        } else {
            r.kind = reply.FunctionCode == 1 ? Reply::Kind::ReadCoils : Reply::Kind::ReadInputBits;
            r.count = std::min(byteCount * 8, 2000);
            decodeBits(reply, r.values.data(), int(r.values.size()), r.count);
        }
        break;
    }
    case 5:
    case 6:
    case 15:
    case 16: {
        const quint8 *echo = reply.MBPData.Bytes;
        const quint8 *sent = request.MBPData.Bytes;
        if (std::memcmp(echo, sent, 4) != 0) {
            r.kind = Reply::Kind::Refused;
            r.fault = Reply::Fault::Echo;
            r.got = quint32(getBE(echo)) << 16 | getBE(echo + 2);
            r.expected = quint32(getBE(sent)) << 16 | getBE(sent + 2);
            return r;
        }
        r.kind = Reply::Kind::WriteResult;
        break;
    }
    default:
        break;
    }
    return r;
}

} // namespace ModbusCodec
