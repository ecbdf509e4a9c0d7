/*
 * Returns the installed test source's time when set, otherwise the system's current time.
 */
#include "Clock.h"

namespace {
std::function<QDateTime()> g_source;
}

namespace Clock {

QDateTime now()
{
    return g_source ? g_source() : QDateTime::currentDateTime();
}

void setSourceForTests(std::function<QDateTime()> source)
{
    g_source = std::move(source);
}

} // namespace Clock
