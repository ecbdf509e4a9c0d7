/*
 * Builds the race page's correction strip from two run buttons, a caption with a restore button,
 * and a grid bound to JavitasokS, and forwards every click to Corrections. The panel keeps no
 * state of its own: whenever the current row of CsuszasT or JavitasokT moves, is reset or changes
 * state, updateButtons reads both sets again and enables each button only while it has something
 * to act on.
 */
#include "CorrectionsPanel.h"

#include "Corrections.h"
#include "DataGrid.h"
#include "RaceTexts.h"
#include "StationData.h"
#include "Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name lets the button be found by name with findChild, and the caption also serves as
// its accessible name.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

// Every child is created in the initializer list, so all the public pointers are set before the
// body lays them out.
CorrectionsPanel::CorrectionsPanel(Corrections *corrections, StationData *data, QWidget *parent)
    : QWidget(parent)
    , ReassignButton(button(QStringLiteral("ReassignButton"), RaceTexts::ReassignButton, this))
    , VoidButton(button(QStringLiteral("VoidButton"), RaceTexts::VoidButton, this))
    , Caption(new QLabel(RaceTexts::CorrectionsCaption, this))
    , RestoreButton(button(QStringLiteral("RestoreButton"), RaceTexts::RestoreButton, this))
    , JavitasokGrid(new DataGrid(this))
    , m_corrections(corrections)
    , m_data(data)
{
    setObjectName(QStringLiteral("CorrectionsPanel"));
    setAccessibleName(RaceTexts::CorrectionsCaption);
    Caption->setObjectName(QStringLiteral("CorrectionsCaption"));
    Caption->setAccessibleName(RaceTexts::CorrectionsCaption);
    JavitasokGrid->setObjectName(QStringLiteral("JavitasokGrid"));
    JavitasokGrid->setAccessibleName(RaceTexts::CorrectionsCaption);
    JavitasokGrid->setDataSource(data->JavitasokS);
    // Held between 90 and 180 pixels; with the Maximum vertical policy below, the panel never
    // takes more height than this list needs.
    JavitasokGrid->setMinimumHeight(90);
    JavitasokGrid->setMaximumHeight(180);
    // Under the runs grid: as high as it needs, the runs take the rest of the column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *runButtons = new QHBoxLayout;
    runButtons->addWidget(ReassignButton);
    runButtons->addWidget(VoidButton);
    runButtons->addStretch(1);
    auto *listHead = new QHBoxLayout;
    listHead->addWidget(Caption);
    listHead->addStretch(1);
    listHead->addWidget(RestoreButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 0);
    layout->setSpacing(3);
    layout->addLayout(runButtons);
    layout->addLayout(listHead);
    layout->addWidget(JavitasokGrid);

    // Corrections has two voidRun overloads (with and without arguments), so a plain member
    // pointer would be ambiguous; the lambdas call the no-argument forms, and the corrections
    // object as context ends the connections with it.
    connect(ReassignButton, &QPushButton::clicked, corrections, [corrections] { corrections->reassignRun(); });
    connect(VoidButton, &QPushButton::clicked, corrections, [corrections] { corrections->voidRun(); });
    connect(RestoreButton, &QPushButton::clicked, corrections, &Corrections::restoreRun);
    // The casts give the initializer list one element type, so both sets feed the same slot.
    for (DataSet *set : {static_cast<DataSet *>(data->CsuszasT), static_cast<DataSet *>(data->JavitasokT)}) {
        connect(set, &DataSet::currentChanged, this, &CorrectionsPanel::updateButtons);
        connect(set, &DataSet::rowsReset, this, &CorrectionsPanel::updateButtons);
        connect(set, &DataSet::stateChanged, this, &CorrectionsPanel::updateButtons); // a new run posted
    }
    // Sets the buttons for the rows already current at construction, before any signal has come.
    updateButtons();
}

void CorrectionsPanel::updateButtons()
{
    // A null CsuszasID means there is no current run, for example in an empty runs table.
    const bool run = !m_data->CsuszasT->value(QStringLiteral("CsuszasID")).isNull();
    ReassignButton->setEnabled(run);
    VoidButton->setEnabled(run);
    // Restore needs a selected correction row, and isRestorable is asked only then.
    const QVariant correction = m_data->JavitasokT->value(Texts::Corrections::Id);
    RestoreButton->setEnabled(!correction.isNull() && m_corrections->isRestorable(correction.toInt()));
}
