#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A PLC on 127.0.0.1 that answers every request correctly (a read with zeros, a write with its echo)
// and records which registers each request named, so a test can see what the station asked for.
class RecordingPlc : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        int function; // 3 read holding registers, 16 write registers
        int address;
        int count;
        bool operator==(const Request &) const = default;
    };

    RecordingPlc()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

    QList<Request> requests;
    int connections = 0;

    QList<Request> of(int function) const
    {
        QList<Request> out;
        for (const Request &r : requests)
            if (r.function == function)
                out << r;
        return out;
    }

private:
    static int be(const QByteArray &b, int at) { return quint8(b.at(at)) << 8 | quint8(b.at(at + 1)); }

    void serve(QTcpSocket *s)
    {
        QByteArray &in = m_pending[s];
        in += s->readAll();
        // MBAP: transaction (2), protocol (2), length (2) of what follows, then unit and PDU.
        while (in.size() >= 7 && in.size() >= 6 + be(in, 4)) {
            const QByteArray frame = in.left(6 + be(in, 4));
            in.remove(0, frame.size());
            if (frame.size() < 12)
                continue;
            const int function = quint8(frame.at(7));
            const int address = be(frame, 8);
            const int count = be(frame, 10);
            requests.append({function, address, count});
            QByteArray pdu;
            if (function == 3) {
                pdu.append(char(3)).append(char(count * 2)).append(QByteArray(count * 2, '\0'));
            } else {
                pdu = frame.mid(7, 5);
            }
            QByteArray reply = frame.left(4);
            reply.append(char((pdu.size() + 1) >> 8)).append(char(pdu.size() + 1)).append(frame.at(6)).append(pdu);
            s->write(reply);
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
