#pragma once

#include "DataSet.h"
#include "Engine.h"

// A data set over the rows of an SQL query (the rankings): open runs the query, requery runs it
// again and so reflects every row posted before it. Read only.
class QueryDataSet : public DataSet
{
    Q_OBJECT
public:
    QueryDataSet(const QString &name, Engine *engine, QObject *parent = nullptr);

    void setEngine(Engine *engine) { m_engine = engine; }
    Engine *engine() const { return m_engine; }
    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }

    // Puts the columns of a result onto the data fields by name (without regard to case), each
    // value converted by its field's type. Extra columns are ignored; a data field without a column
    // is an error naming it (source names the table or query for the message).
    static bool mapRows(const Engine::Result &result, const FieldList &fields, const QString &source,
                        QList<QVariantList> *rows, QString *error);

protected:
    bool loadRows(QList<QVariantList> *rows, QString *error) override;
    bool storeRow(QVariantList &values, bool inserting, const QVariantList &oldValues, QString *error) override;
    bool removeRow(const QVariantList &values, QString *error) override;

private:
    Engine *m_engine = nullptr;
    QString m_sql;
};
