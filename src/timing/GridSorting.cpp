#include "GridSorting.h"

#include "DataSet.h"

namespace GridSorting {

QString nextSort(const QString &currentSort, const QString &fieldName)
{
    // Exactly the same text (case included) means the column is sorted ascending now.
    return currentSort == fieldName ? fieldName + QStringLiteral(" DESC") : fieldName;
}

bool titleClick(DataSet *dataSet, const QString &fieldName)
{
    if (!dataSet || dataSet->fieldIndex(fieldName) < 0)
        return false;
    dataSet->setSort(nextSort(dataSet->sort(), fieldName));
    return true;
}

} // namespace GridSorting
