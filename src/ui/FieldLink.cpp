/*
 * Keeps one data-aware control in step with a single field of the data set behind a data source.
 * setDataSource routes the source's dataSetChanged signal to attach(), which swaps the connections
 * over to the current data set and calls the refresh callback. That callback then reads value() or
 * text(), which return nothing until the data set is open and on a row. write() carries input
 * back, starting an edit when needed.
 */
#include "FieldLink.h"

#include "DataSet.h"

FieldLink::FieldLink(QObject *parent, std::function<void()> refresh)
    : QObject(parent)
    , m_refresh(std::move(refresh))
{
}

void FieldLink::setDataSource(DataSource *source)
{
    // Drops every connection from the old source to this link, including dataSetChanged.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &DataSource::dataSetChanged, this, &FieldLink::attach);
    attach();
}

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    m_refresh();
}

void FieldLink::attach()
{
    // Connections to the previous data set are cut first, so a replaced data set no longer
    // triggers refreshes.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = m_source ? m_source->dataSet() : nullptr;
    if (m_dataSet) {
        DataSet *ds = m_dataSet;
        auto refresh = [this] { m_refresh(); };
        m_connections << connect(ds, &DataSet::rowsReset, this, refresh)
                      << connect(ds, &DataSet::currentChanged, this, refresh)
                      << connect(ds, &DataSet::stateChanged, this, refresh)
                      << connect(ds, &DataSet::lookupsChanged, this, refresh)
                      << connect(ds, &DataSet::rowChanged, this, [this](int row) {
                             // A row change matters only for the current row; other rows leave
                             // what the control shows unchanged.
                             if (m_dataSet && row == m_dataSet->recNo())
                                 m_refresh();
                         })
                      << connect(ds, &DataSet::fieldChanged, this, [this](int f) {
                             // The field index is looked up when the signal arrives, so a later
                             // setFieldName needs no reconnection.
                             if (m_dataSet && f == m_dataSet->fieldIndex(m_fieldName))
                                 m_refresh();
                         });
    }
    // Refreshes even when there is no data set, so the control shows the empty value.
    m_refresh();
}

DataSet *FieldLink::dataSet() const
{
    return m_dataSet;
}

const Field *FieldLink::field() const
{
    return m_dataSet ? m_dataSet->field(m_fieldName) : nullptr;
}

bool FieldLink::canShow() const
{
    return m_dataSet && m_dataSet->isActive() && m_dataSet->recNo() >= 0 && field();
}

QVariant FieldLink::value() const
{
    return canShow() ? m_dataSet->value(m_fieldName) : QVariant();
}

QString FieldLink::text() const
{
    return canShow() ? m_dataSet->text(m_fieldName) : QString();
}

bool FieldLink::write(const QVariant &value)
{
    if (!m_dataSet || !m_dataSet->isActive() || !field())
        return false;
    // An edit already in progress is reused; otherwise edit() must succeed before the value is
    // set.
    if (!m_dataSet->isEditing() && !m_dataSet->edit())
        return false;
    return m_dataSet->setValue(m_fieldName, value);
}
