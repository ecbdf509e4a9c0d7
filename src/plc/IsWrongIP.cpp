/*
 * Checks the text in passes: the characters and the dot count first, then empty and overlong
 * octets, then the first octet's leading zero, then the values. Each later pass can rely on
 * exactly four octets made only of digits.
 */
#include "IsWrongIP.h"

#include <QStringList>

bool IsWrongIP(const QString &text)
{
    // Characters: only digits and dots, and never a fourth dot.
    int dots = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (++dots > 3)
                return true;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return true;
        }
    }
    if (dots != 3 || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')))
        return true;
    const QStringList octets = text.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i)
        if (octets.at(i).isEmpty())
            return true;
    for (int i = 0; i < 3; ++i)
        if (octets.at(i).size() > 3)
            return true; // the fourth octet has no length limit of its own
    if (octets.at(0).startsWith(QLatin1Char('0')))
        return true;
    for (int i = 0; i < 4; ++i) {
        int value = 0;
        for (const QChar c : octets.at(i)) {
            // Overflow is caught digit by digit, so a long fourth octet such as 0000000300 stops
            // at 300 before the int can overflow.
            value = value * 10 + (c.unicode() - '0');
            if (value > 255)
                return true;
        }
        if (i > 0 && octets.at(i).startsWith(QLatin1Char('0')) && value != 0)
            return true;
    }
    return false;
}
