#pragma once

#include "ReportDocument.h"

class ResultsModel;

// A results list on A4 portrait: on every page the race's name, the list's title and the date, the
// column titles, then the rows, and "n / m" at the foot. A row is never split across pages, a section
// heading never stands alone at the foot of a page, and a long name wraps (at most three lines, the
// last elided) inside its column, never into the next one.
class ListDocument : public ReportDocument
{
public:
    explicit ListDocument(const ResultsModel &model);

    QPageLayout pageLayout() const override;
    QString title() const override;

protected:
    void paint(QPainter &painter, QPagedPaintDevice &device) const override;

private:
    const ResultsModel &m_model;
};
