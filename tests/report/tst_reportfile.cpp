// Saving a list or certificates: the bytes land whole, and every failure (folder gone, a folder under
// the file's name, a file that cannot be opened, a disk that fills up) is one Hungarian message that
// leaves an earlier file as it was and no half-written file behind. The failures are made so that
// they hold for root too (CI runs as root): permissions are not used.

#include "ReportFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool store(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// While it lives, no file of this process may grow beyond `bytes`: the next write fails as on a
// full disk (EFBIG instead of ENOSPC), without the signal that would end the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isActive() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

class TestReportFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesTheBytesWhole();
    void failureIsOneMessage_data();
    void failureIsOneMessage();
    void fullDiskKeepsTheEarlierFile();
};

void TestReportFile::writesTheBytesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Őszi Kupa - lista.csv"));
    QVERIFY(store(path, QByteArray(5000, 'x')));
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + QStringLiteral("Név;Idő\r\nKiss Éva;12:340\r\n").toUtf8();
    QString message;
    QVERIFY(ReportFile::write(path, bytes, &message));
    QVERIFY(message.isEmpty());
    QCOMPARE(content(path), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Őszi Kupa - lista.csv")});
}

void TestReportFile::failureIsOneMessage_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder gone") << "nincs/meg/lista.pdf" << "A mappa nem létezik.";
    QTest::newRow("a folder with the name") << "mappa" << "Ezen a néven egy mappa van.";
    QTest::newRow("a file where the folder should be") << "fajl/lista.pdf" << "A mappa nem létezik.";
    QTest::newRow("cannot be opened") << QStringLiteral("lista-%1.pdf").arg(QString(300, QLatin1Char('x')))
                                      << "A fájl nem nyitható meg írásra: írásvédett, túl hosszú a neve, vagy egy másik "
                                         "program használja.";
}

void TestReportFile::failureIsOneMessage()
{
    QFETCH(QString, relative);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("mappa")));
    QVERIFY(store(dir.filePath(QStringLiteral("fajl")), "nem mappa"));
    const QString path = dir.filePath(relative);
    QString message;
    QVERIFY(!ReportFile::write(path, "%PDF-1.4", &message));
    QCOMPARE(message, QStringLiteral("Nem sikerült menteni a fájlt:\r%1\r\r%2").arg(QDir::toNativeSeparators(path), reason));
    QCOMPARE(content(dir.filePath(QStringLiteral("fajl"))), QByteArray("nem mappa"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("mappa"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestReportFile::fullDiskKeepsTheEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.pdf"));
    QVERIFY(store(path, "the earlier list"));
    QString message;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        QVERIFY(!ReportFile::write(path, QByteArray(256 * 1024, 'x'), &message));
    }
    QCOMPARE(message, QStringLiteral("Nem sikerült menteni a fájlt:\r%1\r\r"
                                     "A fájl írása nem fejeződött be (megtelt a lemez?). Ha volt korábbi fájl, az változatlan maradt.")
                          .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(content(path), QByteArray("the earlier list"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("lista.pdf")});
}

QTEST_MAIN(TestReportFile)
#include "tst_reportfile.moc"
