#pragma once

#include <QString>

class DataSet;

// Title clicks of the race page's grids. A click sorts by the clicked column: the first click
// ascending, a second click on the same column descending, the next ascending again; a click on
// another column starts ascending. The participants grid sorts the participants (and with them the
// drop-down lists of both slide heads); the runs grid sorts its own rows; the ranking grids keep
// best time first, so their titles do nothing. A column the data set does not have is ignored.
namespace GridSorting {

// The sort text a click on fieldName gives after currentSort.
QString nextSort(const QString &currentSort, const QString &fieldName);

// Sorts dataSet by the clicked column; false (and nothing changed) for an unknown column.
bool titleClick(DataSet *dataSet, const QString &fieldName);

// The participants grid (CsuszokGrid) sorts the participants data set.
inline bool CsuszokGridTitleClick(DataSet *participants, const QString &fieldName)
{
    return titleClick(participants, fieldName);
}

} // namespace GridSorting
