#pragma once

#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTest>

// One child process of an end-to-end test (the station driver or the simulator), spoken to line by line
// on its stdin and read line by line from its stdout.
struct ProcessPeer
{
    QProcess process;
    QStringList lines;
    qsizetype seen = 0;      // answers: waitFor reads on from here
    qsizetype eventSeen = 0; // events: waitForEvent reads on from here, independently of the answers
    QByteArray pending;

    void start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
            pending += process.readAllStandardOutput();
            qsizetype eol;
            while ((eol = pending.indexOf('\n')) >= 0) {
                lines << QString::fromUtf8(pending.left(eol));
                pending.remove(0, eol + 1);
            }
        });
        process.start(program, args);
    }
    void send(const QString &line) { process.write(line.toUtf8() + '\n'); }
    // The next line from here on that starts with prefix; empty when none came in time.
    QString waitFor(const QString &prefix, int timeoutMs = 15000) { return next(seen, prefix, timeoutMs); }
    // The same for event lines, with a cursor of its own: answers read in between do not skip events.
    QString waitForEvent(const QString &prefix, int timeoutMs = 15000) { return next(eventSeen, prefix, timeoutMs); }
    // Events before this call are not looked at any more.
    void skipEvents() { eventSeen = lines.size(); }
    // The lines so far that start with prefix.
    QStringList all(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                out << line;
        return out;
    }
    // The answer lines of one "state" command, by their first word.
    QHash<QString, QString> state()
    {
        send(QStringLiteral("state"));
        const qsizetype from = seen;
        if (waitFor(QStringLiteral("end")).isEmpty())
            return {};
        QHash<QString, QString> out;
        for (qsizetype i = from; i < seen - 1; ++i)
            out.insert(lines.at(i).section(QLatin1Char(' '), 0, 0), lines.at(i).section(QLatin1Char(' '), 1));
        return out;
    }
    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private:
    QString next(qsizetype &cursor, const QString &prefix, int timeoutMs)
    {
        QString found;
        (void)QTest::qWaitFor([&] {
            for (; cursor < lines.size(); ++cursor)
                if (lines.at(cursor).startsWith(prefix)) {
                    found = lines.at(cursor++);
                    return true;
                }
            return process.state() == QProcess::NotRunning;
        }, timeoutMs);
        return found;
    }
};
