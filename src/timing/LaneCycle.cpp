#include "LaneCycle.h"

#include "Abrak.h"
#include "Clock.h"
#include "Dialogs.h"
#include "PlcLink.h"
#include "RaceTime.h"
#include "RunRecorder.h"
#include "StationData.h"
#include "Texts.h"
#include "TimingTexts.h"
#include "TraModBusTCPClient.h"

#include <QTimer>

namespace {

using In = RegisterMirror::Input;
using Out = RegisterMirror::Output;

// A race time carries seconds and milliseconds; a PLC value of 6000 hundredths or more is a minute or more.
constexpr qint64 MinuteInHundredths = 6000;

bool inRegisterRange(qint64 value)
{
    return value >= 0 && value <= LaneCycle::LargestRegisterValue;
}

} // namespace

LaneCycle::LaneCycle(StationData *data, TraModBusTCPClient *plc, PlcLink *link, RegisterMirror *mirror, QObject *parent)
    : QObject(parent), m_data(data), m_plc(plc), m_link(link), m_mirror(mirror), m_recorder(new RunRecorder(data, this))
{
    m_recorder->setObjectName(QStringLiteral("RunRecorder"));
    connect(m_recorder, &RunRecorder::stored, this, &LaneCycle::ranked);
    connect(m_recorder, &RunRecorder::memoLine, this, &LaneCycle::memoLine);
    m_lanes[0] = Lane{Slide::Red, In::T1, In::H1, In::X1, Out::Answer1, data->Mem1T, QStringLiteral("Csuszo1ID"),
                      QStringLiteral("Ido1"), Texts::SlideRed, data->Rangsor1T, Lamp::Szirena1, Lamp::PirosLampa1,
                      Lamp::ZoldLampa1, false, QString(), false};
    m_lanes[1] = Lane{Slide::Yellow, In::T2, In::H2, In::X2, Out::Answer2, data->Mem2T, QStringLiteral("Csuszo2ID"),
                      QStringLiteral("Ido2"), Texts::SlideYellow, data->Rangsor2T, Lamp::Szirena2, Lamp::PirosLampa2,
                      Lamp::ZoldLampa2, false, QString(), false};
    // The one wiring of the two reply events, and the one place the PLC's address is read.
    connect(m_plc, &TraModBusTCPClient::OnReadHoldingRegisters, this,
            [this](TraModBusTCPClient *, const QList<quint16> &buffer, int count) { PlcReadHoldingRegisters(buffer, count); });
    connect(m_plc, &TraModBusTCPClient::OnWriteResult, this, &LaneCycle::PlcWriteResult);
    m_link->setAddressSource([data] {
        return data->SettingsT->isActive() ? data->SettingsT->value(QStringLiteral("Ip")).toString() : QString();
    });
}

void LaneCycle::setTimer(QTimer *timer)
{
    m_timer = timer;
}

void LaneCycle::attachLamp(Lamp lamp, TLed *led)
{
    LampState &state = m_lamps[int(lamp)];
    state.led = led;
    if (led)
        led->setActive(state.lit);
}

QString LaneCycle::slideName(Slide slide)
{
    return slide == Slide::Red ? TimingTexts::RedSlide : TimingTexts::YellowSlide;
}

void LaneCycle::Timer1Timer()
{
    // 1. The first tick comes after the design interval, all later ones every 50 ms.
    if (m_timer && m_timer->interval() != IntervalMs)
        m_timer->setInterval(IntervalMs);

    // 2. Link lamps: the link-health countdown first, then the socket state.
    m_link->tick();
    setLamp(Lamp::PortOpen, m_plc->State() == TraModBusTCPClient::SocketState::Connected);

    // 3. Error strips, in both modes and with whatever was read last.
    for (Lane &l : m_lanes)
        setErrorCaption(l, m_mirror->input(l.error) != 0 ? TimingTexts::ErrorStrip : QString());

    // 4.-6. Zero-wait and acceptance, red before yellow.
    for (Lane &l : m_lanes)
        zeroWaitAndAccept(l);

    // 7. Free track: the current-runner records only follow the PLC's times.
    if (!m_raceMode)
        for (Lane &l : m_lanes)
            follow(l);

    // 8. Lamps from the lamp bits: bit 0 siren, bit 1 red, bit 2 green; higher bits mean nothing.
    for (const Lane &l : m_lanes) {
        const qint64 bits = m_mirror->input(l.lamps);
        setLamp(l.siren, bits & 1);
        setLamp(l.redLamp, bits & 2);
        setLamp(l.greenLamp, bits & 4);
    }

    // 9. One exchange with the PLC.
    exchange();
}

void LaneCycle::zeroWaitAndAccept(Lane &l)
{
    // The zero clears the flag only in a tick whose time is 0, so the same tick cannot also take a time.
    if (m_raceMode && m_mirror->answer(l.answer) == 2 && m_mirror->input(l.time) == 0 && l.zeroWait)
        l.zeroWait = false;
    if (m_raceMode && !l.zeroWait && m_mirror->answer(l.answer) == 2 && m_mirror->input(l.time) > 0)
        accept(l);
}

void LaneCycle::accept(Lane &l)
{
    // Taken: the next write tells the PLC, whatever happens to the storing below.
    m_mirror->setAnswer(l.answer, 1);

    const qint64 hundredths = m_mirror->input(l.time);
    const QDateTime time = RaceTime::fromHundredths(int(hundredths));
    if (hundredths >= MinuteInHundredths)
        Q_EMIT memoLine(TimingTexts::LongRun.arg(slideName(l.slide), RaceTime::toText(time)));

    // The participant chosen now is the one who made the run, even if the choice changed after arming.
    MemDataSet *record = l.record;
    if (!record->isEditing())
        record->edit();
    record->setValue(l.timeField, time);
    if (!record->post())
        Q_EMIT memoLine(record->lastError());
    const QVariant participant = record->value(l.idField);
    const int participantId = participant.isNull() ? 0 : participant.toInt();

    // A time below the slide's plausible minimum is held aside as doubtful, out of the runs. Like the
    // storing of a run, that write gives another program's lock a moment of the tick, not seconds.
    const Engine::ShortWait wait(m_data->Connection, RunRecorder::QuickWaitMs);
    if (m_doubtfulHold && m_doubtfulHold(l.slideText, participantId, time))
        return;

    // Stored now, or held until the database takes it; runStored follows either way.
    m_recorder->take(l.slideText, participantId, time, Clock::now());
}

void LaneCycle::ranked(const QString &slideText, qint64 csuszasId)
{
    for (Lane &l : m_lanes) {
        if (l.slideText != slideText)
            continue;
        Q_EMIT runStored(l.slide, csuszasId);
        // Only this slide's ranking has changed.
        if (!l.ranking->requery())
            tell(TimingTexts::RankingNotRequeried.arg(l.ranking->name(), l.ranking->lastError()));
    }
}

void LaneCycle::follow(Lane &l)
{
    const qint64 hundredths = m_mirror->input(l.time);
    if (hundredths < 0 || hundredths >= MinuteInHundredths)
        return; // not a race time: the display stays as it is
    MemDataSet *record = l.record;
    // An empty time counts as 0, which equals the race time of 0.
    if (RaceTime::toMilliseconds(record->value(l.timeField)) == hundredths * 10)
        return;
    if (!record->edit())
        return;
    record->setValue(l.idField, QVariant());
    record->setValue(l.timeField, RaceTime::fromHundredths(int(hundredths)));
    if (!record->post())
        Q_EMIT memoLine(record->lastError());
}

void LaneCycle::setLamp(Lamp lamp, bool lit)
{
    LampState &state = m_lamps[int(lamp)];
    if (state.shown && state.lit == lit)
        return;
    state.lit = lit;
    state.shown = true;
    if (state.led)
        state.led->setActive(lit);
    Q_EMIT lampChanged(lamp, lit);
}

void LaneCycle::setErrorCaption(Lane &l, const QString &caption)
{
    if (l.captionShown && l.errorCaption == caption)
        return;
    l.errorCaption = caption;
    l.captionShown = true;
    Q_EMIT errorStripChanged(l.slide, caption);
}

std::optional<qint64> LaneCycle::setting(const QString &field) const
{
    // Read anew at every exchange: a confirmed address takes effect at once. A missing row or value is
    // no address at all, never register 0, which on a real PLC belongs to something else.
    const QVariant value = m_data->SettingsT->value(field);
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

void LaneCycle::exchange()
{
    if (m_link->waitingForReply())
        return;
    if (m_plc->State() == TraModBusTCPClient::SocketState::Closed)
        m_link->Connect();
    if (m_plc->State() != TraModBusTCPClient::SocketState::Connected)
        return;

    // The flag flips before the request is formed, so a bad address in one direction never stops the other.
    if (m_readPlc) {
        m_readPlc = false;
        const std::optional<qint64> configured = setting(QStringLiteral("InpAddr"));
        if (!configured)
            return;
        const qint64 address = *configured;
        if (!inRegisterRange(address)) {
            reportOnce(m_reportedInput, TimingTexts::BadInputAddress.arg(address));
            return;
        }
        m_reportedInput.reset();
        if (!m_plc->ReadHoldingRegisters(quint16(address), RegisterMirror::InputCount))
            Q_EMIT memoLine(TimingTexts::RequestFailed.arg(m_plc->lastErrorText()));
        return;
    }

    m_readPlc = true;
    const std::optional<qint64> configured = setting(QStringLiteral("OutAddr"));
    if (!configured)
        return;
    const qint64 address = *configured;
    if (!inRegisterRange(address)) {
        reportOnce(m_reportedOutput, TimingTexts::BadOutputAddress.arg(address));
        return;
    }
    // The handshake values are 0, 1 or 2: the cycle sets no others.
    QList<quint16> values;
    for (int i = 0; i < RegisterMirror::OutputCount; ++i)
        values << quint16(m_mirror->answer(Out(i)));
    m_reportedOutput.reset();
    if (!m_plc->WriteRegisters(quint16(address), values))
        Q_EMIT memoLine(TimingTexts::RequestFailed.arg(m_plc->lastErrorText()));
}

void LaneCycle::reportOnce(std::optional<QString> &reported, const QString &message)
{
    if (reported == message)
        return;
    reported = message;
    tell(message);
}

void LaneCycle::tell(const QString &message)
{
    Q_EMIT memoLine(QString(message).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    // A modal box runs its own event loop, and with it further ticks: show it after this tick.
    QMetaObject::invokeMethod(this, [message] { Dialogs::instance().message(message); }, Qt::QueuedConnection);
}

void LaneCycle::PlcReadHoldingRegisters(const QList<quint16> &buffer, int)
{
    // The client hands over only a reply that carries exactly the six registers asked for.
    m_mirror->setInputs(buffer);
    Q_EMIT memoLine(TimingTexts::InputOk);
}

void LaneCycle::PlcWriteResult()
{
    Q_EMIT memoLine(TimingTexts::WriteOk);
}

void LaneCycle::VersenyVanBtnClick(bool raceDown)
{
    if (m_raceMode != raceDown) {
        m_raceMode = raceDown;
        Q_EMIT raceModeChanged(raceDown);
    }
    if (raceDown)
        Q_EMIT showScoreboard();
    const qint64 handshake = raceDown ? 1 : 0;
    m_mirror->setAnswer(Out::Answer1, handshake);
    m_mirror->setAnswer(Out::Answer2, handshake);
}

void LaneCycle::arm(Slide slide)
{
    Lane &l = lane(slide);
    // A participant just chosen in the lookup box is confirmed by OK.
    if (l.record->state() == DataSet::State::Edit)
        l.record->post();
    if (l.record->text(l.idField).isEmpty())
        return; // nobody on the slide: nothing to arm
    l.zeroWait = true;
    m_mirror->setAnswer(l.answer, 2);
}

void LaneCycle::resetZeroWait()
{
    for (Lane &l : m_lanes)
        l.zeroWait = false;
}
