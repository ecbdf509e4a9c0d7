#pragma once

#include <QModbusDataUnit>
#include <QObject>
#include <QTimer>
#include <array>

class QModbusTcpServer;

// The PLC of the two slides as the station sees it: six input registers (times, error flags, lamp bits)
// and three output registers (the station's handshake per slide), on a real Modbus TCP server.
// Handshake per slide: the station writes 2 (armed) -> the time register shows 0; a run puts its time in
// hundredths there, and it stays until the station answers 1, when it goes back to 0.
class PlcSim : public QObject
{
    Q_OBJECT
public:
    PlcSim(quint16 inputBase, quint16 outputBase, QObject *parent = nullptr);

    bool listen(quint16 port); // on 127.0.0.1; the fault proxy faces the station
    QString errorString() const;

    bool run(int slide, int hundredths);
    bool setLamp(int slide, int bits);
    bool setError(int slide, int value);
    void setAuto(bool on);

Q_SIGNALS:
    void event(const QString &line);

private:
    void onDataWritten(QModbusDataUnit::RegisterType table, int address, int size);
    void autoRun();
    quint16 reg(int address) const;
    void setReg(int address, quint16 value);

    QModbusTcpServer *m_server;
    quint16 m_inputBase;
    quint16 m_outputBase;
    std::array<quint16, 3> m_answers{};
    QTimer m_autoTimer;
};
