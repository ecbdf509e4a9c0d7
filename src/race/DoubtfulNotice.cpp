/*
 * Shows one line for each doubtful time that Corrections::pendingDoubtful returns, each with an
 * accept and a reject button, and rebuilds every line whenever Corrections emits doubtfulChanged.
 * A click passes the line's correction id to acceptDoubtful or rejectDoubtful, which then emits
 * the signal that rebuilds the list. Each button's object name is built from that id, so
 * acceptButton and rejectButton can find a listed time's buttons by id.
 */
#include "DoubtfulNotice.h"

#include "Corrections.h"
#include "RaceTexts.h"
#include "RaceTime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DoubtfulNotice::DoubtfulNotice(Corrections *corrections, QWidget *parent)
    : QFrame(parent)
    , m_corrections(corrections)
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("DoubtfulNotice"));
    setAccessibleName(RaceTexts::DoubtfulNoticeCaption);
    setFrameShape(QFrame::StyledPanel);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 236, 179)); // a notice, not an alarm
    setPalette(p);
    setAutoFillBackground(true);
    m_rows->setContentsMargins(6, 3, 6, 3);
    m_rows->setSpacing(2);
    connect(corrections, &Corrections::doubtfulChanged, this, &DoubtfulNotice::refresh);
    refresh();
}

// findChild searches recursively, so it reaches the button inside its row widget; rows waiting for
// deletion have empty names and never match.
QPushButton *DoubtfulNotice::acceptButton(int id) const
{
    return findChild<QPushButton *>(QStringLiteral("Elfogad%1").arg(id));
}

QPushButton *DoubtfulNotice::rejectButton(int id) const
{
    return findChild<QPushButton *>(QStringLiteral("Elvet%1").arg(id));
}

void DoubtfulNotice::refresh()
{
    // The old lines go later: a click on one of their buttons may be what brought us here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            // The old row lives until deleteLater runs, so its names are cleared; otherwise
            // findChild could return an old button with the same id instead of the new one.
            row->setObjectName(QString());
            for (QWidget *child : row->findChildren<QWidget *>())
                child->setObjectName(QString());
            row->deleteLater();
        }
        // Deleting the layout item frees only the item; the widget goes through deleteLater above.
        delete item;
    }
    const QList<Corrections::Doubtful> pending = m_corrections->pendingDoubtful();
    for (const Corrections::Doubtful &d : pending) {
        auto *row = new QWidget(this);
        auto *text = new QLabel(RaceTexts::DoubtfulNoticeLine.arg(RaceTexts::RunDescription.arg(
                                    d.slide, RaceTime::toText(d.time), m_corrections->participantText(d.participant),
                                    RaceTime::format(d.moment, QStringLiteral("HH:NN:SS")))),
                                row);
        text->setTextFormat(Qt::PlainText); // a participant's name is text, never markup
        auto *accept = new QPushButton(RaceTexts::AcceptButton, row);
        accept->setObjectName(QStringLiteral("Elfogad%1").arg(d.id));
        accept->setAccessibleName(RaceTexts::AcceptButton);
        accept->setAccessibleDescription(text->text());
        auto *reject = new QPushButton(RaceTexts::RejectButton, row);
        reject->setObjectName(QStringLiteral("Elvet%1").arg(d.id));
        reject->setAccessibleName(RaceTexts::RejectButton);
        reject->setAccessibleDescription(text->text());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(text, 1);
        line->addWidget(accept);
        line->addWidget(reject);
        // The id is copied so each lambda keeps its own value, not a reference to the loop
        // variable.
        const int id = d.id;
        connect(accept, &QPushButton::clicked, m_corrections, [this, id] { m_corrections->acceptDoubtful(id); });
        connect(reject, &QPushButton::clicked, m_corrections, [this, id] { m_corrections->rejectDoubtful(id); });
        m_rows->addWidget(row);
    }
    // With no pending time the whole frame is hidden.
    setVisible(!pending.isEmpty());
}
