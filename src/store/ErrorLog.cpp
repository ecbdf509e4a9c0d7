/*
 * Writes each failure as one masked, time-stamped line to a file beside the executable, then shows
 * the same masked text through the shower callback, or qWarning when none is set. writeLine opens,
 * appends, flushes and closes the file for every entry, so the line is on disk before anything is
 * shown.
 */
#include "ErrorLog.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Texts.h"

#include <QFile>
#include <QRegularExpression>
#include <QtDebug>

bool ErrorLog::LogError(const QString &message)
{
    // This masked copy is what gets shown; writeLine masks its own copy of the message.
    const QString text = maskPassword(message);
    const bool written = writeLine(message);
    // If the write fails, the operator still sees the message, with a sentence naming the file
    // that could not be written.
    const QString shown = written ? text : text + Texts::ErrorLogNotWritable.arg(fileName());
    if (m_shower)
        m_shower(shown);
    else
        qWarning().noquote() << shown;
    return written;
}

bool ErrorLog::writeLine(const QString &message)
{
    // Each line is made of the time stamp, the masked text and CRLF, encoded as UTF-8.
    const QByteArray line = (timeStamp(Clock::now()) + maskPassword(message) + QStringLiteral("\r\n")).toUtf8();
    QFile file(fileName());
    // Counts as written only when the open succeeds, every byte is accepted and the flush
    // succeeds.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append)
                         && file.write(line) == line.size() && file.flush();
    file.close();
    return written;
}

QString ErrorLog::fileName()
{
    return AppPaths::exeFolder() + Texts::ErrorLogFileName;
}

QString ErrorLog::timeStamp(const QDateTime &when)
{
    return QStringLiteral(" > ") + when.toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss")) + QStringLiteral(" < ");
}

QString ErrorLog::maskPassword(const QString &message)
{
    // Whatever the password is, the value after "Password=" up to the next ';' (or line end) goes.
    static const QRegularExpression pattern(QStringLiteral("(Password\\s*=)[^;\\r\\n]*"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString masked = message;
    masked.replace(pattern, QStringLiteral("\\1") + Texts::MaskedPassword);
    // Belt and braces: the station's own password never appears, whatever surrounds it.
    masked.replace(Texts::DatabasePassword, Texts::MaskedPassword);
    return masked;
}
