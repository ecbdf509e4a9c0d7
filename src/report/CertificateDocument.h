#pragma once

#include "ReportDocument.h"

#include <QList>

class ResultsModel;

// Certificates on A4 landscape: one page for every participant placed first to third on a slide,
// in the list's order (the red slide's first, second and third, then the yellow slide's), with the
// name, the place, the slide, the time, the race's name and its date. It is made from the list of
// both slides, whose section titles name the slides. A list with nobody placed gives one page that
// says so.
class CertificateDocument : public ReportDocument
{
public:
    explicit CertificateDocument(const ResultsModel &model);

    QPageLayout pageLayout() const override;
    QString title() const override;

    // The rows of the list that get a certificate.
    const QList<int> &placedRows() const { return m_rows; }

protected:
    void paint(QPainter &painter, QPagedPaintDevice &device) const override;

private:
    const ResultsModel &m_model;
    QList<int> m_rows;
};
