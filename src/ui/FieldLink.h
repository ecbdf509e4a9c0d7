#pragma once

#include <QObject>
#include <QPointer>

#include "DataSet.h"
#include <QVariant>
#include <functional>

struct Field;

// Binds one control to one field of a data source: calls `refresh` whenever what the control shows may
// have changed (another row, another value, a reload, a lookup source change) and writes the operator's
// input into the field, putting the data set into edit state first as a data-aware control does.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    FieldLink(QObject *parent, std::function<void()> refresh);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    QString fieldName() const { return m_fieldName; }

    DataSet *dataSet() const;
    const Field *field() const;
    bool canShow() const; // an open data set standing on a row
    QVariant value() const;
    QString text() const;
    bool write(const QVariant &value); // false when the data set cannot take it

private:
    void attach();

    std::function<void()> m_refresh;
    QPointer<DataSource> m_source;
    QPointer<DataSet> m_dataSet;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
};
