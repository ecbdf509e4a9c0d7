/*
 * Builds a framed panel with a fixed-height, centred caption label above an inner layout that
 * callers fill. Margins and spacing are kept to a minimum so the content sits right under the
 * caption.
 */
#include "CaptionPanel.h"

#include "AccessibleLabel.h"

#include <QLabel>
#include <QVBoxLayout>

CaptionPanel::CaptionPanel(QWidget *parent)
    : QFrame(parent)
    , m_caption(new QLabel(this))
    , m_content(new QVBoxLayout)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFixedHeight(18);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    outer->addWidget(m_caption);
    outer->addLayout(m_content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
}

QString CaptionPanel::caption() const
{
    return m_caption->text();
}

void CaptionPanel::setCaption(const QString &caption)
{
    // An unchanged caption returns early, so neither the accessibility notice nor captionChanged
    // fires for it.
    if (caption == m_caption->text())
        return;
    m_caption->setText(caption);
    AccessibleLabel::textChanged(m_caption);
    Q_EMIT captionChanged(caption);
}
