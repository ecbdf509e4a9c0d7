#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The station's error log: one time-stamped line per failure in "Errors.txt" beside the executable,
// then the same text shown to the operator. The store has no widgets: the showing goes through a
// callback that the shell points at its message-box seam (tests record the texts instead).
//
// The database password never reaches the log or the operator: a connection string in a message is
// written with its password masked.
class ErrorLog
{
public:
    using Shower = std::function<void(const QString &message)>;

    // Without a shower the message goes to qWarning().
    void setShower(Shower shower) { m_shower = std::move(shower); }

    // Appends the line (opened, appended and closed per entry, so it is on disk before the message
    // is shown), then shows the message. When the file cannot be written the message is still
    // shown, with a sentence saying so, and false is returned; the caller simply goes on.
    bool LogError(const QString &message);
    // Only the line, for a failure that must not stop the operator (a background copy): nothing is
    // shown. False when the file cannot be written.
    bool writeLine(const QString &message);

    // "Errors.txt" in the executable's folder.
    static QString fileName();
    // " > YYYY.MM.DD. HH:NN:SS < "
    static QString timeStamp(const QDateTime &when);
    // The message with every database password replaced by "***".
    static QString maskPassword(const QString &message);

private:
    Shower m_shower;
};
