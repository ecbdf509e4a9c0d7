#pragma once

#include "AppPaths.h"
#include "Clock.h"
#include "LaneCycle.h"
#include "PlcLink.h"
#include "RaceTime.h"
#include "RegisterMirror.h"
#include "StationData.h"
#include "Texts.h"
#include "TraModBusTCPClient.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A station without windows for the timing tests: a real encrypted database in a temporary folder with
// every table and both rankings open, the current-runner records holding their one row, a Settings row,
// the Modbus client with its supervision, the register mirror and the cycle.
struct StationFixture
{
    using In = RegisterMirror::Input;
    using Out = RegisterMirror::Output;
    using Slide = LaneCycle::Slide;

    QTemporaryDir dir;
    std::unique_ptr<StationData> data;
    std::unique_ptr<TraModBusTCPClient> plc;
    std::unique_ptr<PlcLink> link;
    std::unique_ptr<RegisterMirror> mirror;
    std::unique_ptr<LaneCycle> cycle;
    QStringList logged;
    QStringList memo;
    // Where the database is; empty: Lejtra.mdb in the temporary folder. An existing file is opened,
    // a missing one created.
    QString databaseFile;

    // ip "" keeps the cycle off the network: the address check refuses it and nothing is tried.
    bool setUp(const QString &ip = QString(), int inpAddr = 100, int outAddr = 200, quint16 port = 502)
    {
        if (!dir.isValid())
            return false;
        AppPaths::overrideForTests(dir.path());
        data = std::make_unique<StationData>();
        data->errorLog.setShower([this](const QString &text) { logged << text; });
        if (databaseFile.isEmpty())
            databaseFile = dir.filePath(QStringLiteral("Lejtra.mdb"));
        data->Connection->setConnectionString(Texts::connectionString(databaseFile));
        QString error;
        if ((!QFile::exists(databaseFile) && !data->Connection->createDatabase(&error)) || !data->Connection->open(&error))
            return fail(error);
        for (TableDataSet *table : data->tables())
            if (!data->OpenTable(table, &error))
                return fail(error);
        if (!data->Rangsor1T->open() || !data->Rangsor2T->open())
            return fail(data->Rangsor1T->lastError() + data->Rangsor2T->lastError());
        for (MemDataSet *record : {data->Mem1T, data->Mem2T})
            if (!record->open() || !record->append() || !record->post())
                return fail(record->lastError());
        DataSet *s = data->SettingsT;
        if (!s->append() || !s->setValue(QStringLiteral("Ip"), ip) || !s->setValue(QStringLiteral("InpAddr"), inpAddr)
            || !s->setValue(QStringLiteral("OutAddr"), outAddr) || !s->post())
            return fail(s->lastError());

        plc = std::make_unique<TraModBusTCPClient>();
        link = std::make_unique<PlcLink>(plc.get());
        link->setPort(port);
        mirror = std::make_unique<RegisterMirror>();
        cycle = std::make_unique<LaneCycle>(data.get(), plc.get(), link.get(), mirror.get());
        QObject::connect(cycle.get(), &LaneCycle::memoLine, [this](const QString &line) { memo << line; });
        return true;
    }

    bool fail(const QString &error)
    {
        qWarning() << "fixture:" << error;
        return false;
    }

    // A participant in Csúszók; returns its id.
    int addParticipant(int startNumber, const QString &name)
    {
        DataSet *p = data->CsuszokT;
        if (!p->append() || !p->setValue(QStringLiteral("Rajtszám"), startNumber) || !p->setValue(QStringLiteral("Név"), name)
            || !p->post()) {
            qWarning() << p->lastError();
            return -1;
        }
        return p->value(QStringLiteral("CsuszoID")).toInt();
    }

    MemDataSet *record(Slide slide) const { return slide == Slide::Red ? data->Mem1T : data->Mem2T; }
    static QString idField(Slide slide) { return slide == Slide::Red ? QStringLiteral("Csuszo1ID") : QStringLiteral("Csuszo2ID"); }
    static QString timeField(Slide slide) { return slide == Slide::Red ? QStringLiteral("Ido1") : QStringLiteral("Ido2"); }
    static In timeInput(Slide slide) { return slide == Slide::Red ? In::T1 : In::T2; }
    static Out answerOutput(Slide slide) { return slide == Slide::Red ? Out::Answer1 : Out::Answer2; }

    // What the lookup box does: the record goes into edit state with the new participant, not posted.
    void choose(Slide slide, const QVariant &participantId)
    {
        record(slide)->edit();
        record(slide)->setValue(idField(slide), participantId);
    }

    void setTime(Slide slide, int hundredths) { mirror->setInputText(timeInput(slide), QString::number(hundredths)); }
    qint64 answer(Slide slide) const { return mirror->answer(answerOutput(slide)); }
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            cycle->Timer1Timer();
    }

    // Race mode, participant on the slide, armed, zero seen: the next non-zero time is taken.
    void armReady(Slide slide, const QVariant &participantId)
    {
        if (!cycle->raceMode())
            cycle->VersenyVanBtnClick(true);
        choose(slide, participantId);
        cycle->arm(slide);
        setTime(slide, 0);
        tick();
    }

    // Rows of the runs table as "participant slide time".
    QStringList runs() const
    {
        QStringList out;
        DataSet *r = data->CsuszasT;
        const int f = r->fieldIndex(QStringLiteral("CsuszoID")), s = r->fieldIndex(QStringLiteral("Lejtra")),
                  t = r->fieldIndex(QStringLiteral("Idő"));
        for (int i = 0; i < r->recordCount(); ++i)
            out << r->textAt(i, f) + QLatin1Char(' ') + r->textAt(i, s) + QLatin1Char(' ') + r->textAt(i, t);
        return out;
    }

    // Rows of a ranking as "start number name time".
    static QStringList ranking(DataSet *q)
    {
        QStringList out;
        const int n = q->fieldIndex(QStringLiteral("Rajtszám")), name = q->fieldIndex(QStringLiteral("Név")),
                  t = q->fieldIndex(QStringLiteral("idő"));
        for (int i = 0; i < q->recordCount(); ++i)
            out << QString(q->textAt(i, n) + QLatin1Char(' ') + q->textAt(i, name) + QLatin1Char(' ') + q->textAt(i, t)).trimmed();
        return out;
    }

    // Runs as the database holds them, read back with a fresh query (not the data set's memory).
    int storedRunCount() const
    {
        Engine::Result result;
        QString error;
        if (!data->Connection->query(QStringLiteral("SELECT COUNT(*) FROM Csúszás"), {}, &result, &error))
            return -1;
        return result.rows.value(0).value(0).toInt();
    }
};
