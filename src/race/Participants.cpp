#include "Participants.h"

#include "Dialogs.h"
#include "RaceTexts.h"
#include "StationData.h"
#include "TorzsEdt.h"

namespace {
const QString StartNumber = QStringLiteral("Rajtszám");
const QString ParticipantId = QStringLiteral("CsuszoID");
} // namespace

Participants::Participants(StationData *data, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_data(data)
    , m_window(window)
{
    connect(m_data->CsuszokT, &DataSet::beforeInsert, this, &Participants::CsuszokTBeforeInsert);
    connect(m_data->CsuszokT, &DataSet::afterInsert, this, &Participants::CsuszokTAfterInsert);
}

void Participants::ToolButton1Click()
{
    UjRekord(m_data->CsuszokT, m_window);
}

void Participants::ToolButton2Click()
{
    JavitRekord(m_data->CsuszokT, m_window);
}

void Participants::ToolButton8Click()
{
    DataSet *participants = m_data->CsuszokT;
    const QString id = participants->text(ParticipantId);
    if (id.isEmpty())
        return; // an empty list: nothing to delete, nothing to say
    if (hasRuns(id)) {
        Dialogs::instance().message(RaceTexts::HasRuns);
        return;
    }
    TorolRekord(participants, m_window);
}

bool Participants::hasRuns(const QVariant &participantId) const
{
    // A lookup over all runs leaves the runs grid's current row where the operator put it.
    return !m_data->CsuszasT->lookup(ParticipantId, participantId, ParticipantId).isNull();
}

void Participants::CsuszokTBeforeInsert()
{
    DataSet *participants = m_data->CsuszokT;
    // Gaps are not filled: the next number follows the highest one, whatever order the grid shows.
    if (participants->sort() != StartNumber)
        participants->setSort(StartNumber);
    participants->last();
    const QVariant highest = participants->value(StartNumber);
    m_nextStartNumber = highest.isNull() ? 1 : highest.toInt() + 1;
}

void Participants::CsuszokTAfterInsert()
{
    m_data->CsuszokT->setValue(StartNumber, m_nextStartNumber);
}
