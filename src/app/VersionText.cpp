#include "VersionText.h"

#include <QStringList>

#ifndef STATION_VERSION
#define STATION_VERSION ""
#endif

QString VersionText()
{
    return versionTextOf(QStringLiteral(STATION_VERSION));
}

QString versionTextOf(const QString &fourPartVersion)
{
    const QStringList parts = fourPartVersion.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    // Each number is a 16-bit word of the version, shown as an unsigned decimal.
    QStringList shown;
    for (const QString &part : parts.mid(2)) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return QString();
        shown.append(QString::number(value));
    }
    return shown.join(QLatin1Char('.'));
}
