/*
 * Runs a Modbus TCP server holding the slides' registers and plays the PLC side of the per-slide
 * handshake. The station's writes arrive through onDataWritten, which compares the three output
 * registers with the last copy in m_answers and clears a slide's time register when it is armed or
 * answered. run, setLamp and setError write input registers on command, and autoRun, driven by
 * m_autoTimer, makes runs on its own. Each change is reported through the event signal.
 */
#include "PlcSim.h"

#include <QModbusTcpServer>
#include <QRandomGenerator>
#include <QUrl>

PlcSim::PlcSim(quint16 inputBase, quint16 outputBase, QObject *parent)
    : QObject(parent), m_server(new QModbusTcpServer(this)), m_inputBase(inputBase), m_outputBase(outputBase)
{
    QModbusDataUnitMap map;
    // One table of 65535 holding registers starting at address 0 covers every base that main
    // accepts.
    map.insert(QModbusDataUnit::HoldingRegisters, QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 65535));
    m_server->setMap(map);
    m_server->setServerAddress(255);
    connect(m_server, &QModbusServer::dataWritten, this, &PlcSim::onDataWritten);
    connect(&m_autoTimer, &QTimer::timeout, this, &PlcSim::autoRun);
}

bool PlcSim::listen(quint16 port)
{
    m_server->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
    m_server->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    return m_server->connectDevice();
}

QString PlcSim::errorString() const { return m_server->errorString(); }

quint16 PlcSim::reg(int address) const
{
    quint16 value = 0;
    // Reads straight from the server's map, so it sees what the station wrote as well as what
    // setReg put there.
    m_server->data(QModbusDataUnit::HoldingRegisters, quint16(address), &value);
    return value;
}

void PlcSim::setReg(int address, quint16 value)
{
    m_server->setData(QModbusDataUnit::HoldingRegisters, quint16(address), value);
}

bool PlcSim::run(int slide, int hundredths)
{
    if (slide < 1 || slide > 2 || hundredths < 0 || hundredths > 65535)
        return false;
    // Input layout from the base: times at +0 and +1, error values at +2 and +3, lamp bits at +4
    // and +5; slide 2 with base 100 writes register 101.
    setReg(m_inputBase + slide - 1, quint16(hundredths));
    Q_EMIT event(QStringLiteral("run %1 %2").arg(slide).arg(hundredths));
    return true;
}

bool PlcSim::setLamp(int slide, int bits)
{
    if (slide < 1 || slide > 2 || bits < 0 || bits > 65535)
        return false;
    setReg(m_inputBase + 4 + slide - 1, quint16(bits));
    Q_EMIT event(QStringLiteral("lamp %1 %2").arg(slide).arg(bits));
    return true;
}

bool PlcSim::setError(int slide, int value)
{
    if (slide < 1 || slide > 2 || value < 0 || value > 65535)
        return false;
    setReg(m_inputBase + 2 + slide - 1, quint16(value));
    Q_EMIT event(QStringLiteral("error %1 %2").arg(slide).arg(value));
    return true;
}

void PlcSim::setAuto(bool on)
{
    // The first check comes 3 s after switching on; autoRun then picks each following delay.
    if (on)
        m_autoTimer.start(3000);
    else
        m_autoTimer.stop();
}

void PlcSim::autoRun()
{
    // Every armed slide that shows 0 gets a run of 3 to 25 seconds.
    for (int slide = 1; slide <= 2; ++slide)
        if (m_answers[slide - 1] == 2 && reg(m_inputBase + slide - 1) == 0)
            run(slide, QRandomGenerator::global()->bounded(300, 2500));
    // The next check comes after a random 2 to 6 seconds.
    m_autoTimer.start(QRandomGenerator::global()->bounded(2000, 6000));
}

void PlcSim::onDataWritten(QModbusDataUnit::RegisterType table, int address, int size)
{
    // Our own setData calls land here too; only the station's outputs matter.
    if (table != QModbusDataUnit::HoldingRegisters || address + size <= m_outputBase || address >= m_outputBase + 3)
        return;
    std::array<quint16, 3> now{};
    for (int i = 0; i < 3; ++i)
        now[i] = reg(m_outputBase + i);
    // Rewriting unchanged values produces no event.
    if (now == m_answers)
        return;
    const std::array<quint16, 3> before = m_answers;
    m_answers = now;
    for (int slide = 1; slide <= 2; ++slide) {
        const quint16 was = before[slide - 1];
        const quint16 is = now[slide - 1];
        // Arming clears the time so the station reads 0 until a run; answering 1 after being armed
        // clears the time the station has read. Other transitions change nothing but still appear
        // in the outputs line.
        if (is == 2 && was != 2) {
            setReg(m_inputBase + slide - 1, 0);
            Q_EMIT event(QStringLiteral("armed %1").arg(slide));
        } else if (is == 1 && was == 2) {
            setReg(m_inputBase + slide - 1, 0);
            Q_EMIT event(QStringLiteral("answered %1").arg(slide));
        }
    }
    Q_EMIT event(QStringLiteral("outputs %1 %2 %3").arg(now[0]).arg(now[1]).arg(now[2]));
}
