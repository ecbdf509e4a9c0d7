/*
 * Converts between PLC hundredths, date-time race values and display text; reading a value uses
 * only its time of day.
 */
#include "RaceTime.h"

namespace RaceTime {

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

QDateTime fromHundredths(int hundredths)
{
    // Example: 1234 hundredths is 12340 ms, which gives 1899-12-30 00:00:12.340.
    return QDateTime(zeroDate(), QTime(0, 0)).addMSecs(qint64(hundredths) * 10);
}

qint64 toMilliseconds(const QVariant &value)
{
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return 0;
    // The date is dropped, so a value past one day yields only its time of day.
    return dt.time().msecsSinceStartOfDay();
}

QString toText(const QVariant &value)
{
    if (value.isNull() || !value.toDateTime().isValid())
        return QString();
    const qint64 ms = toMilliseconds(value);
    const qint64 minutes = ms / 60000;
    const QString secMs = QStringLiteral("%1:%2")
                              .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                              .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    // Example: 62340 ms gives 1 minute, 02 seconds and 340 ms, so "1:02:340"; 12340 ms gives
    // "12:340". Seconds are zero-padded to two digits and milliseconds to three.
    return minutes > 0 ? QString::number(minutes) + QLatin1Char(':') + secMs : secMs;
}

QString format(const QVariant &value, const QString &displayFormat)
{
    if (value.isNull())
        return QString();
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return QString();
    // Formats are compared in upper case, so "ss:zzz" matches too; any other format falls back to
    // date and time.
    const QString f = displayFormat.toUpper();
    if (f == QLatin1String("SS:ZZZ"))
        return toText(value);
    if (f == QLatin1String("HH:NN:SS"))
        return dt.toString(QStringLiteral("HH:mm:ss"));
    return dt.toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
}

} // namespace RaceTime
