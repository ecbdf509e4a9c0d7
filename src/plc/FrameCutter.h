#pragma once

#include "ModbusFrame.h"

#include <QByteArray>
#include <QString>

// Receive buffer of the Modbus client. TCP hands over a byte stream, not frames: a reply can arrive in
// pieces, or two replies in one read. The cutter keeps the bytes and gives out one whole frame at a time,
// cut by the header's length (6 + RecLength), so a frame is judged only when all of it is here and never
// together with the bytes of the next one. It owns no socket, so it can be fed bytes directly.
class FrameCutter
{
public:
    enum class Result { Frame, NeedMore, BadHeader };

    void append(const char *data, qsizetype size);
    void append(const QByteArray &data) { append(data.constData(), data.size()); }

    // Cuts the next whole frame into `frame` (zero-filled after the frame's last byte). On BadHeader the
    // stream can no longer be trusted: nothing is consumed and errorText() says why; the owner drops the
    // connection and clears the cutter.
    Result next(TModBusTCPResponseBuffer &frame);

    void clear();
    qsizetype pending() const { return m_buffer.size() - m_start; }
    QString errorText() const { return m_errorText; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0; // first byte not yet cut; compacted now and then instead of after every frame
    QString m_errorText;
};
