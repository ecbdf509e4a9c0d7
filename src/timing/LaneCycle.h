#pragma once

#include "RegisterMirror.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class DataSet;
class MemDataSet;
class PlcLink;
class QTimer;
class QueryDataSet;
class RunRecorder;
class StationData;
class TLed;
class TraModBusTCPClient;

// The lane timing cycle: the 50 ms tick that turns the last register values read from the PLC into
// lamps, scoreboard error strips and stored runs, and makes one exchange with the PLC per tick (a read
// of the six input registers and a write of the three output registers, alternately). Also the
// slide operators' OK buttons, the mode switch and the two reply handlers. Everything is decided in the
// tick; the replies only copy values into the register mirror.
//
// The handshake of one slide (red shown; yellow uses Answer2, T2, NullaraVar2):
//   Answer1 0  free track: the station takes no times.
//   Answer1 1  race mode, not armed: nobody waiting, or the last time has been taken.
//   Answer1 2  armed by the OK button. NullaraVar1 is set with it: the PLC must first show T1 = 0
//              (that clears the flag), and only a later T1 > 0 is taken as the run's time. So a time
//              still standing in the register from the previous run is never taken twice, and a zero
//              and a time can never be taken in the same tick.
// Accepting sets Answer1 back to 1 before anything is stored, so a failing store never asks the PLC
// for the same time again. The taken run goes to the run recorder, which stores it, or holds it
// until the database takes it: a run the PLC was told was taken is never dropped.
class LaneCycle : public QObject
{
    Q_OBJECT
public:
    enum class Slide { Red, Yellow };
    Q_ENUM(Slide)
    enum class Lamp { PortOpen, Szirena1, PirosLampa1, ZoldLampa1, Szirena2, PirosLampa2, ZoldLampa2 };
    Q_ENUM(Lamp)
    static constexpr int LampCount = 7;
    static constexpr int FirstIntervalMs = 500; // Timer1's design interval: the first tick
    static constexpr int IntervalMs = 50;       // every later tick
    static constexpr int LargestRegisterValue = 65535;

    // Binds the client's two reply events to the reply handlers below, and has the link read the PLC's
    // address from the Settings row.
    LaneCycle(StationData *data, TraModBusTCPClient *plc, PlcLink *link, RegisterMirror *mirror,
              QObject *parent = nullptr);

    // Timer1: the cycle sets its interval to 50 ms at every tick (it starts at 500 ms).
    void setTimer(QTimer *timer);
    // Lamp widgets to light directly; lampChanged is emitted either way.
    void attachLamp(Lamp lamp, TLed *led);

    // The tick: nine steps, see the .cpp.
    void Timer1Timer();
    // Reply of a read (the client passes on only replies of exactly six values): the values into the
    // input mirror, "inputOk" to the memo.
    void PlcReadHoldingRegisters(const QList<quint16> &buffer, int count);
    // Reply of a write: "writeok" to the memo.
    void PlcWriteResult();
    // A click on either mode button; raceDown says whether "Verseny!" is down now.
    void VersenyVanBtnClick(bool raceDown);
    // The OK buttons of the red and the yellow slide.
    void OkBtn1Click() { arm(Slide::Red); }
    void SpeedButton2Click() { arm(Slide::Yellow); }
    void arm(Slide slide);
    // The first activation of the main window clears both zero-wait flags.
    void resetZeroWait();

    // Stores the taken runs, and holds those the database refuses (race page notice, close question).
    RunRecorder *recorder() const { return m_recorder; }
    // Doubtful times: an accepted time is first offered to the hold (slide text "piros"/"sárga",
    // participant id, race time). When the hold takes it (returns true) the run is kept aside by the
    // hold, not appended to the runs; the handshake and the current-runner record are as for any run.
    using DoubtfulHold = std::function<bool(const QString &slide, int participantId, const QDateTime &time)>;
    void setDoubtfulHold(DoubtfulHold hold) { m_doubtfulHold = std::move(hold); }

    bool raceMode() const { return m_raceMode; }
    bool ReadPlc() const { return m_readPlc; }
    bool NullaraVar(Slide slide) const { return lane(slide).zeroWait; }
    // The slide waits for a run's time: its handshake value is 2.
    bool armed(Slide slide) const { return m_mirror->answer(lane(slide).answer) == 2; }
    RegisterMirror *registers() const { return m_mirror; }
    bool lampLit(Lamp lamp) const { return m_lamps.at(int(lamp)).lit; }
    QString errorCaption(Slide slide) const { return lane(slide).errorCaption; }

    static QString slideName(Slide slide);

Q_SIGNALS:
    void lampChanged(LaneCycle::Lamp lamp, bool lit);
    // The caption of the scoreboard's PirosHibaPanel (red) or SargaHibaPanel (yellow).
    void errorStripChanged(LaneCycle::Slide slide, const QString &caption);
    void memoLine(const QString &line);
    // Race mode was switched on: the scoreboard must be showing.
    void showScoreboard();
    void raceModeChanged(bool raceMode);
    // A run row has been posted (committed to the database) for the slide: at once, or later for a
    // run the database refused at first.
    void runStored(LaneCycle::Slide slide, qint64 csuszasId);

private:
    struct Lane
    {
        Slide slide;
        RegisterMirror::Input time;
        RegisterMirror::Input error;
        RegisterMirror::Input lamps;
        RegisterMirror::Output answer;
        MemDataSet *record;
        QString idField;
        QString timeField;
        QString slideText;
        QueryDataSet *ranking;
        Lamp siren;
        Lamp redLamp;
        Lamp greenLamp;
        bool zeroWait = false;
        QString errorCaption;
        bool captionShown = false;
    };
    struct LampState
    {
        bool lit = false;
        bool shown = false;
        QPointer<TLed> led;
    };

    const Lane &lane(Slide slide) const { return m_lanes.at(int(slide)); }
    Lane &lane(Slide slide) { return m_lanes[int(slide)]; }
    void zeroWaitAndAccept(Lane &lane);
    void accept(Lane &lane);
    void ranked(const QString &slideText, qint64 csuszasId);
    void follow(Lane &lane);
    void setLamp(Lamp lamp, bool lit);
    void setErrorCaption(Lane &lane, const QString &caption);
    void exchange();
    std::optional<qint64> setting(const QString &field) const; // empty when not configured
    // Shows a bad setting once: again only after the problem has changed or gone away.
    void reportOnce(std::optional<QString> &reported, const QString &message);
    // Memo line now, message box after the tick (a modal box must not run inside a tick).
    void tell(const QString &message);

    StationData *m_data;
    TraModBusTCPClient *m_plc;
    PlcLink *m_link;
    RegisterMirror *m_mirror;
    RunRecorder *m_recorder;
    QPointer<QTimer> m_timer;
    std::array<Lane, 2> m_lanes;
    std::array<LampState, LampCount> m_lamps;
    bool m_raceMode = false;
    bool m_readPlc = false;
    std::optional<QString> m_reportedInput;
    std::optional<QString> m_reportedOutput;
    DoubtfulHold m_doubtfulHold;
};
