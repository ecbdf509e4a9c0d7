/*
 * Builds an open in-memory participant table for binding tests: a hidden integer id, a labelled
 * number and a name of up to 50 characters.
 */
#pragma once

#include "DataSet.h"

// Participants held in memory with numbered ids, for binding tests.
inline void fillParticipants(MemDataSet &ds, const QList<std::pair<int, QString>> &people)
{
    ds.setFields({Field::data(QStringLiteral("CsuszoID"), FieldType::Integer).hidden(),
                  Field::data(QStringLiteral("Rajtszám"), FieldType::Integer).label(QStringLiteral("Nevezés")).width(4),
                  Field::data(QStringLiteral("Név"), FieldType::Text, 50).width(22)});
    ds.open();
    // Ids count up from 1 in the order given, whatever the numbers are.
    int id = 1;
    for (const auto &[number, name] : people) {
        ds.append();
        ds.setValue(QStringLiteral("CsuszoID"), id++);
        ds.setValue(QStringLiteral("Rajtszám"), number);
        ds.setValue(QStringLiteral("Név"), name);
        ds.post();
    }
}
