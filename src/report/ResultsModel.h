#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QStringList>

// One results list as the station prints and exports it: the race's name and date, the list's
// title, its columns and its rows as the texts the station shows (a time reads "12:340"), grouped in
// sections (one per slide where a list holds both). It is built once, from the data the screens
// show, and never changes; the preview, the PDF, the CSV and the certificates all read this one
// model, so they cannot disagree.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Column { Place, StartNumber, Name, BestTime, Runs, Slide, At, Time };

    struct Section
    {
        QString title; // empty for a list of one section
        int first = 0;
        int count = 0;
    };

    // What a list is made of; filled by the builders, then handed to the model whole.
    struct Content
    {
        QString title;
        QString raceName;
        QDate raceDate;
        QList<Column> columns;
        QList<QStringList> rows; // one text per column
        QList<Section> sections;
        // A column whose value the section titles already say (the slide of a two-slide ranking):
        // on paper the heading says it once; the CSV keeps the column so that each row says it.
        int sectionColumn = -1;
    };

    explicit ResultsModel(Content content, QObject *parent = nullptr);

    QString title() const { return m_content.title; }
    QString raceName() const { return m_content.raceName; }
    QDate raceDate() const { return m_content.raceDate; }
    const QList<Column> &columns() const { return m_content.columns; }
    const QList<Section> &sections() const { return m_content.sections; }
    int sectionColumn() const { return m_content.sectionColumn; }
    // The column that holds `column`, or -1.
    int columnOf(Column column) const { return int(m_content.columns.indexOf(column)); }
    QString text(int row, int column) const { return m_content.rows.value(row).value(column); }
    QString text(int row, Column column) const { return text(row, columnOf(column)); }
    // The index of the section that holds `row`.
    int sectionOf(int row) const;

    static QString columnTitle(Column column);
    // Numbers and times align right, names and slides left.
    static Qt::Alignment alignment(Column column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Content m_content;
};
