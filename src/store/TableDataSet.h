#pragma once

#include "DataSet.h"
#include "Engine.h"

// A data set over every row of one database table (CsuszokT over "Csúszók"). The first field is the
// table's auto-increment id: a post inserts (reading the new id at once) or updates by it, and a
// delete removes by it. Columns map onto data fields by name without regard to case; columns the
// data set does not define are left alone.
class TableDataSet : public DataSet
{
    Q_OBJECT
public:
    TableDataSet(const QString &name, const QString &tableName, Engine *engine, QObject *parent = nullptr);

    QString tableName() const { return m_tableName; }
    void setTableName(const QString &tableName) { m_tableName = tableName; }
    Engine *engine() const { return m_engine; }
    void setEngine(Engine *engine) { m_engine = engine; }

protected:
    bool loadRows(QList<QVariantList> *rows, QString *error) override;
    bool storeRow(QVariantList &values, bool inserting, const QVariantList &oldValues, QString *error) override;
    bool removeRow(const QVariantList &values, QString *error) override;

private:
    QList<const Field *> dataFields() const;
    bool ready(QString *error) const;

    QString m_tableName;
    Engine *m_engine = nullptr;
};
