/*
 * Serves one finished results list to Qt views as a flat table. Row and column counts come from
 * the stored content, display texts are the stored strings, and alignment follows each column's
 * kind. Sections are ranges of rows over that single table, and sectionOf finds a row's range by
 * scanning them in order. Nothing changes the content after construction.
 */
#include "ResultsModel.h"

#include "ReportTexts.h"

ResultsModel::ResultsModel(Content content, QObject *parent)
    : QAbstractTableModel(parent)
    , m_content(std::move(content))
{
    // A list always has at least one section, so that an empty list still says so on paper.
    if (m_content.sections.isEmpty())
        m_content.sections.append({QString(), 0, int(m_content.rows.size())});
}

int ResultsModel::sectionOf(int row) const
{
    // The first section whose range first <= row < first + count holds the row wins. With sections
    // {0,5} and {5,3}, row 5 gives 1 and row 8 gives -1. A section with count 0 never matches.
    for (int s = 0; s < m_content.sections.size(); ++s) {
        const Section &section = m_content.sections.at(s);
        if (row >= section.first && row < section.first + section.count)
            return s;
    }
    return -1;
}

QString ResultsModel::columnTitle(Column column)
{
    namespace T = ReportTexts;
    switch (column) {
    case Column::Place: return T::ColumnPlace;
    case Column::StartNumber: return T::ColumnStartNumber;
    case Column::Name: return T::ColumnName;
    case Column::BestTime: return T::ColumnBestTime;
    case Column::Runs: return T::ColumnRuns;
    case Column::Slide: return T::ColumnSlide;
    case Column::At: return T::ColumnAt;
    case Column::Time: return T::ColumnTime;
    }
    // Reached only for a value that is none of the listed columns, which gets an empty title.
    return QString();
}

Qt::Alignment ResultsModel::alignment(Column column)
{
    switch (column) {
    case Column::Name:
    case Column::Slide: return Qt::AlignLeft | Qt::AlignVCenter;
    default: return Qt::AlignRight | Qt::AlignVCenter;
    }
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    // Only the root has rows; child indexes have none, which keeps the model flat.
    return parent.isValid() ? 0 : int(m_content.rows.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_content.columns.size());
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    // Only valid top-level indexes of this model get data; any other index returns an empty
    // QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(alignment(m_content.columns.at(index.column())));
    return QVariant();
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections get the base class's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_content.columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columnTitle(m_content.columns.at(section));
    if (role == Qt::TextAlignmentRole)
        return int(alignment(m_content.columns.at(section)));
    return QVariant();
}
