// The settings page's scoreboard appearance buttons: layout, what each button changes, cancelled
// dialogs, the window colour written at once, and styles surviving a restart.
#include "Appearance.h"

#include "AppPaths.h"
#include "DBControls.h"
#include "DataGrid.h"
#include "FormStorage.h"
#include "IniFile.h"
#include "ScriptedDialogs.h"
#include "TColor.h"
#include "TVFrm.h"
#include "UiTexts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// What a row's button edits. Font rows are answered with a scripted font dialog and every other
// kind with a colour dialog. Window is the one kind with no element, so its row names an empty
// element.
enum class Edit { Font, FontColor, Background, Window };

// Everything the buttons can change: per element its font and colour, and the window colour.
struct Look
{
    // One entry per element, in the order of board.elements(), so index i of fonts and colors
    // describes the same widget.
    QList<FontValue> fonts;
    // Background colour values of the elements, in the same order as fonts.
    QList<qint32> colors;
    // The scoreboard's own background, as color() returns it.
    qint32 window;

    // Reads the scoreboard's current state without changing it. Taken before and after a click,
    // the two snapshots are compared index by index.
    static Look of(const TTVForm &board)
    {
        Look look{{}, {}, board.color()};
        for (QWidget *e : board.elements()) {
            look.fonts << board.elementFont(e);
            look.colors << board.elementColor(e);
        }
        return look;
    }
    // Member-wise equality: fonts and colors must match in length and order, so a change to any
    // element, or to the window colour, makes two snapshots differ.
    bool operator==(const Look &) const = default;
};

// Reads a whole file. A missing or unreadable file yields an empty array instead of a failure, and
// the cancel test compares the result byte for byte.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Registers Edit with the meta-type system, which QTest::addColumn<Edit> and QFETCH(Edit, ...)
// need for a data column of this type.
Q_DECLARE_METATYPE(Edit)

class TestAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void groups_data();
    void groups();
    void buttons_data();
    void buttons();
    void eachButtonChangesItsElementOnly_data();
    void eachButtonChangesItsElementOnly();
    void cancelledDialogChangesNothing_data();
    void cancelledDialogChangesNothing();
    void confirmingTheOfferedColourKeepsTheSystemColour();
    void fontColourThenCharacterColour();
    void listFontLeavesTheTitles();
    void windowColourIsWrittenAtOnce();
    void windowColourWriteFailureIsShown();
    void stylesSurviveARestart();
    void picture();

private:
    // Shared by three data functions, so the layout, change and cancel tests each run once per
    // button over the same 25 rows.
    void buttons_rows();

    // Created anew by init() for each test: the temporary folder that holds that test's settings
    // file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Scripted answers for the dialogs the panel opens; it also records each call and any call no
    // answer covered.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<IniFile> m_settings;
    std::unique_ptr<TTVForm> m_board;
    // Created last because it takes the board and the settings file; cleanup() destroys it first.
    std::unique_ptr<AppearancePanel> m_panel;
};

void TestAppearance::initTestCase()
{
    // Where the family is missing, the two font files are registered. If a file is absent,
    // addApplicationFont returns -1 and nothing else happens here.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
}

void TestAppearance::init()
{
    // Each test gets a new folder and AppPaths points at it, so the settings file and any stored
    // section start from nothing.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppPaths::overrideForTests(m_dir->path());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_settings = std::make_unique<IniFile>(AppPaths::settingsFile());
    m_board = std::make_unique<TTVForm>();
    // The board and the panel share the same IniFile object, and both hold it by raw pointer.
    m_board->setSettingsFile(m_settings.get());
    m_panel = std::make_unique<AppearancePanel>(m_board.get(), m_settings.get());
}

void TestAppearance::cleanup()
{
    // Teardown runs in reverse order. The panel refers to the board and both refer to the settings
    // file, so each is destroyed before what it points to.
    m_panel.reset();
    m_board.reset();
    m_settings.reset();
    // Checked after the board is gone, so a dialog raised while destroying it is caught too. A
    // failure lists every unexpected call, one per line.
    QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(QLatin1Char('\n'))));
    m_dialogs.reset();
    m_dir.reset();
}

void TestAppearance::groups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");

    // Geometries are in the panel's coordinates. The font and character-colour groups sit side by
    // side at the top, 97 by 181, and the background group below them is taller, 209, for its
    // ninth button.
    QTest::newRow("fonts") << "GroupBox4" << "Karakterkészlet" << QRect(4, 4, 97, 181);
    QTest::newRow("character colours") << "GroupBox6" << "Karakterszín" << QRect(103, 4, 97, 181);
    QTest::newRow("backgrounds") << "GroupBox5" << "HáttérSzín" << QRect(5, 185, 97, 209);
}

void TestAppearance::groups()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);

    auto *group = m_panel->findChild<QGroupBox *>(name);
    QVERIFY(group);
    QCOMPARE(group->title(), caption);
    QCOMPARE(group->geometry(), geometry);
    // 8 font buttons, 8 character-colour buttons and 9 background buttons, one of them for the
    // window: 25 in all, the same count as the rows of buttons_rows().
    QCOMPARE(m_panel->findChildren<QToolButton *>().size(), 25);
}

// One row per button: name, group, caption, top, the element it edits and what it edits.
void TestAppearance::buttons_rows()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("element");
    QTest::addColumn<Edit>("edit");

    // Plain C strings keep the table compact. Captions carry Hungarian accents and are read as
    // UTF-8; the ASCII names are read as Latin-1.
    const struct
    {
        const char *button, *group, *caption;
        int top;
        const char *element;
        Edit edit;
    } rows[] = {
        {"SpeedButton3", "GroupBox4", "Piros rajtszám", 13, "PirosRajtszam", Edit::Font},
        {"SpeedButton4", "GroupBox4", "Piros idő", 33, "PirosIdo", Edit::Font},
        {"SpeedButton5", "GroupBox4", "Piros lista", 53, "PirosRangsor1", Edit::Font},
        {"SpeedButton6", "GroupBox4", "Piros hiba", 73, "PirosHibaPanel", Edit::Font},
        {"SpeedButton7", "GroupBox4", "Sárga rajtszám", 95, "SargaRajtszam", Edit::Font},
        {"SpeedButton8", "GroupBox4", "Sárga idő", 115, "SargaIdo", Edit::Font},
        {"SpeedButton10", "GroupBox4", "Sárga lista", 135, "SargaRangsor2", Edit::Font},
        {"SpeedButton9", "GroupBox4", "Sárga hiba", 155, "SargaHibaPanel", Edit::Font},
        {"SpeedButton1", "GroupBox6", "Piros rajtszám", 13, "PirosRajtszam", Edit::FontColor},
        {"SpeedButton20", "GroupBox6", "Piros idő", 33, "PirosIdo", Edit::FontColor},
        {"SpeedButton21", "GroupBox6", "Piros lista", 53, "PirosRangsor1", Edit::FontColor},
        {"SpeedButton22", "GroupBox6", "Piros hiba", 73, "PirosHibaPanel", Edit::FontColor},
        {"SpeedButton23", "GroupBox6", "Sárga rajtszám", 95, "SargaRajtszam", Edit::FontColor},
        {"SpeedButton24", "GroupBox6", "Sárga idő", 115, "SargaIdo", Edit::FontColor},
        {"SpeedButton26", "GroupBox6", "Sárga lista", 135, "SargaRangsor2", Edit::FontColor},
        {"SpeedButton25", "GroupBox6", "Sárga hiba", 155, "SargaHibaPanel", Edit::FontColor},
        {"SpeedButton11", "GroupBox5", "Piros rajtszám", 20, "PirosRajtszam", Edit::Background},
        {"SpeedButton12", "GroupBox5", "Piros idő", 40, "PirosIdo", Edit::Background},
        {"SpeedButton13", "GroupBox5", "Piros lista", 60, "PirosRangsor1", Edit::Background},
        {"SpeedButton14", "GroupBox5", "Piros hiba", 80, "PirosHibaPanel", Edit::Background},
        {"SpeedButton15", "GroupBox5", "Sárga rajtszám", 104, "SargaRajtszam", Edit::Background},
        {"SpeedButton16", "GroupBox5", "Sárga idő", 124, "SargaIdo", Edit::Background},
        {"SpeedButton18", "GroupBox5", "Sárga lista", 144, "SargaRangsor2", Edit::Background},
        {"SpeedButton17", "GroupBox5", "Sárga hiba", 164, "SargaHibaPanel", Edit::Background},
        {"SpeedButton19", "GroupBox5", "Háttér", 184, "", Edit::Window},
    };
    // Each row is named after its button, so a failing case reports which button broke.
    for (const auto &r : rows)
        QTest::newRow(r.button) << QString::fromLatin1(r.button) << QString::fromLatin1(r.group)
                                << QString::fromUtf8(r.caption) << r.top << QString::fromLatin1(r.element) << r.edit;
}

void TestAppearance::buttons_data()
{
    buttons_rows();
}

void TestAppearance::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(int, top);

    auto *b = m_panel->findChild<QToolButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->parentWidget()->objectName(), group);
    QCOMPARE(b->text(), caption);
    // Every button is 89 by 20 at x 4 inside its group; only its top differs. Tops step by 20
    // within a colour, with a wider step between the red and yellow halves, e.g. 73 then 95 in the
    // font group.
    QCOMPARE(b->geometry(), QRect(4, top, 89, 20));
}

void TestAppearance::eachButtonChangesItsElementOnly_data()
{
    buttons_rows();
}

void TestAppearance::eachButtonChangesItsElementOnly()
{
    QFETCH(QString, button);
    QFETCH(QString, element);
    QFETCH(Edit, edit);

    // The window row names no element, so target stays null and indexOf returns -1; only that row
    // may have no index.
    QWidget *target = element.isEmpty() ? nullptr : m_board->findChild<QWidget *>(element);
    const int index = m_board->elements().indexOf(target);
    QVERIFY(edit == Edit::Window || index >= 0);
    // Snapshot before the click. The expected state is built from it by changing just the edited
    // entry.
    const Look before = Look::of(*m_board);

    // The chosen font is 33 pixels and underlined, which the expected FontValue below encodes as
    // height -33 and the Underline style.
    QFont chosenFont(QStringLiteral("DejaVu Serif"));
    chosenFont.setPixelSize(33);
    chosenFont.setUnderline(true);
    // Dark green, the RGB that the colour values below expect as TColor::clGreen.
    const QColor green(0, 128, 0);
    if (edit == Edit::Font)
        m_dialogs->answerFont({true, chosenFont, green});
    else
        m_dialogs->answerColor({true, green});

    m_panel->findChild<QToolButton *>(button)->click();

    // No pending answers proves the one scripted answer was consumed; one recorded call proves the
    // click opened exactly one dialog.
    QCOMPARE(m_dialogs->pendingAnswers(), 0);
    QCOMPARE(m_dialogs->calls().size(), 1);
    const ScriptedDialogs::Call &call = m_dialogs->calls().at(0);
    Look expected = before;
    switch (edit) {
    case Edit::Font: {
        // Preset with the element's font and character colour.
        QCOMPARE(call.kind, ScriptedDialogs::Kind::Font);
        // The dialog is preset from the stored FontValue. Stored heights are negative pixel sizes,
        // so a height of -149 arrives as pixelSize 149.
        QCOMPARE(call.font.family(), before.fonts.at(index).name);
        QCOMPARE(call.font.pixelSize(), -before.fonts.at(index).height);
        QCOMPARE(call.color, before.fonts.at(index).toQColor());
        FontValue &f = expected.fonts[index];
        f.name = QStringLiteral("DejaVu Serif");
        f.height = -33;
        f.style = FontValue::Style::Underline;
        // The font dialog also returns a colour, and it becomes the element's character colour.
        f.color = TColor::clGreen;
        break;
    }
    case Edit::FontColor:
        QCOMPARE(call.kind, ScriptedDialogs::Kind::Color);
        // A character-colour edit starts from the colour stored in the element's font, not from
        // its background.
        QCOMPARE(call.color, before.fonts.at(index).toQColor());
        expected.fonts[index].color = TColor::clGreen;
        break;
    case Edit::Background:
        QCOMPARE(call.kind, ScriptedDialogs::Kind::Color);
        QCOMPARE(call.color, TColor::toQColor(before.colors.at(index)));
        expected.colors[index] = TColor::clGreen;
        break;
    case Edit::Window:
        QCOMPARE(call.kind, ScriptedDialogs::Kind::Color);
        // The window dialog starts from navy, the board's colour at construction in this fixture.
        QCOMPARE(call.color, QColor(0, 0, 128));
        expected.window = TColor::clGreen;
        break;
    }
    const Look after = Look::of(*m_board);
    // Compared one element at a time, so a failure names the element whose font changed
    // unexpectedly.
    for (int i = 0; i < expected.fonts.size(); ++i) {
        QVERIFY2(after.fonts.at(i) == expected.fonts.at(i), qPrintable(m_board->elements().at(i)->objectName()));
        QCOMPARE(after.colors.at(i), expected.colors.at(i));
    }
    QCOMPARE(after.window, expected.window);
    // What the element shows follows at once.
    if (edit == Edit::Background)
        QCOMPARE(target->palette().color(QPalette::Window), green);
    if (edit == Edit::FontColor)
        QCOMPARE(target->palette().color(QPalette::WindowText), green);
    if (edit == Edit::Font)
        QCOMPARE(target->font().pixelSize(), 33);
    // Only the window colour goes to the settings file at once.
    QCOMPARE(m_settings->valueExists(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR")), edit == Edit::Window);
    // The board was never shown, so no layout section exists; element edits have not reached the
    // settings file.
    QVERIFY(!m_settings->sectionExists(QStringLiteral("TTVForm")));
}

void TestAppearance::cancelledDialogChangesNothing_data()
{
    buttons_rows();
}

void TestAppearance::cancelledDialogChangesNothing()
{
    QFETCH(QString, button);
    QFETCH(Edit, edit);

    // A stored window colour makes the file non-empty before the click, so the byte comparison
    // below has content to guard.
    QVERIFY(m_settings->writeString(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), QStringLiteral("8388608")));
    const QByteArray file = fileBytes(m_settings->fileName());
    const Look before = Look::of(*m_board);
    // The scripted answer carries a value but reports cancel; that value must be ignored.
    if (edit == Edit::Font)
        m_dialogs->answerFont({false, QFont(QStringLiteral("DejaVu Serif")), Qt::green});
    else
        m_dialogs->answerColor({false, Qt::green});

    m_panel->findChild<QToolButton *>(button)->click();

    // The dialog still opens once, even though its answer is discarded.
    QCOMPARE(m_dialogs->calls().size(), 1);
    QVERIFY(Look::of(*m_board) == before);
    // Not even the window colour is written when its dialog is cancelled.
    QCOMPARE(fileBytes(m_settings->fileName()), file);
}

void TestAppearance::confirmingTheOfferedColourKeepsTheSystemColour()
{
    // The characters are in the window-text colour; confirming what the dialog offered keeps it.
    const FontValue before = m_board->elementFont(m_board->PirosIdo);
    // clWindowText is a system colour value, not an RGB; the dialog is offered its resolved
    // QColor.
    QCOMPARE(before.color, TColor::clWindowText);
    m_dialogs->answerColor({true, before.toQColor()});
    m_panel->SpeedButton20Click();
    // Given back the same QColor it offered, the panel keeps the symbolic value instead of storing
    // the RGB.
    QCOMPARE(m_board->elementFont(m_board->PirosIdo).color, TColor::clWindowText);
    m_dialogs->answerFont({true, before.toQFont(), before.toQColor()});
    m_panel->SpeedButton4Click();
    // The same holds for the font dialog: answering with the element's own font and colour leaves
    // its whole FontValue unchanged.
    QVERIFY(m_board->elementFont(m_board->PirosIdo) == before);
}

void TestAppearance::fontColourThenCharacterColour()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(80);
    font.setBold(true);
    // Font dialog for the yellow start number; its white colour becomes the character colour.
    m_dialogs->answerFont({true, font, QColor(255, 255, 255)});
    m_panel->SpeedButton7Click();
    QCOMPARE(m_board->elementFont(m_board->SargaRajtszam).color, TColor::clWhite);

    // A later character colour replaces just the colour.
    m_dialogs->answerColor({true, QColor(0, 0, 255)});
    m_panel->SpeedButton23Click();
    const FontValue f = m_board->elementFont(m_board->SargaRajtszam);
    // Blue comes back as 0xFF0000: these colour values keep red in the low byte and blue in the
    // high one.
    QCOMPARE(f.color, qint32(0xFF0000));
    // Height -80 and the bold style from the earlier font dialog are untouched.
    QCOMPARE(f.height, -80);
    QCOMPARE(f.style, FontValue::Styles(FontValue::Style::Bold));
}

void TestAppearance::listFontLeavesTheTitles()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    m_dialogs->answerFont({true, font, QColor(0, 0, 0)});
    m_panel->SpeedButton10Click();
    // The grid's cells take the 28-pixel font.
    QCOMPARE(m_board->SargaRangsor2->font().pixelSize(), 28);
    const QFont titles = m_board->SargaRangsor2->horizontalHeader()->font();
    // Its column titles keep Tahoma at 11 pixels.
    QCOMPARE(titles.family(), QStringLiteral("Tahoma"));
    QCOMPARE(titles.pixelSize(), 11);
}

void TestAppearance::windowColourIsWrittenAtOnce()
{
    m_dialogs->answerColor({true, QColor(128, 0, 0)});
    m_panel->SpeedButton19Click();
    // (128, 0, 0) maps to clMaroon; the board's colour and palette follow before any save.
    QCOMPARE(m_board->color(), TColor::clMaroon);
    QCOMPARE(m_board->palette().color(QPalette::Window), QColor(128, 0, 0));
    // Stored as the plain decimal colour value under COLOR and HÁTTÉR.
    QCOMPARE(m_settings->readString(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR")), QStringLiteral("128"));

    // The scoreboard reads it back on its next activation, also after a restart without a close.
    m_board.reset();
    m_panel.reset();
    TTVForm next;
    next.setSettingsFile(m_settings.get());
    // A new board starts navy and does not read the key at construction.
    QCOMPARE(next.color(), TColor::clNavy);
    QEvent activation(QEvent::WindowActivate);
    // Activation reads the stored colour, maroon, from the shared settings file.
    QCoreApplication::sendEvent(&next, &activation);
    QCOMPARE(next.color(), TColor::clMaroon);
}

void TestAppearance::windowColourWriteFailureIsShown()
{
    // A folder where the settings file should be cannot be written.
    IniFile unwritable(m_dir->filePath(QStringLiteral("folder.ini")));
    // mkpath creates a directory at the file's path, so writes to it fail.
    QVERIFY(QDir().mkpath(unwritable.fileName()));
    AppearancePanel panel(m_board.get(), &unwritable);
    m_dialogs->answerColor({true, QColor(0, 128, 0)});
    panel.SpeedButton19Click();
    // The new colour stays for this run; the operator sees why it was not kept.
    QCOMPARE(m_board->color(), TColor::clGreen);
    // Two dialog calls: the colour dialog, then a message.
    QCOMPARE(m_dialogs->calls().size(), 2);
    QCOMPARE(m_dialogs->calls().at(1).kind, ScriptedDialogs::Kind::Message);
    // The message is built from the settings file name and the unreadable-settings text.
    QCOMPARE(m_dialogs->calls().at(1).text, UiTexts::SettingsNotWritten.arg(unwritable.fileName(), UiTexts::SettingsUnreadable));
}

void TestAppearance::stylesSurviveARestart()
{
    // Shown first, because only the close of a board that has been shown writes the layout
    // section.
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    font.setItalic(true);
    m_dialogs->answerFont({true, font, QColor(255, 255, 255)});
    m_panel->SpeedButton6Click();
    m_dialogs->answerColor({true, QColor(0, 0, 0)});
    m_panel->SpeedButton12Click();
    m_dialogs->answerColor({true, QColor(255, 0, 0)});
    m_panel->SpeedButton26Click();
    // Three edits on three different elements: a font, a background and a list's character colour.
    const Look chosen = Look::of(*m_board);
    // Closing writes the styles to the settings file.
    QVERIFY(m_board->close());

    m_panel.reset();
    m_board.reset();
    // When shown, the new board reads the section the close saved, which restores all three edits.
    TTVForm next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QVERIFY(Look::of(next) == chosen);
    QCOMPARE(next.elementFont(next.PirosHibaPanel).height, -48);
    // PirosIdo is the element whose background the second edit set to black.
    QCOMPARE(next.elementColor(next.PirosIdo), TColor::clBlack);
    QCOMPARE(next.elementFont(next.SargaRangsor2).color, TColor::clRed);
}

void TestAppearance::picture()
{
    // The panel as the settings page shows it, 208 pixels wide, for anyone to look at.
    m_panel->resize(208, 400);
    // The panel is resized to 208 by 400 before the grab, so the saved image has a fixed size.
    const QImage image = m_panel->grab().toImage();
    QCOMPARE(image.size(), QSize(208, 400));
    // Saved to STATION_SCREENS_DIR when that is set, else into the test's temporary folder, which
    // cleanup removes.
    const QString out = qEnvironmentVariable("STATION_SCREENS_DIR", m_dir->path());
    QVERIFY(image.save(out + QStringLiteral("/appearance-panel.png")));
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
