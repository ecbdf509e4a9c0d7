/*
 * Implements the cutter's buffer. append adds bytes at the end, and next reads the header at
 * m_start, checks the protocol and the length, copies one whole frame out and moves m_start past
 * it. clear resets everything after a bad header.
 */
#include "FrameCutter.h"

#include "PlcTexts.h"

#include <cstring>

void FrameCutter::append(const char *data, qsizetype size)
{
    if (size <= 0)
        return;
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    m_buffer.append(data, size);
}

FrameCutter::Result FrameCutter::next(TModBusTCPResponseBuffer &frame)
{
    const qsizetype available = pending();
    if (available < ModbusFrame::HeaderLength)
        return Result::NeedMore;

    const auto *head = reinterpret_cast<const quint8 *>(m_buffer.constData() + m_start);
    const quint16 protocol = ModbusFrame::getBE(head + 2);
    const quint16 length = ModbusFrame::getBE(head + 4);
    if (protocol != 0) {
        m_errorText = PlcTexts::ReasonProtocol.arg(protocol);
        return Result::BadHeader;
    }
    if (length < ModbusFrame::MinRecLength || length > ModbusFrame::MaxRecLength) {
        m_errorText = PlcTexts::ReasonLength.arg(length).arg(ModbusFrame::MinRecLength).arg(ModbusFrame::MaxRecLength);
        return Result::BadHeader;
    }
    // Example: a length of 6 makes a 12-byte frame. With only 10 bytes pending the result is
    // NeedMore and nothing is consumed.
    const qsizetype frameSize = ModbusFrame::HeaderLength + length;
    if (available < frameSize)
        return Result::NeedMore;

    std::memset(&frame, 0, sizeof frame);
    std::memcpy(&frame, head, size_t(frameSize)); // frameSize <= 260 < sizeof frame
    m_start += frameSize;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 4096) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    return Result::Frame;
}

void FrameCutter::clear()
{
    m_buffer.clear();
    m_start = 0;
    m_errorText.clear();
}
