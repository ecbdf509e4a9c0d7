#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

// A panel with a caption of its own across its top, the way the settings page's left column shows
// the PLC link's state above the PLC settings. Content goes into contentLayout(), below the caption.
class CaptionPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CaptionPanel(QWidget *parent = nullptr);

    QString caption() const;
    void setCaption(const QString &caption);
    QLabel *captionLabel() const { return m_caption; }
    QVBoxLayout *contentLayout() const { return m_content; }

Q_SIGNALS:
    void captionChanged(const QString &caption);

private:
    QLabel *m_caption;
    QVBoxLayout *m_content;
};
