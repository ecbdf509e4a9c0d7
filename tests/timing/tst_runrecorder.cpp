#include "StationFixture.h"

#include "../store/PrivateMounts.h"

#include "ErrorLog.h"
#include "HeldRunsNotice.h"
#include "RunRecorder.h"
#include "ScriptedDialogs.h"
#include "TimingTexts.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

// Runs the database refuses, as the refusals come: another program holding the write lock, a full
// disk, a read-only file. The run is never dropped: it is held, shown, journaled, retried off the
// tick and stored once with its own moment when the cause is gone; a process that ends while runs
// are held leaves them in the journal, and the next start stores them, once.
class TestRunRecorder : public QObject
{
    Q_OBJECT
    using Slide = LaneCycle::Slide;

private Q_SLOTS:
    void init();
    void cleanup();

    void heldWhileAnotherProgramLocks_data();
    void heldWhileAnotherProgramLocks();
    void heldRunsKeepTheirOrder();
    void heldOnAFullDisk();
    void heldOnAReadOnlyDatabase();
    void journalOfAKilledProcessIsStoredOnce();
    void closeAsksAboutHeldRuns();

private:
    // The moment the cycle takes a run; tests move it to tell acceptance from storing.
    void setNow(const QTime &time)
    {
        Clock::setSourceForTests([time] { return QDateTime(QDate(2026, 12, 12), time); });
    }
    // Times in the runs table as "participant slide time moment", from the database itself.
    QStringList storedRuns(StationFixture &f) const
    {
        Engine::Result result;
        QString error;
        if (!f.data->Connection->query(QStringLiteral("SELECT CsuszoID, Lejtra, Idő, Időpont FROM Csúszás ORDER BY CsuszasID"), {},
                                       &result, &error))
            return {error};
        QStringList out;
        for (const QVariantList &row : std::as_const(result.rows))
            out << QStringLiteral("%1 %2 %3 %4").arg(row.at(0).toString(), row.at(1).toString(),
                                                      RaceTime::toText(Engine::fromSql(row.at(2), FieldType::DateTime)),
                                                      row.at(3).toString());
        return out;
    }
    // The slide takes a run of `hundredths` now.
    void run(StationFixture &f, Slide slide, int participant, int hundredths)
    {
        f.armReady(slide, participant);
        f.setTime(slide, hundredths);
        f.tick();
    }
    // Our own connection cannot take the write lock: somebody else holds it.
    static bool lockedByOther(Engine *engine)
    {
        const Engine::ShortWait wait(engine, 1);
        QString error;
        if (engine->execute(QStringLiteral("BEGIN IMMEDIATE"), &error)) {
            engine->rollback(&error);
            return false;
        }
        return engine->lastFailure() == Engine::Failure::Busy;
    }
    static QByteArray readAll(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestRunRecorder::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    setNow(QTime(14, 3, 7, 45));
}

void TestRunRecorder::cleanup()
{
    Clock::setSourceForTests({});
    QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(QLatin1Char('\n'))));
    m_dialogs.reset();
}

void TestRunRecorder::heldWhileAnotherProgramLocks_data()
{
    QTest::addColumn<bool>("tool"); // the sqlcipher tool as another process, or a second connection here
    QTest::newRow("sqlcipher tool in another process") << true;
    QTest::newRow("second connection") << false;
}

void TestRunRecorder::heldWhileAnotherProgramLocks()
{
    QFETCH(bool, tool);
    StationFixture f;
    QVERIFY(f.setUp());
    const int anna = f.addParticipant(7, QStringLiteral("Kiss Anna"));
    QSignalSpy stored(f.cycle.get(), &LaneCycle::runStored);
    HeldRunsNotice notice(f.cycle->recorder());
    RunRecorder *recorder = f.cycle->recorder();

    QProcess sqlcipher;
    Engine other;
    if (tool) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (program.isEmpty())
            QSKIP("the sqlcipher command-line tool is not installed");
        sqlcipher.start(program, {f.databaseFile});
        QVERIFY(sqlcipher.waitForStarted());
        sqlcipher.write("PRAGMA key='" + Texts::DatabasePassword.toUtf8() + "';\nBEGIN EXCLUSIVE;\n");
    } else {
        other.setConnectionString(Texts::connectionString(f.databaseFile));
        QString error;
        QVERIFY2(other.open(&error) && other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error));
    }
    QTRY_VERIFY(lockedByOther(f.data->Connection));

    run(f, Slide::Red, anna, 1234);
    QCOMPARE(f.answer(Slide::Red), 1); // the PLC heard it was taken
    QCOMPARE(recorder->held().size(), 1);
    QCOMPARE(recorder->held().first().reason, TimingTexts::ReasonBusy);
    QCOMPARE(stored.size(), 0);
    // Shown on the race page: slide, participant, time, moment, why; and where it is kept.
    QVERIFY(!notice.isHidden());
    const QString journal = f.databaseFile + TimingTexts::JournalSuffix;
    const QStringList shown{TimingTexts::HeldNoticeTitle,
                            TimingTexts::HeldNoticeRow.arg(TimingTexts::RedSlide, QStringLiteral("7 Kiss Anna"),
                                                           QStringLiteral("12:340"), QStringLiteral("14:03:07"),
                                                           TimingTexts::ReasonBusy),
                            TimingTexts::HeldNoticeJournal.arg(journal)};
    QCOMPARE(notice.lines(), shown);
    // A screen reader gets the same: the whole strip, and each of its lines by itself.
    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(&notice);
    QVERIFY(strip);
    QCOMPARE(strip->text(QAccessible::Name), shown.join(QLatin1Char('\n')));
    QStringList read;
    for (int i = 0; i < strip->childCount(); ++i)
        read << strip->child(i)->text(QAccessible::Name);
    QCOMPARE(read, shown);
    // The journal holds it, readable by a person too.
    const QByteArray lines = readAll(journal);
    const QByteArray line = QByteArray("2026-12-12 14:03:07.045\tpiros\t") + QByteArray::number(anna)
                            + "\t1899-12-30 00:00:12.340\t7\tKiss Anna\t12:340\n";
    QVERIFY2(lines.contains(line), lines.constData());
    // The tick goes on with the lock held; nothing is stored twice by further ticks.
    f.tick(5);
    QCOMPARE(recorder->held().size(), 1);

    // Released later: the retry stores it once, with the moment it was taken.
    setNow(QTime(14, 5, 0));
    if (tool) {
        sqlcipher.write("COMMIT;\n");
        sqlcipher.closeWriteChannel();
        QVERIFY(sqlcipher.waitForFinished(30000));
    } else {
        QString error;
        QVERIFY(other.execute(QStringLiteral("COMMIT"), &error));
    }
    QTRY_COMPARE(stored.size(), 1);
    QVERIFY(recorder->held().isEmpty());
    QVERIFY(notice.isHidden());
    QVERIFY(!QFile::exists(journal));
    f.tick(5);
    QCOMPARE(storedRuns(f), QStringList{QStringLiteral("%1 piros 12:340 2026-12-12 14:03:07.045").arg(anna)});
    QCOMPARE(StationFixture::ranking(f.data->Rangsor1T), QStringList{QStringLiteral("7 Kiss Anna 12:340")});
    QCOMPARE(f.runs(), QStringList{QStringLiteral("%1 piros 12:340").arg(anna)});
    QVERIFY(f.memo.contains(TimingTexts::HeldRunStored.arg(TimingTexts::RedSlide, QStringLiteral("7 Kiss Anna"), QStringLiteral("12:340"))));
}

void TestRunRecorder::heldRunsKeepTheirOrder()
{
    StationFixture f;
    QVERIFY(f.setUp());
    const int anna = f.addParticipant(1, QStringLiteral("Anna"));
    const int bela = f.addParticipant(2, QStringLiteral("Béla"));
    Engine other;
    other.setConnectionString(Texts::connectionString(f.databaseFile));
    QString error;
    QVERIFY2(other.open(&error) && other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error));

    setNow(QTime(10, 0, 1));
    run(f, Slide::Red, anna, 1500);
    setNow(QTime(10, 0, 2));
    run(f, Slide::Yellow, bela, 1400);
    QCOMPARE(f.cycle->recorder()->held().size(), 2);
    QVERIFY(other.execute(QStringLiteral("COMMIT"), &error));
    // A run taken while others are held goes behind them, even when the database is free again.
    setNow(QTime(10, 0, 3));
    run(f, Slide::Red, bela, 1300);
    QTRY_VERIFY(f.cycle->recorder()->held().isEmpty());
    QCOMPARE(storedRuns(f), (QStringList{QStringLiteral("%1 piros 15:000 2026-12-12 10:00:01.000").arg(anna),
                                         QStringLiteral("%1 sárga 14:000 2026-12-12 10:00:02.000").arg(bela),
                                         QStringLiteral("%1 piros 13:000 2026-12-12 10:00:03.000").arg(bela)}));
    QCOMPARE(StationFixture::ranking(f.data->Rangsor1T), (QStringList{QStringLiteral("2 Béla 13:000"), QStringLiteral("1 Anna 15:000")}));
    QCOMPARE(StationFixture::ranking(f.data->Rangsor2T), QStringList{QStringLiteral("2 Béla 14:000")});
}

// A small file system filled to the last byte under the running station: runs are taken until the
// database refuses one (the write-ahead log may still have room for a few); the journal cannot be
// written either, and the race page says so. With room again every run is in the database, once.
void TestRunRecorder::heldOnAFullDisk()
{
    PRIVATE_MOUNTS_OR_SKIP();
    StationFixture f;
    QVERIFY(f.dir.isValid());
    QString why;
    QVERIFY2(PrivateMounts::tmpfs(f.dir.path(), 2 * 1024 * 1024, &why), qPrintable(why));
    const auto unmount = qScopeGuard([&] { PrivateMounts::unmount(f.dir.path()); });
    QVERIFY(f.setUp());
    const int anna = f.addParticipant(7, QStringLiteral("Kiss Anna"));
    HeldRunsNotice notice(f.cycle->recorder());
    RunRecorder *recorder = f.cycle->recorder();
    QVERIFY2(PrivateMounts::fill(f.dir.path(), &why), qPrintable(why));

    QStringList made;
    for (int i = 0; i < 40 && recorder->held().isEmpty(); ++i) {
        setNow(QTime(9, 0, i));
        run(f, Slide::Red, anna, 1000 + i);
        made << QStringLiteral("%1 piros %2 2026-12-12 09:00:%3.000").arg(anna).arg(RaceTime::toText(RaceTime::fromHundredths(1000 + i)))
                    .arg(i, 2, 10, QLatin1Char('0'));
    }
    QCOMPARE(recorder->held().size(), 1);
    QCOMPARE(recorder->held().first().reason, Texts::DiskFull);
    QCOMPARE(recorder->journalError(), Texts::DiskFull);
    QVERIFY(!recorder->held().first().journaled);
    const QString journal = f.databaseFile + TimingTexts::JournalSuffix;
    QCOMPARE(notice.lines().constLast(), TimingTexts::HeldNoticeJournalFailed.arg(journal, Texts::DiskFull));
    // One more while full: held behind it.
    setNow(QTime(9, 1, 0));
    run(f, Slide::Red, anna, 2222);
    made << QStringLiteral("%1 piros 22:220 2026-12-12 09:01:00.000").arg(anna);
    QCOMPARE(recorder->held().size(), 2);

    QVERIFY(PrivateMounts::unfill(f.dir.path()));
    QTRY_VERIFY(recorder->held().isEmpty());
    QCOMPARE(storedRuns(f), made);
    QVERIFY(notice.isHidden());
}

// The database file is write-protected when the station opens it: the run is held and journaled;
// once the protection is gone the station continues on a writable connection and stores it.
void TestRunRecorder::heldOnAReadOnlyDatabase()
{
    StationFixture f;
    QVERIFY(f.setUp());
    const int anna = f.addParticipant(7, QStringLiteral("Kiss Anna"));
    PRIVATE_MOUNTS_OR_SKIP();
    QString why;
    f.data->Connection->close();
    QVERIFY2(PrivateMounts::readOnly(f.databaseFile, &why), qPrintable(why));
    bool mounted = true;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            PrivateMounts::unmount(f.databaseFile);
    });
    QString error;
    QVERIFY2(f.data->Connection->open(&error), qPrintable(error));
    QVERIFY(f.data->Connection->isReadOnly());

    run(f, Slide::Red, anna, 1234);
    RunRecorder *recorder = f.cycle->recorder();
    QCOMPARE(recorder->held().size(), 1);
    QCOMPARE(recorder->held().first().reason, TimingTexts::ReasonReadOnly);
    QVERIFY(recorder->held().first().journaled);
    QVERIFY(readAll(f.databaseFile + TimingTexts::JournalSuffix).contains("\tKiss Anna\t12:340\n"));

    QVERIFY(PrivateMounts::unmount(f.databaseFile));
    mounted = false;
    QTRY_VERIFY(recorder->held().isEmpty());
    QVERIFY(!f.data->Connection->isReadOnly());
    QCOMPARE(storedRuns(f), QStringList{QStringLiteral("%1 piros 12:340 2026-12-12 14:03:07.045").arg(anna)});
}

// A station process holds two runs (another connection has the lock) and is killed. The next start
// finds them in the journal and stores them with their own moments; a journal found again (it could
// not be removed, say) stores nothing twice.
void TestRunRecorder::journalOfAKilledProcessIsStoredOnce()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString database = folder.filePath(QStringLiteral("Lejtra.mdb"));
    int anna = 0;
    {
        StationFixture first;
        first.databaseFile = database;
        QVERIFY(first.setUp());
        anna = first.addParticipant(7, QStringLiteral("Kiss Anna"));
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-and-wait"), database, QString::number(anna)});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains("held 2") || child.state() != QProcess::Running, 30000);
    QCOMPARE(child.state(), QProcess::Running);
    child.kill(); // SIGKILL: no chance to store or to clean up
    QVERIFY(child.waitForFinished());
    const QString journal = database + TimingTexts::JournalSuffix;
    const QByteArray left = readAll(journal);
    QCOMPARE(left.count('\n'), 3); // the header and two runs

    const QStringList expected{QStringLiteral("%1 piros 12:340 2026-12-12 11:00:01.000").arg(anna),
                               QStringLiteral("%1 sárga 13:450 2026-12-12 11:00:02.000").arg(anna)};
    for (int start = 0; start < 2; ++start) {
        StationFixture next;
        next.databaseFile = database;
        QVERIFY(next.setUp());
        QSignalSpy stored(next.cycle.get(), &LaneCycle::runStored);
        next.cycle->recorder()->recover();
        QTRY_VERIFY(next.cycle->recorder()->held().isEmpty());
        QCOMPARE(stored.size(), start == 0 ? 2 : 0);
        QCOMPARE(storedRuns(next), expected);
        QVERIFY(!QFile::exists(journal));
        // The next start finds the same journal again.
        QFile again(journal);
        QVERIFY(again.open(QIODevice::WriteOnly) && again.write(left) == left.size());
    }
}

// Closing with held runs: the operator is asked and may stay; when closing goes on, or nobody may
// be asked (a signal), the error log names what is left for the next start.
void TestRunRecorder::closeAsksAboutHeldRuns()
{
    StationFixture f;
    QVERIFY(f.setUp());
    const int anna = f.addParticipant(7, QStringLiteral("Kiss Anna"));
    Engine other;
    other.setConnectionString(Texts::connectionString(f.databaseFile));
    QString error;
    QVERIFY2(other.open(&error) && other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error));
    run(f, Slide::Red, anna, 1234);
    RunRecorder *recorder = f.cycle->recorder();
    QCOMPARE(recorder->held().size(), 1);

    m_dialogs->answerQuestion(false);
    QVERIFY(!recorder->mayClose(true));
    QCOMPARE(m_dialogs->calls().size(), 1);
    const QString question = m_dialogs->calls().first().text;
    QVERIFY2(question.contains(QStringLiteral("Piros lejtő, 7 Kiss Anna, 12:340, 14:03:07")), qPrintable(question));
    QVERIFY2(question.contains(TimingTexts::HeldCloseJournaled.arg(f.databaseFile + TimingTexts::JournalSuffix)), qPrintable(question));
    QCOMPARE(recorder->held().size(), 1);

    m_dialogs->answerQuestion(true);
    QVERIFY(recorder->mayClose(true));
    QVERIFY(recorder->mayClose(false)); // nobody asked: closing goes on
    QCOMPARE(m_dialogs->calls().size(), 2);
    QFile log(ErrorLog::fileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    QCOMPARE(lines.count(QStringLiteral("Kilépés 1 tárolatlan futammal.")), 2);
    QVERIFY(other.execute(QStringLiteral("COMMIT"), &error));
}

// The child of journalOfAKilledProcessIsStoredOnce: takes two runs that another connection keeps
// out of the database, says so, and waits to be killed.
static int holdAndWait(const QString &database, int participant)
{
    StationFixture f;
    f.databaseFile = database;
    if (!f.setUp())
        return 1;
    Engine other;
    other.setConnectionString(Texts::connectionString(database));
    QString error;
    if (!other.open(&error) || !other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error))
        return 2;
    Clock::setSourceForTests([] { return QDateTime(QDate(2026, 12, 12), QTime(11, 0, 1)); });
    f.armReady(LaneCycle::Slide::Red, participant);
    f.setTime(LaneCycle::Slide::Red, 1234);
    f.tick();
    Clock::setSourceForTests([] { return QDateTime(QDate(2026, 12, 12), QTime(11, 0, 2)); });
    f.armReady(LaneCycle::Slide::Yellow, participant);
    f.setTime(LaneCycle::Slide::Yellow, 1345);
    f.tick();
    const auto &held = f.cycle->recorder()->held();
    if (held.size() != 2 || !held.at(0).journaled || !held.at(1).journaled)
        return 3;
    fputs("held 2\n", stdout);
    fflush(stdout);
    return QCoreApplication::exec(); // never returns: the parent kills us
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--hold-and-wait") == 0)
        return holdAndWait(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    TestRunRecorder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runrecorder.moc"
