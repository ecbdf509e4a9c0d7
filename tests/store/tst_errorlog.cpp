/*
 * Checks ErrorLog against a fixed clock and a fresh temporary directory for each test. init points
 * AppPaths at a new QTemporaryDir, pins the clock at 2020.07.31. 14:05:09 and routes everything
 * the log would show into m_shown. Each test then calls LogError or the static write and reads
 * Errors.txt back raw through logBytes, so the layout, line ends, masking and appending are
 * compared byte for byte. cleanup clears the clock source and deletes the directory, so no test
 * sees another's log file.
 */
#include "AppPaths.h"
#include "Clock.h"
#include "ErrorLog.h"
#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The error log: line layout, carriage returns kept, appending, the masked password, an unwritable log.
class TestErrorLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lineLayout_data();
    void lineLayout();
    void appendsInOrder();
    void masksPassword_data();
    void masksPassword();
    void unwritableLogStillShows();
    void lineWithoutShowing();

private:
    // Returns the whole log file from the test directory, or an empty array when it cannot be
    // opened, for instance because nothing has been written yet.
    QByteArray logBytes() const;

    // Owned by the test: a new one is made in each init and deleted in cleanup.
    QTemporaryDir *m_dir = nullptr;
    // Every text the log handed to its shower, in call order.
    QStringList m_shown;
    // A single ErrorLog shared by all tests; init replaces its shower each time, so the lambda
    // always captures the live m_shown.
    ErrorLog m_log;
};

void TestErrorLog::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    AppPaths::overrideForTests(m_dir->path());
    // A fixed time makes the timestamp in every expected line known in advance.
    Clock::setSourceForTests([] { return QDateTime(QDate(2020, 7, 31), QTime(14, 5, 9)); });
    m_shown.clear();
    m_log.setShower([this](const QString &text) { m_shown << text; });
}

void TestErrorLog::cleanup()
{
    Clock::setSourceForTests({});
    // Deleting the QTemporaryDir removes it with its contents, so the next test starts without
    // Errors.txt.
    delete m_dir;
    m_dir = nullptr;
}

QByteArray TestErrorLog::logBytes() const
{
    QFile file(m_dir->filePath(QStringLiteral("Errors.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestErrorLog::lineLayout_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("line");
    // Line layout: blank, '>', blank, the date as yyyy.MM.dd. with a trailing dot, the time, ' <
    // ', the message, then CRLF.
    QTest::newRow("plain") << "Connection open error: boom"
                           << QByteArray(" > 2020.07.31. 14:05:09 < Connection open error: boom\r\n");
    // Lone carriage returns inside the message are written unchanged and are not turned into line
    // ends; only the final CRLF ends the line.
    QTest::newRow("carriage returns kept")
        << "Hiba!\rCREATE TABLE Csúszók (x)\r\rmessage"
        << QByteArray(" > 2020.07.31. 14:05:09 < Hiba!\rCREATE TABLE Csúszók (x)\r\rmessage\r\n");
    // A null message still produces a full line with nothing between '< ' and CRLF.
    QTest::newRow("empty message") << QString() << QByteArray(" > 2020.07.31. 14:05:09 < \r\n");
}

void TestErrorLog::lineLayout()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, line);
    // LogError returns true when the line reached the file.
    QVERIFY(m_log.LogError(message));
    QCOMPARE(logBytes(), line);
    // The shower receives the message alone, without the timestamp.
    QCOMPARE(m_shown, QStringList{message});
}

void TestErrorLog::appendsInOrder()
{
    // Seeds the file with an earlier line, proving that LogError appends rather than truncates.
    QFile earlier(m_dir->filePath(QStringLiteral("Errors.txt")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    QVERIFY(earlier.write("earlier line\r\n") > 0);
    earlier.close();

    QVERIFY(m_log.LogError(QStringLiteral("first")));
    // Changing the clock between calls shows that each line takes the time of its own call,
    // zero-padded: 03:04:05.
    Clock::setSourceForTests([] { return QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5)); });
    QVERIFY(m_log.LogError(QStringLiteral("second")));
    QCOMPARE(logBytes(), QByteArray("earlier line\r\n > 2020.07.31. 14:05:09 < first\r\n"
                                    " > 2021.01.02. 03:04:05 < second\r\n"));
    QCOMPARE(m_shown, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void TestErrorLog::masksPassword_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("masked");
    // A connection string built the same way the station builds it, so its password is the one
    // that must be masked.
    const QString cs = Texts::connectionString(QStringLiteral("/data/ADATOK/Lejtra.mdb"));
    // Everything after "Database Password=" up to the end of the text becomes ***.
    QTest::newRow("open error") << "Connection open error: bad\r\r" + cs
                                << "Connection open error: bad\r\rProvider=Microsoft.Jet.OLEDB.4.0;Data Source="
                                   "/data/ADATOK/Lejtra.mdb;Jet OLEDB:Database Password=***";
    // Masking stops at the next ';', so options after the password survive.
    QTest::newRow("another password")
        << "x Provider=P;Data Source=a;Jet OLEDB:Database Password=titok;Mode=Share"
        << "x Provider=P;Data Source=a;Jet OLEDB:Database Password=***;Mode=Share";
    // The station's password is masked even where it stands alone, without the key before it.
    QTest::newRow("bare password") << "key BorokTavaszDomb used" << "key *** used";
    QTest::newRow("nothing to mask") << "OpenTable error CsuszokT: x" << "OpenTable error CsuszokT: x";
}

// Each row checks both outputs: the shown text and the file line must carry the masked form.
void TestErrorLog::masksPassword()
{
    QFETCH(QString, message);
    QFETCH(QString, masked);
    QVERIFY(m_log.LogError(message));
    QCOMPARE(m_shown, QStringList{masked});
    const QString written = QString::fromUtf8(logBytes());
    // endsWith because the file line starts with the timestamp prefix.
    QVERIFY(written.endsWith(masked + QStringLiteral("\r\n")));
    QVERIFY(!written.contains(QStringLiteral("BorokTavaszDomb")));
    QVERIFY(!written.contains(QStringLiteral("titok")));
}

void TestErrorLog::unwritableLogStillShows()
{
    // A folder in the way of the file: it can be neither opened nor created, whoever runs the test.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Errors.txt")));
    // A write failure makes LogError return false, yet the message is still shown.
    QVERIFY(!m_log.LogError(QStringLiteral("Connection open error: x")));
    QCOMPARE(m_shown.size(), 1);
    // The shown text gains two carriage returns and a note in parentheses that ends with the log's
    // file name.
    QCOMPARE(m_shown.first(), QStringLiteral("Connection open error: x\r\r(A hibanapló nem írható: ")
                                  + ErrorLog::fileName() + QLatin1Char(')'));
}

// For failures the operator already sees elsewhere: the same masked line, nobody is shown anything.
void TestErrorLog::lineWithoutShowing()
{
    const QString cs = Texts::connectionString(QStringLiteral("/data/Lejtra.mdb"));
    // The static write produces the same timestamped, masked line as LogError but calls no shower.
    QVERIFY(ErrorLog::write(QStringLiteral("Nem sikerült írni a beállítófájlt\r") + cs));
    QCOMPARE(m_shown, QStringList());
    QCOMPARE(logBytes(), QStringLiteral(" > 2020.07.31. 14:05:09 < Nem sikerült írni a beállítófájlt\r"
                                        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/Lejtra.mdb;"
                                        "Jet OLEDB:Database Password=***\r\n").toUtf8());
    // Moves the written log aside so a folder can take its name.
    QVERIFY(QDir(m_dir->path()).rename(QStringLiteral("Errors.txt"), QStringLiteral("moved")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Errors.txt")));
    // Here a failure is reported only through the false return value, and nothing is shown.
    QVERIFY(!ErrorLog::write(QStringLiteral("x")));
    QCOMPARE(m_shown, QStringList());
}

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
