/*
 * Qt Test suite for IniFile, which reads and writes a settings file of bracketed sections holding
 * key=value lines. Each test builds a file's bytes by hand or through IniFile, then checks the
 * values read back, the exact bytes left on disk and the error text. Every slot works inside one
 * temporary folder, and init deletes station.ini before each row so nothing carries over. Two
 * IniFile objects on one path show that each write reaches the disk at once and each read sees the
 * current file. The full-disk test needs private mounts and swaps in a write reporter while it
 * runs.
 */
#include "IniFile.h"
#include "Texts.h"
#include "UiTexts.h"
#include "TColor.h"

#include "../store/PrivateMounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Made once for the test object and removed with it; every file a test touches is created
    // inside this folder.
    QTemporaryDir m_dir;
    // Defaults to the one settings file all slots share; other names are used only for the
    // not-a-folder case.
    QString path(const QString &name = QStringLiteral("station.ini")) const { return m_dir.filePath(name); }

    // Writes raw bytes with no encoding step, so tests can plant a BOM, CR line ends, code-page
    // bytes and NULs exactly. A failing QVERIFY here returns from this helper only, so the failure
    // is logged and the calling test goes on.
    void writeBytes(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Returns an empty array when the file cannot be opened, so a missing file and an empty file
    // compare the same.
    QByteArray readBytes(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

private Q_SLOTS:
    // Qt Test calls init before every test function and every data row, so each row starts with no
    // settings file; removing a file that is absent just returns false.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(path());
    }

    // Each row gives the exact line writeString must produce. Commas, brackets and a second '=' in
    // a value are kept as they are, while outer blanks are dropped, as the blanks trimmed row
    // shows.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("accented key") << "COLOR" << "HÁTTÉR" << "255" << QByteArray("HÁTTÉR=255");
        QTest::newRow("database path") << "DATABASE" << "FILENAME" << "C:\\Lejtra\\ADATOK\\Lejtra.mdb"
                                       << QByteArray("FILENAME=C:\\Lejtra\\ADATOK\\Lejtra.mdb");
        QTest::newRow("commas unquoted") << "TTVForm" << "NormPos" << "10,20,734,586" << QByteArray("NormPos=10,20,734,586");
        QTest::newRow("brackets") << "TTVForm" << "PirosIdo_FontStyle" << "[fsBold,fsItalic]"
                                  << QByteArray("PirosIdo_FontStyle=[fsBold,fsItalic]");
        QTest::newRow("equals in value") << "X" << "Szűrő" << "VersenyID=3" << QByteArray("Szűrő=VersenyID=3");
        QTest::newRow("blanks trimmed") << "TTVForm" << "PirosIdo_FontName" << "  Times New Roman  "
                                        << QByteArray("PirosIdo_FontName=Times New Roman");
        QTest::newRow("accented section") << "Beállítások" << "Ip" << "127.0.0.1" << QByteArray("Ip=127.0.0.1");
    }

    void roundTrip()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, line);

        IniFile writer(path());
        // Writing to a missing file creates it; on failure the error text is printed with the
        // check.
        QVERIFY2(writer.writeString(section, key, value), qPrintable(writer.errorString()));

        const QByteArray bytes = readBytes(path());
        QVERIFY(bytes.contains(('[' + section + ']').toUtf8()));
        // Matching line plus '\n' makes the match stop at the line end, so a value followed by
        // extra text would not pass.
        QVERIFY2(bytes.contains(QByteArray(line + '\n')), bytes.constData());

        IniFile reader(path());
        QCOMPARE(reader.readString(section, key), value.trimmed());
        // Lookups ignore case in both section and key, accented letters included, so all three
        // spellings must give the same value.
        QCOMPARE(reader.readString(section.toLower(), key.toLower()), value.trimmed());
        QCOMPARE(reader.readString(section.toUpper(), key.toUpper()), value.trimmed());
        QVERIFY(reader.valueExists(section, key));
        QVERIFY(reader.sectionExists(section));
    }

    // The default passed to readInteger is clNavy, so every row expecting navy is a case where the
    // value is absent, empty or cannot be parsed.
    void handEdited_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("expected");

        const int navy = TColor::clNavy;
        QTest::newRow("plain") << QByteArray("[COLOR]\nHÁTTÉR=255\n") << 255;
        QTest::newRow("odd spacing") << QByteArray("   [ COLOR ]   \n\t HÁTTÉR   =   255   \n") << 255;
        QTest::newRow("blank lines") << QByteArray("\n\n[DATABASE]\n\nFILENAME=x\n\n\n[COLOR]\n\n\nHÁTTÉR=255\n\n") << 255;
        QTest::newRow("lower case") << QByteArray("[color]\nháttér=255\n") << 255;
        QTest::newRow("no trailing newline") << QByteArray("[COLOR]\nHÁTTÉR=255") << 255;
        // A UTF-8 BOM before the first header must not hide that header.
        QTest::newRow("bom and crlf") << QByteArray("\xEF\xBB\xBF[COLOR]\r\nHÁTTÉR=255\r\n") << 255;
        QTest::newRow("old mac line ends") << QByteArray("[COLOR]\rHÁTTÉR=255\r") << 255;
        // The key is stored in a single-byte encoding, yet it still matches the UTF-8 key given to
        // readInteger.
        QTest::newRow("latin-1 file") << QByteArray("[COLOR]\nH\xC1TT\xC9R=255\n") << 255;
        // Lines that are neither a header nor a key=value pair are skipped and parsing goes on;
        // the ';' line shows that a commented-out key is not read.
        QTest::newRow("garbage lines") << QByteArray("garbage\n[COLOR\n=novalue\n[COLOR] ; comment\njunk line\n; HÁTTÉR=1\nHÁTTÉR=255\n")
                                       << 255;
        // With a duplicated key the first occurrence wins.
        QTest::newRow("first of two") << QByteArray("[COLOR]\nHÁTTÉR=255\nHÁTTÉR=65535\n") << 255;
        // Both rows expect the same constant: 0xFF000008 is 4278190088, and taking off 2^32 gives
        // -16777208, so hex with the top bit set wraps to the negative int.
        QTest::newRow("hex") << QByteArray("[COLOR]\nHÁTTÉR=0xFF000008\n") << TColor::clWindowText;
        QTest::newRow("negative") << QByteArray("[COLOR]\nHÁTTÉR=-16777208\n") << TColor::clWindowText;
        QTest::newRow("missing section") << QByteArray("[DATABASE]\nFILENAME=x\n") << navy;
        // A key is looked up only in its own section; the same key elsewhere is ignored.
        QTest::newRow("key in other section") << QByteArray("[DATABASE]\nHÁTTÉR=255\n[COLOR]\n") << navy;
        QTest::newRow("empty value") << QByteArray("[COLOR]\nHÁTTÉR=\n") << navy;
        QTest::newRow("not a number") << QByteArray("[COLOR]\nHÁTTÉR=piros\n") << navy;
        QTest::newRow("empty file") << QByteArray() << navy;
        // The length is given because the literal starts with a NUL and would otherwise end there;
        // the 11 bytes include two NULs.
        QTest::newRow("binary") << QByteArray("\x00\x01\xFF\xFE[\x80]=\x00\n\n", 11) << navy;
    }

    void handEdited()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, expected);

        writeBytes(path(), content);
        IniFile file(path());
        QCOMPARE(file.readInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), TColor::clNavy), expected);
        // Reading never changes the file.
        QCOMPARE(readBytes(path()), content);
    }

    // The default is -1, so every rejected text expects -1. Decimal 2147483648 is refused rather
    // than wrapped, while hex up to eight digits is taken as 32 bits; nine digits, a bare prefix,
    // a bad digit or trailing text are all refused.
    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");

        QTest::newRow("decimal") << "255" << 255;
        QTest::newRow("negative") << "-16777208" << -16777208;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("hex") << "0x0000FF" << 255;
        QTest::newRow("hex upper prefix") << "0XffFF" << 65535;
        QTest::newRow("hex high bit") << "0xFF00000F" << TColor::clBtnFace;
        QTest::newRow("blanks") << "  12  " << 12;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        QTest::newRow("too large") << "2147483648" << -1;
        QTest::newRow("hex too long") << "0x123456789" << -1;
        QTest::newRow("bare prefix") << "0x" << -1;
        QTest::newRow("hex bad digit") << "0x12G" << -1;
        QTest::newRow("trailing text") << "12a" << -1;
        QTest::newRow("fraction") << "1.5" << -1;
        QTest::newRow("inner blank") << "1 2" << -1;
        QTest::newRow("only sign") << "-" << -1;
        QTest::newRow("delphi hex") << "$FF" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);

        // Each text becomes the single key K in section S.
        writeBytes(path(), "[S]\nK=" + text.toUtf8() + '\n');
        QCOMPARE(IniFile(path()).readInteger(QStringLiteral("S"), QStringLiteral("K"), -1), expected);
    }

    // A changed key is rewritten in place with blanks around '=' dropped and its stored spelling
    // kept; a new key goes after the section's last non-blank line, ahead of its trailing blank
    // line; a new section goes at the end after one blank line; comments, stray text and unknown
    // sections stay.
    void writeKeepsEverythingElse()
    {
        const QByteArray original("; station settings\n"
                                  "stray text\n"
                                  "[DATABASE]\n"
                                  "FILENAME = C:\\old.mdb\n"
                                  "# note\n"
                                  "\n"
                                  "[Unknown]\n"
                                  "a=1\n"
                                  "\n"
                                  "[COLOR]\n"
                                  "HÁTTÉR=1\n");
        writeBytes(path(), original);

        IniFile file(path());
        QVERIFY(file.writeString(QStringLiteral("database"), QStringLiteral("filename"), QStringLiteral("D:\\new.mdb")));
        QVERIFY(file.writeString(QStringLiteral("DATABASE"), QStringLiteral("EXTRA"), QStringLiteral("x")));
        // The expected bytes show writeInteger stores the constant as a plain decimal number.
        QVERIFY(file.writeInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), TColor::clYellow));
        QVERIFY(file.writeInteger(QStringLiteral("Új"), QStringLiteral("Kulcs"), 5));

        QCOMPARE(readBytes(path()), QByteArray("; station settings\n"
                                               "stray text\n"
                                               "[DATABASE]\n"
                                               "FILENAME=D:\\new.mdb\n"
                                               "# note\n"
                                               "EXTRA=x\n"
                                               "\n"
                                               "[Unknown]\n"
                                               "a=1\n"
                                               "\n"
                                               "[COLOR]\n"
                                               "HÁTTÉR=65535\n"
                                               "\n"
                                               "[Új]\n"
                                               "Kulcs=5\n"));
    }

    void writeKeepsBomAndLineEnds()
    {
        // The last line has no line end and the file uses CRLF after a BOM.
        writeBytes(path(), "\xEF\xBB\xBF[COLOR]\r\nHÁTTÉR=1\r\n[Other]\r\nb=2");
        IniFile file(path());
        QVERIFY(file.writeInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 255));
        // The BOM and CRLF are kept, and the unterminated last line gets the file's CRLF when
        // rewritten.
        QCOMPARE(readBytes(path()), QByteArray("\xEF\xBB\xBF[COLOR]\r\nHÁTTÉR=255\r\n[Other]\r\nb=2\r\n"));
    }

    void sections()
    {
        // TTVForm appears twice under different case, and one block holds a comment line.
        writeBytes(path(), "[TTVForm]\nFormVersion=0\n; c\nNormPos=1,2,3,4\n\n[COLOR]\nHÁTTÉR=1\n[ttvform]\nLate=1\n");
        IniFile file(path());
        // Only the first block's keys come back, the comment is skipped, and the later ttvform
        // block's Late is not included.
        QCOMPARE(file.readSection(QStringLiteral("TTVFORM")), (QStringList{"FormVersion", "NormPos"}));
        QCOMPARE(file.readSection(QStringLiteral("nincs")), QStringList());
        QVERIFY(file.valueExists(QStringLiteral("TTVForm"), QStringLiteral("normpos")));
        QVERIFY(!file.valueExists(QStringLiteral("TTVForm"), QStringLiteral("HÁTTÉR")));

        QVERIFY(file.eraseSection(QStringLiteral("ttvFORM")));
        QVERIFY(!file.sectionExists(QStringLiteral("TTVForm")));
        // Erasing removes every block whose name matches regardless of case, with the lines under
        // each.
        QCOMPARE(readBytes(path()), QByteArray("[COLOR]\nHÁTTÉR=1\n"));
        // Erasing a section that is no longer there still returns true.
        QVERIFY(file.eraseSection(QStringLiteral("TTVForm")));

        // Deleting the last key leaves the section header in place, as the next check shows.
        QVERIFY(file.deleteKey(QStringLiteral("COLOR"), QStringLiteral("háttér")));
        QVERIFY(file.sectionExists(QStringLiteral("COLOR")));
        QVERIFY(!file.valueExists(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR")));
    }

    void writeValuesInOneRewrite()
    {
        IniFile file(path());
        // writeValues creates the file and writes all pairs in the given order in one rewrite.
        QVERIFY(file.writeValues(QStringLiteral("TTVForm"), {{"FormVersion", "0"}, {"NormPos", "1,2,3,4"}, {"Visible", "0"}}));
        QCOMPARE(readBytes(path()), QByteArray("[TTVForm]\nFormVersion=0\nNormPos=1,2,3,4\nVisible=0\n"));
        // readSectionValues keeps file order, so index 1 is the second pair written, and the
        // section name matches regardless of case.
        QCOMPARE(file.readSectionValues(QStringLiteral("ttvform")).value(1), std::make_pair(QString("NormPos"), QString("1,2,3,4")));
    }

    void everyWriteIsOnDiskAtOnce()
    {
        // The main window's settings object and the scoreboard's store share the file.
        IniFile mainWindow(path());
        IniFile scoreboard(path());
        QVERIFY(mainWindow.writeInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 255));
        QCOMPARE(scoreboard.readInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 0), 255);
        // If scoreboard rewrote from an older copy of the file, mainWindow's value would be lost;
        // the next read shows it is not.
        QVERIFY(scoreboard.writeString(QStringLiteral("TTVForm"), QStringLiteral("Visible"), QStringLiteral("1")));
        QCOMPARE(mainWindow.readInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 0), 255);
        QVERIFY(readBytes(path()).contains("HÁTTÉR=255\n"));

        // A hand edit between two calls is seen by the next read and kept by the next write.
        QByteArray bytes = readBytes(path());
        bytes.replace("HÁTTÉR=255", "HÁTTÉR=65535");
        writeBytes(path(), bytes);
        // The hand edit is seen without reopening, so no reader keeps the file cached between
        // calls.
        QCOMPARE(mainWindow.readInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 0), 65535);
        QVERIFY(scoreboard.writeString(QStringLiteral("TTVForm"), QStringLiteral("Visible"), QStringLiteral("0")));
        QCOMPARE(mainWindow.readInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 0), 65535);
    }

    void writeFailureIsReported()
    {
        // A folder that is really a file: the write fails even for root, unlike a read-only folder.
        writeBytes(m_dir.filePath(QStringLiteral("notafolder")), "x");
        const QString fileName = m_dir.filePath(QStringLiteral("notafolder/station.ini"));
        IniFile file(fileName);
        QVERIFY(!file.writeInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 255));
        // The message is SettingsNotWritten filled with the file name and the disk reason.
        QCOMPARE(file.errorString(), UiTexts::SettingsNotWritten.arg(fileName, Texts::DiskNotAFolder));
        // Reading the same place never fails.
        QCOMPARE(file.readInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 7), 7);
        QVERIFY(!file.sectionExists(QStringLiteral("COLOR")));
        // The blocking file keeps its one byte, so the failed write touched nothing.
        QCOMPARE(readBytes(m_dir.filePath(QStringLiteral("notafolder"))), QByteArray("x"));

        // A later write that succeeds clears the message.
        IniFile good(path());
        QVERIFY(good.writeInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 255));
        QVERIFY(good.errorString().isEmpty());
    }

    // A stray byte that is not UTF-8 changes how its own line reads, and nothing else: a folder
    // named with "ő" stays "ő", and a line written by a Windows program reads in its code page.
    void eachLineDecodedByItself_data()
    {
        // fromCodePage is the flag readString sets when the line had to be decoded from the code
        // page instead of UTF-8.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fromCodePage");

        const QByteArray utf8Path("[DATABASE]\nFILENAME=/adat/Lejtő versenyek/Lejtra.mdb\n");
        const QByteArray strayFont("[TTVForm]\nPirosIdo_FontName=Times New Rom\xE1n\n");
        QTest::newRow("UTF-8 path, stray byte in another section")
            << utf8Path + strayFont << "DATABASE" << "FILENAME" << "/adat/Lejtő versenyek/Lejtra.mdb" << false;
        QTest::newRow("the stray line itself, in the Windows code page")
            << utf8Path + strayFont << "TTVForm" << "PirosIdo_FontName" << "Times New Román" << true;
        QTest::newRow("stray byte in a comment line")
            << QByteArray("; k\xE9zzel \xEDrva\n") + utf8Path << "DATABASE" << "FILENAME"
            << "/adat/Lejtő versenyek/Lejtra.mdb" << false;
        QTest::newRow("path written on Windows (ő is F5, Ő is D5)")
            << QByteArray("[DATABASE]\r\nFILENAME=C:\\Versenyek\\Lejt\xF5 \xD5sz\\Lejtra.mdb\r\n") << "DATABASE"
            << "FILENAME" << "C:\\Versenyek\\Lejtő Ősz\\Lejtra.mdb" << true;
        QTest::newRow("HÁTTÉR written on Windows")
            << QByteArray("[COLOR]\r\nH\xC1TT\xC9R=65535\r\n") << "COLOR" << "HÁTTÉR" << "65535" << true;
        QTest::newRow("HÁTTÉR in UTF-8 beside a Windows line")
            << QByteArray("[COLOR]\nMegjegyz\xE9s=x\nHÁTTÉR=255\n") << "COLOR" << "HÁTTÉR" << "255" << false;
        QTest::newRow("accents of the code page that Latin-1 lacks")
            << QByteArray("[X]\nN\xE9v=\xF5\xFB\xD5\xDB\x8A\x9A\n") << "X" << "Név" << "őűŐŰŠš" << true;
    }

    void eachLineDecodedByItself()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, fromCodePage);

        writeBytes(path(), content);
        IniFile file(path());
        // decoded starts as the opposite of the expected answer, so the check fails unless
        // readString sets it.
        bool decoded = !fromCodePage;
        QCOMPARE(file.readString(section, key, QString(), &decoded), value);
        QCOMPARE(decoded, fromCodePage);
        QCOMPARE(readBytes(path()), content); // reading never writes
    }

    // What the station did not change goes back byte for byte, whatever its encoding; what it
    // changed is written as UTF-8. Writing a value the file already holds writes nothing.
    void writeKeepsUnchangedLinesByteForByte()
    {
        const QByteArray windows("[DATABASE]\r\nFILENAME=C:\\Lejt\xF5\\Lejtra.mdb\r\n"
                                 "[TTVForm]\r\nPirosIdo_FontName=Times New Rom\xE1n\r\nVisible=0\r\n");
        writeBytes(path(), windows);
        IniFile file(path());
        // The font value equals what the code-page line already decodes to, so that line keeps its
        // original bytes; only Visible changes.
        QVERIFY(file.writeValues(QStringLiteral("TTVForm"), {{"Visible", "1"}, {"PirosIdo_FontName", "Times New Román"}}));
        QCOMPARE(readBytes(path()), QByteArray("[DATABASE]\r\nFILENAME=C:\\Lejt\xF5\\Lejtra.mdb\r\n"
                                               "[TTVForm]\r\nPirosIdo_FontName=Times New Rom\xE1n\r\nVisible=1\r\n"));
        QVERIFY(file.writeInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 255));
        // The new section is written in UTF-8 and uses the CRLF line ends the file already has.
        QVERIFY(readBytes(path()).endsWith("\r\n[COLOR]\r\nHÁTTÉR=255\r\n"));
        // The untouched code-page path still reads back decoded after the rewrites.
        QCOMPARE(file.readString(QStringLiteral("DATABASE"), QStringLiteral("FILENAME")), QStringLiteral("C:\\Lejtő\\Lejtra.mdb"));
    }

    // A full disk: the write fails, the settings file keeps every byte it had, no temporary file is
    // left behind, and the failure is told once, in Hungarian, with its reason. With room again the
    // same write succeeds.
    void fullDiskKeepsTheOldFile_data()
    {
        // Each row names which writing method runs against the full disk.
        QTest::addColumn<QString>("write");
        QTest::newRow("scoreboard layout") << "values";
        QTest::newRow("background colour") << "integer";
        QTest::newRow("key deleted") << "delete";
        QTest::newRow("section erased") << "erase";
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, write);
        // Skips the test where private mounts cannot be made.
        PRIVATE_MOUNTS_OR_SKIP();
        const QString folder = m_dir.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(folder));
        QString why;
        // A 64 KiB tmpfs mounted over the folder gives a disk small enough to fill.
        QVERIFY2(PrivateMounts::tmpfs(folder, 64 * 1024, &why), qPrintable(why));
        const QString fileName = QDir(folder).filePath(QStringLiteral("station.ini"));
        const QByteArray original("[DATABASE]\nFILENAME=/adat/Lejtő/Lejtra.mdb\n[PLC]\nPORT=5020\n"
                                  "[TTVForm]\nPirosIdo_FontHeight=-90\nVisible=1\n");
        writeBytes(fileName, original);
        // fill uses up the remaining space, leaving the .fill file counted among the entries
        // below.
        QVERIFY2(PrivateMounts::fill(folder, &why), qPrintable(why));

        QStringList reported;
        // The reporter records each call as file|error; the previous reporter is kept to put back
        // afterwards.
        const IniFile::WriteReporter previous = IniFile::setWriteReporter(
            [&](const QString &file, const QString &error) { reported << file + QLatin1Char('|') + error; });
        IniFile file(fileName);
        const auto attempt = [&] {
            if (write == QLatin1String("values"))
                return file.writeValues(QStringLiteral("TTVForm"), {{"PirosIdo_FontHeight", "-120"}, {"Visible", "0"}});
            if (write == QLatin1String("integer"))
                return file.writeInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 255);
            if (write == QLatin1String("delete"))
                return file.deleteKey(QStringLiteral("PLC"), QStringLiteral("PORT"));
            return file.eraseSection(QStringLiteral("DATABASE"));
        };
        // All results are gathered before the reporter is restored and the folder unmounted, so a
        // failing check, which returns at once, cannot skip that cleanup.
        const bool written = attempt();
        const QString error = file.errorString();
        const QByteArray after = readBytes(fileName);
        // Hidden files are listed too, so a leftover temporary file with a leading dot would show
        // up.
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        const bool unfilled = PrivateMounts::unfill(folder);
        // The same write is tried again once space has been freed.
        const bool rewritten = attempt();
        IniFile::setWriteReporter(previous);
        PrivateMounts::unmount(folder);

        QVERIFY(!written);
        QCOMPARE(after, original);
        QCOMPARE(entries, (QStringList{".fill", "station.ini"}));
        const QString expected = UiTexts::SettingsNotWritten.arg(fileName, Texts::DiskFull);
        QCOMPARE(error, expected);
        // The reporter is called twice: once with the full message for the failure, then with an
        // empty error for the later success.
        QCOMPARE(reported, (QStringList{fileName + QLatin1Char('|') + expected, fileName + QLatin1Char('|')}));
        QVERIFY(unfilled);
        QVERIFY(rewritten);
        QVERIFY(file.errorString().isEmpty());
    }

    // Each row has a section, key or value that cannot be written as one well-formed line.
    void badNamesAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        QTest::newRow("equals in key") << "COLOR" << "A=B" << "1";
        QTest::newRow("empty key") << "COLOR" << "" << "1";
        QTest::newRow("blank-padded key") << "COLOR" << " HÁTTÉR" << "1";
        QTest::newRow("comment key") << "COLOR" << ";x" << "1";
        QTest::newRow("bracket in section") << "CO]LOR" << "HÁTTÉR" << "1";
        QTest::newRow("empty section") << "" << "HÁTTÉR" << "1";
        QTest::newRow("line break in value") << "COLOR" << "HÁTTÉR" << "1\n[DATABASE]";
    }

    void badNamesAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);

        const QByteArray original("[COLOR]\nHÁTTÉR=255\n");
        writeBytes(path(), original);
        IniFile file(path());
        // The write is refused before touching the disk, and the message names the file, as the
        // next checks show.
        QVERIFY(!file.writeString(section, key, value));
        QVERIFY(!file.errorString().isEmpty());
        QVERIFY2(file.errorString().contains(path()), qPrintable(file.errorString()));
        QCOMPARE(readBytes(path()), original);
    }
};

// QTEST_GUILESS_MAIN builds main with a QCoreApplication, so the suite runs without a display.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
