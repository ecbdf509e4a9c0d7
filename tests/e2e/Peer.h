#pragma once

#include <QHash>
#include <QProcess>
#include <QTest>

// One child process spoken to line by line (the station driver, the PLC simulator, an X server): its
// standard output is kept as lines, and a test waits for the line it expects.
struct Peer
{
    QProcess process;
    QStringList lines;
    qsizetype seen = 0;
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
    QString waitFor(const QString &prefix, int timeoutMs = 15000)
    {
        QString found;
        (void)QTest::qWaitFor([&] {
            for (; seen < lines.size(); ++seen)
                if (lines.at(seen).startsWith(prefix)) {
                    found = lines.at(seen++);
                    return true;
                }
            return process.state() == QProcess::NotRunning;
        }, timeoutMs);
        return found;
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
};
