#pragma once

#include <QtGlobal>
#include <cstddef>

// The Modbus TCP frame records, byte for byte as they travel on the wire. The station's PLC expects the
// transaction identifier low byte first; every other multi-byte field goes high byte first, so those are
// kept as byte pairs and written through the helpers below.

#pragma pack(push, 1)
struct TModBusTCPHeader
{
    quint16 TransactionID;  // machine (little-endian) order: low byte first on the wire
    quint8 ProtocolID[2];   // always 0
    quint8 RecLength[2];    // bytes after this field, high byte first
    quint8 UnitID;
};

struct TModBusDataBuffer
{
    quint8 Bytes[261];
};

struct TModBusTCPRequestBuffer
{
    TModBusTCPHeader Header;
    quint8 FunctionCode;
    TModBusDataBuffer MBPData;
};

using TModBusTCPResponseBuffer = TModBusTCPRequestBuffer;
#pragma pack(pop)

static_assert(sizeof(TModBusTCPHeader) == 7);
static_assert(sizeof(TModBusTCPRequestBuffer) == 269);
static_assert(offsetof(TModBusTCPRequestBuffer, MBPData) == 8);

namespace ModbusFrame {

constexpr int BufferSize = 269;
constexpr int HeaderLength = 6;      // transaction id, protocol id, length: the part before RecLength counts
constexpr int MinRecLength = 2;      // unit id and function code
constexpr int MaxRecLength = 254;    // unit id, function code and the 252 data bytes a Modbus PDU allows
constexpr int MaxWriteRegisters = 127;
constexpr int ValueCount = 131;      // size of the value buffer handed to the read events

inline quint16 getBE(const quint8 *p) { return quint16(p[0] << 8 | p[1]); }
inline void putBE(quint8 *p, quint16 v) { p[0] = quint8(v >> 8); p[1] = quint8(v); }
inline quint16 recLength(const TModBusTCPHeader &h) { return getBE(h.RecLength); }
inline quint16 protocolId(const TModBusTCPHeader &h) { return getBE(h.ProtocolID); }

} // namespace ModbusFrame
