#include "Archiver.h"

#include "ArchivFrm.h"
#include "Dialogs.h"
#include "RaceTexts.h"
#include "StationData.h"
#include "Texts.h"

namespace {

const QString RaceId = QStringLiteral("VersenyID");

// Posts the row being inserted, or reports the data set's message.
bool postRow(DataSet *dataSet, QString *error)
{
    if (dataSet->post())
        return true;
    *error = dataSet->lastError();
    return false;
}

// Any failed write of a row; the data set's own message says which.
bool fail(DataSet *dataSet, QString *error)
{
    *error = dataSet->lastError();
    return false;
}

} // namespace

Archiver::Archiver(StationData *data, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_data(data)
    , m_window(window)
{
    connect(m_data->VersenyT, &DataSet::afterScroll, this, &Archiver::VersenyTAfterScroll);
    connect(m_data->SettingsT, &DataSet::afterScroll, this, &Archiver::VersenyTAfterScroll);
}

void Archiver::ToolButton5Click()
{
    if (m_data->CsuszasT->isEmpty()) {
        Dialogs::instance().message(RaceTexts::NoRuns);
        return;
    }
    // A fresh dialog each time, so its fields start empty; released on every path.
    TArchiveForm form(m_window);
    const int result = m_runFormHook ? m_runFormHook(form) : form.exec();
    if (result != QDialog::Accepted || !Dialogs::instance().question(RaceTexts::ArchiveConfirm))
        return;
    QString error;
    if (!archive(form.raceName(), form.remark(), &error))
        Dialogs::instance().message(error);
}

bool Archiver::archive(const QString &name, const QString &remark, QString *error)
{
    Engine *db = m_data->Connection;
    if (!db->begin(error))
        return false;

    const auto steps = [&]() -> bool {
        DataSet *races = m_data->VersenyT;
        if (!races->append() || !races->setValue(QStringLiteral("Verseny"), name)
            || !races->setValue(QStringLiteral("Megjegyzés"), remark)
            || !races->setValue(QStringLiteral("Időpont"), m_data->CsuszasT->value(QStringLiteral("Időpont"))))
            return fail(races, error);
        if (!postRow(races, error))
            return false;
        const QVariant raceId = races->value(RaceId);
        return copyRanking(m_data->Rangsor1T, Texts::SlideRed, raceId, error)
               && copyRanking(m_data->Rangsor2T, Texts::SlideYellow, raceId, error)
               && db->execute(QStringLiteral("UPDATE Javítások SET VersenyID = ? WHERE VersenyID IS NULL"), error, {raceId})
               && db->execute(QStringLiteral("Delete From Csúszók"), error)
               && db->execute(QStringLiteral("Delete From Csúszás"), error);
    };

    if (!steps() || !db->commit(error)) {
        QString rollbackError;
        if (!db->rollback(&rollbackError))
            *error += QStringLiteral("\r\r") + rollbackError;
        reread();
        return false;
    }

    // The working tables are empty now; the rankings and grids follow.
    for (DataSet *set : {static_cast<DataSet *>(m_data->Rangsor1T), static_cast<DataSet *>(m_data->Rangsor2T),
                         static_cast<DataSet *>(m_data->CsuszokT), static_cast<DataSet *>(m_data->CsuszasT),
                         static_cast<DataSet *>(m_data->JavitasokT)}) {
        if (!set->requery()) {
            *error = set->lastError();
            Q_EMIT archived();
            return false;
        }
    }
    Q_EMIT archived();
    return true;
}

bool Archiver::copyRanking(QueryDataSet *ranking, const QString &slide, const QVariant &raceId, QString *error)
{
    if (!ranking->requery())
        return fail(ranking, error);
    DataSet *results = m_data->IndulokT;
    const int time = ranking->fieldIndex(QStringLiteral("idő"));
    const int startNumber = ranking->fieldIndex(QStringLiteral("Rajtszám"));
    const int participantName = ranking->fieldIndex(QStringLiteral("Név"));
    // Places follow the ranking's order, best time first; equal times get consecutive places.
    for (int row = 0; row < ranking->recordCount(); ++row) {
        // The start number goes whole as decimal text (a participant that cannot be looked up gives
        // "0"); the column's nominal size of four does not cut it.
        const QString number = QString::number(ranking->valueAt(row, startNumber).toInt());
        if (!results->append() || !results->setValue(RaceId, raceId)
            || !results->setValue(QStringLiteral("Rajtszám"), number)
            || !results->setValue(QStringLiteral("Név"), ranking->valueAt(row, participantName).toString())
            || !results->setValue(QStringLiteral("Helyezés"), row + 1)
            || !results->setValue(QStringLiteral("Idő"), ranking->valueAt(row, time))
            || !results->setValue(QStringLiteral("Lejtra"), slide))
            return fail(results, error);
        if (!postRow(results, error))
            return false;
    }
    return true;
}

void Archiver::reread()
{
    // After a rollback the data sets hold rows the database no longer has (the race, its results);
    // read them all again, keeping the operator's current participant and run.
    DataSet *participants = m_data->CsuszokT;
    DataSet *runs = m_data->CsuszasT;
    const QVariant participant = participants->value(QStringLiteral("CsuszoID"));
    const QVariant run = runs->value(QStringLiteral("CsuszasID"));
    for (DataSet *set : {static_cast<DataSet *>(m_data->VersenyT), static_cast<DataSet *>(m_data->IndulokT),
                         participants, runs, static_cast<DataSet *>(m_data->Rangsor1T),
                         static_cast<DataSet *>(m_data->Rangsor2T)})
        set->requery();
    if (!participant.isNull())
        participants->locate(QStringLiteral("CsuszoID"), participant);
    if (!run.isNull())
        runs->locate(QStringLiteral("CsuszasID"), run);
}

void Archiver::VersenyTAfterScroll()
{
    const QString id = m_data->VersenyT->text(RaceId);
    if (id.isEmpty())
        return; // no race, or one still being appended
    DataSet *results = m_data->IndulokT;
    results->close();
    results->setFiltered(true);
    results->setFilter(RaceId + QLatin1Char('=') + id);
    if (!results->open())
        Dialogs::instance().message(results->lastError());
}
