#pragma once

#include <QDateTime>
#include <functional>

// The one source of "now" for the station: the date-time of a stored run, log time stamps and
// memo lines. Tests replace it to get fixed, repeatable times.
namespace Clock {

QDateTime now();
void setSourceForTests(std::function<QDateTime()> source); // empty function restores the system clock

} // namespace Clock
