#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// A race time is a date-time on the zero date (1899-12-30) whose time part carries a run's
// duration. The PLC measures in hundredths of a second.
namespace RaceTime {

QDate zeroDate();
// n hundredths as a race time; any n >= 0 up to a day is representable.
QDateTime fromHundredths(int hundredths);
// Milliseconds carried by a race time (its time of day); 0 for a null value.
qint64 toMilliseconds(const QVariant &value);
// "SS:ZZZ" text: 12:340; a time of a minute or more keeps its minutes: 1:02:340.
QString toText(const QVariant &value);
// Formats a date-time value by a display format ("SS:ZZZ", "HH:NN:SS"; empty gives date and time).
QString format(const QVariant &value, const QString &displayFormat);

} // namespace RaceTime
