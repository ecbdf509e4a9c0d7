#pragma once

#include "DBControls.h"

#include <QPixmap>

// The scoreboard's big data-bound texts (start numbers and times). A bold font whose bold face
// draws the same outlines as the regular one (Wine's Tahoma Bold, which the station registers where
// Windows' Tahoma is missing, carries bold widths but regular strokes) is thickened here, so the
// numbers look as heavy from across the room as the design meant them. The text is drawn from its
// outline, kept whole inside the element even where a face reports too small an ascent.
class ScoreText : public DBText
{
    Q_OBJECT
public:
    explicit ScoreText(QWidget *parent = nullptr);

    // Pixels the strokes are widened by; 0 when the font draws its own bold (or is not bold).
    int emboldening() const { return m_embolden; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void checkFace();

    int m_embolden = 0;
    QPixmap m_cache; // the drawn text, redrawn when m_cacheKey changes
    QString m_cacheKey;
};
