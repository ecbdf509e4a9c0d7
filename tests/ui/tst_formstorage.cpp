/*
 * Tests FormStorage, which keeps a form's placement and its registered values (integers through
 * getter and setter or through a Qt property, fonts as FontValue, and colours) in one INI section,
 * and tests FontValue's size, spelling and QFont conversions. The Scoreboard fixture registers one
 * value of each kind. Stored values are applied when formShown() is called after the window is
 * exposed. formClosing() saves. formDestroying() saves only if formShown() was called since the
 * last save, and nothing is written for a form that was never shown. snapshot() renders every
 * registered value through a second store into a separate file, so two states can be compared key
 * by key. init() deletes the station file before each test, so each test starts from an absent or
 * freshly written file.
 */
#include "AppPaths.h"
#include "FormStorage.h"
#include "IniFile.h"
#include "Texts.h"
#include "UiTexts.h"
#include "TColor.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The scoreboard in small: one size kept in a member, one through a Qt property, one font and one
// colour, registered in this order.
struct Scoreboard
{
    QWidget form;
    QWidget *rajtszam = nullptr;
    // Constructor defaults; changeEverything() sets every one of them to something else.
    int pirosHibaHeight = 75;
    FontValue pirosIdoFont;
    // Saved as 65535, as the expected file text in savedKeysAreSpelledExactly shows.
    qint32 sargaIdoColor = TColor::clYellow;
    FormStorage storage;

    // The store exists before registerOn() runs, and nothing is read from the file until show()
    // calls formShown().
    explicit Scoreboard(IniFile *file)
        : storage(&form, file, QStringLiteral("TTVForm"))
    {
        rajtszam = new QWidget(&form);
        rajtszam->setMinimumWidth(265);
        pirosIdoFont.color = TColor::clRed;
        // At 96 pixels per inch this height is a size of 112 points (see the rows of
        // fontSizeFollowsHeight).
        pirosIdoFont.height = -149;
        pirosIdoFont.style = FontValue::Style::Bold | FontValue::Style::Italic;
        form.setGeometry(100, 120, 640, 480);
        registerOn(storage);
    }

    // Registration order sets the order of the saved keys. snapshot() relies on it too, since it
    // registers the same four values on its own store and compares entries by index.
    void registerOn(FormStorage &s)
    {
        s.addInt(QStringLiteral("PirosHibaPanel_Height"), [this] { return pirosHibaHeight; },
                 [this](int v) { pirosHibaHeight = v; });
        // Read and written through the widget's minimumWidth Qt property instead of through a
        // getter and setter.
        s.addInt(QStringLiteral("PirosRajtszam_Width"), rajtszam, "minimumWidth");
        s.addFont(QStringLiteral("PirosIdo_Font"), [this] { return pirosIdoFont; },
                  [this](const FontValue &f) { pirosIdoFont = f; });
        s.addColor(QStringLiteral("SargaIdo_Color"), [this] { return sargaIdoColor; },
                   [this](qint32 c) { sargaIdoColor = c; });
    }

    void show()
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Called only after exposure. This is when stored placement and values are applied, as
        // placement() shows by reading them right after show().
        storage.formShown();
    }

    // What the operator changes before closing.
    void changeEverything()
    {
        // Each assignment differs from the constructor's value, so a restored value can be told
        // from an untouched one.
        pirosHibaHeight = 90;
        rajtszam->setMinimumWidth(300);
        pirosIdoFont.name = QStringLiteral("Arial");
        pirosIdoFont.height = -20;
        pirosIdoFont.color = TColor::clLime;
        pirosIdoFont.charset = 238;
        pirosIdoFont.style = FontValue::Style::Underline;
        pirosIdoFont.pitch = FontValue::Pitch::Fixed;
        pirosIdoFont.quality = FontValue::Quality::ClearType;
        sargaIdoColor = TColor::clAqua;
        form.setGeometry(200, 150, 500, 400);
    }
};

QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    // An unreadable file yields an empty array, which no test's expected content equals.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // Succeeds only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestFormStorage : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves every test function; init() removes only the default station
    // file.
    QTemporaryDir m_dir;
    QString path(const QString &name = QStringLiteral("station.ini")) const { return m_dir.filePath(name); }

    // Every stored value of a fixture, as its store would write it.
    IniFile::Values snapshot(Scoreboard &board)
    {
        // A separate file, removed first, so keys left over from an earlier snapshot cannot show
        // up in this one.
        const QString fileName = path(QStringLiteral("snapshot.ini"));
        QFile::remove(fileName);
        FormStorage s(&board.form, fileName, QStringLiteral("X"));
        board.registerOn(s);
        // An empty list on a failed save makes any comparison with a real snapshot fail.
        if (!s.save(false))
            return {};
        // A fresh IniFile reads back the section exactly as the store wrote it.
        return IniFile(fileName).readSectionValues(QStringLiteral("X"));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(path());
    }

    // The rows fit size = round(-height × 72 / ppi): -13 at 96 is 9.75, so 10; -20 at 120 is 12.
    // The reverse fits too: 10 points at 96 is 13.33 pixels, height -13.
    void fontSizeFollowsHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<int>("size");

        QTest::newRow("window font") << -11 << 96 << 8;
        QTest::newRow("start number") << -149 << 96 << 112;
        QTest::newRow("time label") << -16 << 96 << 12;
        QTest::newRow("rounds up") << -13 << 96 << 10;
        QTest::newRow("large screen") << -20 << 120 << 12;
    }

    void fontSizeFollowsHeight()
    {
        QFETCH(int, height);
        QFETCH(int, ppi);
        QFETCH(int, size);

        FontValue f;
        f.height = height;
        QCOMPARE(f.size(ppi), size);
        // setSize must give back the original height, so each row is a round trip in both
        // directions.
        f.setSize(size, ppi);
        QCOMPARE(f.height, height);
    }

    void fontSpellings_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("text");

        QTest::newRow("none") << 0 << "[]";
        QTest::newRow("bold italic") << int(FontValue::Style::Bold | FontValue::Style::Italic) << "[fsBold,fsItalic]";
        // 15 sets all four style bits, spelled in the fixed order bold, italic, underline, strike
        // out.
        QTest::newRow("all") << 15 << "[fsBold,fsItalic,fsUnderline,fsStrikeOut]";
        QTest::newRow("strike out") << int(FontValue::Style::StrikeOut) << "[fsStrikeOut]";
    }

    void fontSpellings()
    {
        QFETCH(int, style);
        QFETCH(QString, text);

        QCOMPARE(FontValue::styleText(FontValue::Styles(style)), text);
        FontValue::Styles parsed;
        // Spaces around the bracketed list are accepted when parsing.
        QVERIFY(FontValue::parseStyle(QStringLiteral(" ") + text + QStringLiteral(" "), &parsed));
        QCOMPARE(int(parsed), style);
    }

    void fontSpellingsRefused_data()
    {
        QTest::addColumn<QString>("text");
        // The refused spellings: no brackets, an unknown member, an empty member, and an empty
        // string.
        QTest::newRow("no brackets") << "fsBold";
        QTest::newRow("unknown member") << "[fsBold,fsHuge]";
        QTest::newRow("empty member") << "[fsBold,]";
        QTest::newRow("empty") << "";
    }

    void fontSpellingsRefused()
    {
        QFETCH(QString, text);
        // A refused text leaves the output argument holding its earlier value, for styles and for
        // pitches alike.
        FontValue::Styles style = FontValue::Style::Bold;
        QVERIFY(!FontValue::parseStyle(text, &style));
        QCOMPARE(style, FontValue::Styles(FontValue::Style::Bold));
        FontValue::Pitch pitch = FontValue::Pitch::Fixed;
        QVERIFY(!FontValue::parsePitch(text, &pitch));
        QCOMPARE(pitch, FontValue::Pitch::Fixed);
    }

    void fontToQFontAndBack()
    {
        FontValue f;
        f.height = -149;
        f.color = TColor::clRed;
        f.charset = 238;
        f.style = FontValue::Style::Bold | FontValue::Style::Italic;
        // The name was never set, so the family comes out as Tahoma; a negative height becomes a
        // pixel size of its absolute value.
        const QFont font = f.toQFont();
        QCOMPARE(font.family(), QStringLiteral("Tahoma"));
        QCOMPARE(font.pixelSize(), 149);
        QVERIFY(font.bold() && font.italic() && !font.underline());
        QCOMPARE(f.toQColor(), QColor(255, 0, 0));

        // What a QFont cannot hold (the charset) comes from the value it replaces.
        QCOMPARE(FontValue::fromQFont(font, TColor::clRed, 96, f), f);

        QFont dialogFont(QStringLiteral("Arial"));
        dialogFont.setPointSize(12);
        dialogFont.setUnderline(true);
        const FontValue chosen = FontValue::fromQFont(dialogFont, TColor::clLime, 96, f);
        QCOMPARE(chosen.name, QStringLiteral("Arial"));
        // 12 points at 96 pixels per inch is 16 pixels, stored as the negative height -16.
        QCOMPARE(chosen.height, -16);
        QCOMPARE(chosen.style, FontValue::Styles(FontValue::Style::Underline));
        QCOMPARE(chosen.color, TColor::clLime);
        QCOMPARE(chosen.charset, 238);
    }

    void savedKeysAreSpelledExactly()
    {
        IniFile file(path());
        Scoreboard board(&file);
        board.show();
        // formClosing() saves and returns false on failure, with the reason in errorString().
        QVERIFY2(board.storage.formClosing(), qPrintable(board.storage.errorString()));
        // A successful save clears the shown-since-save state, so a later formDestroying() writes
        // nothing unless formShown() is called again.
        QVERIFY(!board.storage.shownSinceSave());

        const QRect r = board.form.frameGeometry();
        const int ppi = FormStorage::screenPixelsPerInch();
        // The expected text lists 19 keys in this order. NormPos is left, top, right and bottom of
        // the frame geometry, with right = left + width, and the font size depends on the screen's
        // pixels per inch.
        const QString expected = QStringLiteral("[TTVForm]\n"
                                                "FormVersion=0\n"
                                                "Flags=0\n"
                                                "ShowCmd=1\n"
                                                "PixelsPerInch=%1\n"
                                                "MinMaxPos=-1,-1,-1,-1\n"
                                                "NormPos=%2,%3,%4,%5\n"
                                                "Visible=0\n"
                                                "PirosHibaPanel_Height=75\n"
                                                "PirosRajtszam_Width=265\n"
                                                "PirosIdo_FontCharset=1\n"
                                                "PirosIdo_FontColor=255\n"
                                                "PirosIdo_FontHeight=-149\n"
                                                "PirosIdo_FontName=Tahoma\n"
                                                "PirosIdo_FontOrientation=0\n"
                                                "PirosIdo_FontPitch=fpDefault\n"
                                                "PirosIdo_FontSize=%6\n"
                                                "PirosIdo_FontStyle=[fsBold,fsItalic]\n"
                                                "PirosIdo_FontQuality=fqDefault\n"
                                                "SargaIdo_Color=65535\n")
                                     .arg(ppi)
                                     .arg(r.left())
                                     .arg(r.top())
                                     .arg(r.left() + r.width())
                                     .arg(r.top() + r.height())
                                     .arg(FontValue{board.pirosIdoFont}.size(ppi));
        QCOMPARE(QString::fromUtf8(readBytes(path())), expected);
        QCOMPARE(board.pirosIdoFont.size(96), 112);

        // Saving again while destroying rewrites the same keys in place.
        board.storage.formShown();
        // formShown() since the last save makes formDestroying() save again.
        QVERIFY(board.storage.formDestroying());
        QCOMPARE(file.readString(QStringLiteral("TTVForm"), QStringLiteral("Visible")), QStringLiteral("1"));
        // Still 19 keys after the second save, so existing keys were rewritten, not added a second
        // time.
        QCOMPARE(file.readSection(QStringLiteral("TTVForm")).size(), 19);
    }

    void restoredAfterRestart()
    {
        IniFile file(path());
        IniFile::Values changed;
        {
            // The scoreboard lives in its own block, so it and its store are gone before the
            // second one reads the file.
            Scoreboard board(&file);
            board.show();
            board.changeEverything();
            // Taken before closing, so it holds the changed values the close is about to save.
            changed = snapshot(board);
            QVERIFY(board.storage.formClosing());
        }

        IniFile fileAfterRestart(path());
        // A second IniFile on the same path, as after a restart; show() applies the stored values.
        Scoreboard board(&fileAfterRestart);
        board.show();
        // Restoring again must succeed on a file that holds only good values.
        QVERIFY2(board.storage.restore(), qPrintable(board.storage.errorString()));
        QCOMPARE(board.pirosHibaHeight, 90);
        QCOMPARE(board.rajtszam->minimumWidth(), 300);
        QCOMPARE(board.pirosIdoFont.name, QStringLiteral("Arial"));
        QCOMPARE(board.pirosIdoFont.height, -20);
        QCOMPARE(board.pirosIdoFont.color, TColor::clLime);
        QCOMPARE(board.pirosIdoFont.charset, 238);
        QCOMPARE(board.pirosIdoFont.pitch, FontValue::Pitch::Fixed);
        QCOMPARE(board.pirosIdoFont.quality, FontValue::Quality::ClearType);
        QCOMPARE(board.sargaIdoColor, TColor::clAqua);
        // The client geometry comes back as it was set, from the saved frame position.
        QCOMPARE(board.form.geometry(), QRect(200, 150, 500, 400));
        QCOMPARE(snapshot(board), changed);
    }

    void placement_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("moved");

        const int ppi = FormStorage::screenPixelsPerInch();
        // NormPos 10,20,310,220 gives the frame QRect(10, 20, 300, 200). The form is moved only
        // when PixelsPerInch is missing or equals the current screen's value and left is less than
        // right.
        QTest::newRow("same pixels per inch") << QStringLiteral("PixelsPerInch=%1\nNormPos=10,20,310,220\n").arg(ppi) << true;
        QTest::newRow("no pixels per inch") << QStringLiteral("NormPos=10,20,310,220\n") << true;
        QTest::newRow("other pixels per inch") << QStringLiteral("PixelsPerInch=%1\nNormPos=10,20,310,220\n").arg(ppi + 24) << false;
        QTest::newRow("left not less than right") << QStringLiteral("NormPos=310,20,310,220\n") << false;
        QTest::newRow("only MinMaxPos") << QStringLiteral("MinMaxPos=-1,-1,-1,-1\n") << false;
        QTest::newRow("no placement") << QString() << false;
    }

    void placement()
    {
        QFETCH(QString, keys);
        QFETCH(bool, moved);

        // FormVersion=0 and a stored height frame the placement keys under test.
        QVERIFY(writeBytes(path(), ("[TTVForm]\nFormVersion=0\n" + keys + "PirosHibaPanel_Height=33\n").toUtf8()));
        IniFile file(path());
        Scoreboard board(&file);
        const QRect before = board.form.geometry();
        board.show();
        // The frame geometry matches the stored rectangle exactly when the row expects a move.
        QCOMPARE(board.form.frameGeometry() == QRect(10, 20, 300, 200), moved);
        if (!moved)
            QCOMPARE(board.form.geometry(), before);
        // Sizes, fonts and colours come back whatever happens to the placement.
        QCOMPARE(board.pirosHibaHeight, 33);
    }

    void newerFormVersionIsIgnored()
    {
        // With FormVersion=-1 none of the section is applied, so the height keeps its default of
        // 75 although the file holds 33.
        QVERIFY(writeBytes(path(), "[TTVForm]\nFormVersion=-1\nPirosHibaPanel_Height=33\n"));
        IniFile file(path());
        Scoreboard board(&file);
        board.show();
        QCOMPARE(board.pirosHibaHeight, 75);
    }

    void badValueIsSkipped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("bad");
        // The stored values that stay as the window had them; every other one is restored.
        QTest::addColumn<QStringList>("kept");

        // Each row spoils one stored key; kept names the keys whose values must stay at the
        // fixture's defaults after restoring.
        QTest::newRow("size") << "PirosHibaPanel_Height" << "magas" << QStringList{"PirosHibaPanel_Height"};
        QTest::newRow("qt property") << "PirosRajtszam_Width" << "12px" << QStringList{"PirosRajtszam_Width"};
        QTest::newRow("colour") << "SargaIdo_Color" << "sárga" << QStringList{"SargaIdo_Color"};
        QTest::newRow("font style") << "PirosIdo_FontStyle" << "[fsBold,fsHuge]" << QStringList{"PirosIdo_FontStyle"};
        QTest::newRow("font pitch") << "PirosIdo_FontPitch" << "fpWide" << QStringList{"PirosIdo_FontPitch"};
        QTest::newRow("font quality") << "PirosIdo_FontQuality" << "jó" << QStringList{"PirosIdo_FontQuality"};
        QTest::newRow("font colour") << "PirosIdo_FontColor" << "0xZZ" << QStringList{"PirosIdo_FontColor"};
        QTest::newRow("font charset") << "PirosIdo_FontCharset" << "EASTEUROPE" << QStringList{"PirosIdo_FontCharset"};
        QTest::newRow("font name") << "PirosIdo_FontName" << "" << QStringList{"PirosIdo_FontName"};
        // The height is still right: it follows from the stored size in points.
        QTest::newRow("font height") << "PirosIdo_FontHeight" << "-" << QStringList();
        QTest::newRow("normal position") << "NormPos" << "1,2,3" << QStringList{"NormPos"};
        // Without a readable pixels-per-inch the position cannot be trusted.
        QTest::newRow("pixels per inch") << "PixelsPerInch" << "sok" << QStringList{"NormPos"};
    }

    void badValueIsSkipped()
    {
        QFETCH(QString, key);
        QFETCH(QString, bad);
        QFETCH(QStringList, kept);

        // One shown and closed scoreboard writes the changed values. One key is then overwritten
        // with unreadable text before a second scoreboard loads the file.
        IniFile file(path());
        IniFile::Values defaults, changed;
        {
            Scoreboard board(&file);
            board.show();
            defaults = snapshot(board);
            board.changeEverything();
            changed = snapshot(board);
            QVERIFY(board.storage.formClosing());
        }
        QVERIFY(file.writeString(QStringLiteral("TTVForm"), key, bad));

        Scoreboard board(&file);
        board.show();
        // restore() returns false when any value is unreadable. The error names the section and
        // the bad key with its text, but the other values are still applied.
        QVERIFY(!board.storage.restore());
        QVERIFY2(board.storage.errorString().contains(key + QLatin1Char('=') + bad), qPrintable(board.storage.errorString()));
        QVERIFY(board.storage.errorString().contains(QStringLiteral("[TTVForm]")));

        // Starts from the changed snapshot and puts the default back only for kept keys. This
        // relies on both snapshots listing keys in the same order.
        IniFile::Values expected = changed;
        for (int i = 0; i < expected.size(); ++i) {
            if (kept.contains(expected[i].first))
                expected[i].second = defaults.at(i).second;
        }
        QCOMPARE(snapshot(board), expected);
    }

    void neverShownWritesNothing()
    {
        const QByteArray original("[TTVForm]\nPirosHibaPanel_Height=33\n");
        QVERIFY(writeBytes(path(), original));
        {
            IniFile file(path());
            Scoreboard board(&file);
            // The form is never shown and formShown() never called, so closing and destroying both
            // succeed without writing.
            board.pirosHibaHeight = 50;
            QVERIFY(board.storage.formClosing());
            QVERIFY(board.storage.formDestroying());
        }
        // The file must be byte for byte the same, though a registered value changed.
        QCOMPARE(readBytes(path()), original);
    }

    void destroyingSavesOnlyWhenShownSinceLastSave()
    {
        IniFile file(path());
        Scoreboard board(&file);
        board.show();
        QVERIFY(board.storage.shownSinceSave());
        // formClosing() stores Visible=0 even though the form is still visible at that moment.
        QVERIFY(board.storage.formClosing());
        board.form.hide();
        board.pirosHibaHeight = 50;
        // No formShown() since that save, so formDestroying() writes nothing: the file keeps 75,
        // not 50.
        QVERIFY(board.storage.formDestroying());
        QCOMPARE(file.readInteger(QStringLiteral("TTVForm"), QStringLiteral("Visible"), -1), 0);
        QCOMPARE(file.readInteger(QStringLiteral("TTVForm"), QStringLiteral("PirosHibaPanel_Height"), -1), 75);

        board.form.show();
        board.storage.formShown();
        board.pirosHibaHeight = 50;
        // After a new formShown(), formDestroying() saves the current state: Visible=1 and the
        // height 50.
        QVERIFY(board.storage.formDestroying());
        QCOMPARE(file.readInteger(QStringLiteral("TTVForm"), QStringLiteral("Visible"), -1), 1);
        QCOMPARE(file.readInteger(QStringLiteral("TTVForm"), QStringLiteral("PirosHibaPanel_Height"), -1), 50);
    }

    void saveFailureIsReported()
    {
        // A plain file named notafolder stands where the settings folder should be, so the save
        // cannot create its path.
        QVERIFY(writeBytes(path(QStringLiteral("notafolder")), "x"));
        const QString fileName = path(QStringLiteral("notafolder/station.ini"));
        IniFile file(fileName);
        Scoreboard board(&file);
        board.show();
        QVERIFY(!board.storage.formClosing());
        // The error text is UiTexts::SettingsNotWritten filled with the file name and
        // Texts::DiskNotAFolder.
        QCOMPARE(board.storage.errorString(), UiTexts::SettingsNotWritten.arg(fileName, Texts::DiskNotAFolder));
        // Not saved, so destruction tries again.
        QVERIFY(board.storage.shownSinceSave());
    }

    void keepsOtherSections()
    {
        // Two other sections come before the form's section; the second holds a key with accented
        // letters.
        QVERIFY(writeBytes(path(), "[DATABASE]\nFILENAME=C:\\Lejtra.mdb\n\n[COLOR]\nHÁTTÉR=255\n"));
        IniFile file(path());
        Scoreboard board(&file);
        board.show();
        QVERIFY(board.storage.formClosing());
        QCOMPARE(file.readString(QStringLiteral("DATABASE"), QStringLiteral("FILENAME")), QStringLiteral("C:\\Lejtra.mdb"));
        QCOMPARE(file.readInteger(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), 0), 255);
        // The other sections stay as they were at the start of the file, and the form's section is
        // appended after a blank line.
        QVERIFY(readBytes(path()).startsWith("[DATABASE]\nFILENAME=C:\\Lejtra.mdb\n\n[COLOR]\nHÁTTÉR=255\n\n[TTVForm]\n"));
    }

    void defaultFileIsInTheConfigurationFolder()
    {
        // The user's configuration folder, pointed into the temporary folder for this test.
        const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        // XDG_CONFIG_HOME decides where QStandardPaths puts the configuration folder on Linux.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        AppPaths::overrideForTests(m_dir.path(), QStringLiteral("station"));
        const QString fileName = FormStorage::defaultFileName();
        // The default file name is the program name given to AppPaths with an upper-case .INI
        // extension, inside the writable application configuration folder.
        QVERIFY(fileName.endsWith(QStringLiteral("/station.INI")));
        QVERIFY(fileName.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
        QVERIFY(fileName.startsWith(m_dir.filePath(QStringLiteral("config/"))));

        // The folder may not exist yet; the first save creates it.
        QWidget form;
        FormStorage storage(&form, fileName, QStringLiteral("TMainForm"));
        int width = 245;
        // One registered integer is enough to check that the first save creates the missing folder
        // and writes the file.
        storage.addInt(QStringLiteral("CsuszokPanel_Width"), [&] { return width; }, [&](int v) { width = v; });
        form.show();
        storage.formShown();
        QVERIFY2(storage.formClosing(), qPrintable(storage.errorString()));
        QCOMPARE(IniFile(fileName).readInteger(QStringLiteral("TMainForm"), QStringLiteral("CsuszokPanel_Width"), 0), 245);
        // Puts the environment back as it was, unsetting the variable if it had no value before.
        if (oldConfigHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfigHome);
    }
};

QTEST_MAIN(TestFormStorage)
#include "tst_formstorage.moc"
