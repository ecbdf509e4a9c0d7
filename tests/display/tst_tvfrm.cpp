// The scoreboard window: height split, docked layout and splitter bars, data binding, element
// styles, the stored layout in the settings file, the background colour, and a full-HD picture.
#include "DBControls.h"
#include "DataGrid.h"
#include "DataSet.h"
#include "DockPanel.h"
#include "FormStorage.h"
#include "IniFile.h"
#include "AppPaths.h"
#include "RaceTime.h"
#include "ScriptedDialogs.h"
#include "SplitterBar.h"
#include "StationData.h"
#include "TColor.h"
#include "TVFrm.h"
#include "Texts.h"
#include "UiTexts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Name of the settings-file section that holds the scoreboard's stored layout and styles.
const QString Section = QStringLiteral("TTVForm");

// The 22 stored properties in the order the section keeps them; fonts expand to nine keys each.
const QStringList StoredProperties{
    QStringLiteral("PirosHibaPanel_Height"), QStringLiteral("PirosRajtszam_Width"),
    QStringLiteral("SargaHibaPanel_Height"), QStringLiteral("SargaRajtszam_Width"),
    QStringLiteral("PirosRajtszam_Font"),    QStringLiteral("SargaHibaPanel_Font"),
    QStringLiteral("SargaRajtszam_Font"),    QStringLiteral("PirosHibaPanel_Font"),
    QStringLiteral("PirosIdo_Font"),         QStringLiteral("SargaIdo_Font"),
    QStringLiteral("PirosRangsor1_Width"),   QStringLiteral("SargaRangsor2_Width"),
    QStringLiteral("PirosRangsor1_Font"),    QStringLiteral("SargaRangsor2_Font"),
    QStringLiteral("PirosHibaPanel_Color"),  QStringLiteral("PirosIdo_Color"),
    QStringLiteral("PirosRajtszam_Color"),   QStringLiteral("PirosRangsor1_Color"),
    QStringLiteral("SargaRangsor2_Color"),   QStringLiteral("SargaHibaPanel_Color"),
    QStringLiteral("SargaIdo_Color"),        QStringLiteral("SargaRajtszam_Color"),
};

// Keys expected in the section, in order: seven window keys, then each stored property, with every
// _Font entry expanded into nine attribute keys. 7 + 14 + 8 x 9 gives 93 keys. The order matters
// because readSection is compared as a list.
QStringList expectedKeys()
{
    QStringList keys{QStringLiteral("FormVersion"), QStringLiteral("Flags"), QStringLiteral("ShowCmd"),
                     QStringLiteral("PixelsPerInch"), QStringLiteral("MinMaxPos"), QStringLiteral("NormPos"),
                     QStringLiteral("Visible")};
    for (const QString &p : StoredProperties) {
        if (!p.endsWith(QLatin1String("_Font"))) {
            keys << p;
            continue;
        }
        // Suffixes are appended straight onto the property, e.g. PirosRajtszam_Font plus Color
        // gives PirosRajtszam_FontColor.
        for (const char *a : {"Charset", "Color", "Height", "Name", "Orientation", "Pitch", "Size", "Style", "Quality"})
            keys << p + QLatin1String(a);
    }
    return keys;
}

// Presses the left button on a splitter bar, moves by (dx, dy) and lets go.
void drag(QWidget *bar, int dx, int dy)
{
    // The press lands one pixel inside the bar. Local and global positions move by the same
    // offset, so the drag reads the same whichever of them the bar uses.
    const QPointF local(1, 1);
    const QPointF global = bar->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    // No button changes during the move, but the left one is held, which makes it a drag.
    QMouseEvent move(QEvent::MouseMove, local + QPointF(dx, dy), global + QPointF(dx, dy), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // Events are sent, not posted, so the bar has handled the whole drag when drag() returns.
    QCoreApplication::sendEvent(bar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(dx, dy), global + QPointF(dx, dy), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
}

void activate(QWidget *w)
{
    // Sent directly, so the form handles an activation without a visible window or the platform's
    // help.
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w, &activation);
}

} // namespace

class TestTVForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void captionAndDesign();
    void heightSplit_data();
    void heightSplit();
    void splitOnActivation();
    void rowsGiveTheRestToTheTime();
    void splitterBarsChangeOneSize_data();
    void splitterBarsChangeOneSize();
    void elementsPaintTheirOwnColours();
    void boundElementsFollowTheRecords();
    void bigTextsAreHeavy();
    void closingSavesTheSectionAndHides();
    void destroyingAfterShowSavesVisible();
    void neverShownWritesNothing();
    void restartRestores_data();
    void restartRestores();
    void badStoredValuesAreSkipped();
    void saveFailureIsReported();
    void backgroundOnActivation_data();
    void backgroundOnActivation();
    void backgroundWhenShownWithoutActivation_data();
    void backgroundWhenShownWithoutActivation();
    void styleChosenWhileHiddenSurvivesTheNextShow();
    void fullHdPicture();

private:
    // The settings file under the test's temporary folder, which init() installs through AppPaths.
    QString iniPath() const { return AppPaths::settingsFile(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestTVForm::initTestCase()
{
    // The station registers Wine's Tahoma at start where the system lacks it; the tests do the same.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
}

void TestTVForm::init()
{
    // A new folder per test, so no settings file or stored section carries over between tests.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppPaths::overrideForTests(m_dir->path());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestTVForm::cleanup()
{
    // Fails the test when any dialog was raised that no scripted answer covered.
    QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(QLatin1Char('\n'))));
    m_dialogs.reset();
    m_dir.reset();
}

void TestTVForm::captionAndDesign()
{
    // Constructed but never shown: hidden, at the design size, with a navy background.
    TTVForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Lejtra eredményjelző"));
    QVERIFY(form.isWindow());
    QVERIFY(form.isHidden());
    // 724 by 566 is the design size, which is also kept when a stored position cannot be used.
    QCOMPARE(form.size(), QSize(724, 566));
    QCOMPARE(form.color(), TColor::clNavy);
    QCOMPARE(form.palette().color(QPalette::Window), QColor(0, 0, 128));
    // Our own picture, shipped with the program: 781 x 73, centred and not stretched.
    QCOMPARE(form.Logo->pixmap().size(), QSize(781, 73));
    QVERIFY(!form.Logo->hasScaledContents());
    QVERIFY(form.Logo->alignment() & Qt::AlignHCenter);
    // Each named child widget must exist; a failure reports the missing name.
    for (const char *name : {"PirosPanel", "PirosHibaPanel", "Splitter2", "Panel3", "PirosRajtszam", "Splitter5", "PirosIdo",
                             "Splitter1", "PirosRangsor1", "SargaPanel", "SargaHibaPanel", "Splitter4", "Panel4",
                             "SargaRajtszam", "Splitter3", "SargaIdo", "Splitter6", "SargaRangsor2", "Logo"})
        QVERIFY2(form.findChild<QWidget *>(QLatin1String(name)), name);
}

void TestTVForm::heightSplit_data()
{
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("yellow");
    QTest::addColumn<int>("logoTop");

    // The 73-pixel logo sits at the bottom and the height above it is halved, with red taking the
    // floor. 566 - 73 = 493 gives red 246 and yellow 247, with the logo at 493.
    QTest::newRow("design size") << 566 << 246 << 247 << 493;
    QTest::newRow("even remainder") << 567 << 247 << 247 << 494;
    QTest::newRow("full HD") << 1080 << 503 << 504 << 1007;
    // Below the logo height the halves are clamped at zero rather than going negative. At 40 there
    // is no room, so both halves are 0 and the logo sits at 0.
    QTest::newRow("one pixel above the picture") << 74 << 0 << 1 << 1;
    QTest::newRow("just the picture") << 73 << 0 << 0 << 0;
    QTest::newRow("lower than the picture") << 40 << 0 << 0 << 0;
    QTest::newRow("no height") << 0 << 0 << 0 << 0;
}

void TestTVForm::heightSplit()
{
    QFETCH(int, clientHeight);
    QFETCH(int, red);
    QFETCH(int, yellow);
    QFETCH(int, logoTop);

    // Shown and exposed before resizing, so the size the window system grants is what is checked.
    TTVForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window system may apply the resize later, so the height is waited for before the layout
    // is checked.
    form.resize(724, clientHeight);
    QTRY_COMPARE(form.height(), clientHeight);
    QCOMPARE(form.PirosPanel->geometry(), QRect(0, 0, 724, red));
    QCOMPARE(form.SargaPanel->geometry(), QRect(0, red, 724, yellow));
    QCOMPARE(form.Logo->geometry(), QRect(0, logoTop, 724, 73));
    // A squeezed half keeps the stored sizes of its elements.
    QCOMPARE(form.PirosPanel->extent(form.PirosHibaPanel), 75);
    QCOMPARE(form.SargaPanel->extent(form.SargaHibaPanel), 60);
    QVERIFY(form.PirosHibaPanel->height() >= 0 && form.PirosHibaPanel->height() <= qMax(red, 0));
}

void TestTVForm::splitOnActivation()
{
    TTVForm form;
    // Someone moved the halves; the next activation puts the split back.
    form.PirosPanel->setGeometry(0, 0, 724, 10);
    activate(&form);
    // Activation recomputes the split for the design height: 246 and 247.
    QCOMPARE(form.PirosPanel->height(), 246);
    QCOMPARE(form.SargaPanel->height(), 247);
}

void TestTVForm::rowsGiveTheRestToTheTime()
{
    TTVForm form;
    form.resize(1000, 566);
    // FormResize is called directly, so the layout is checked without showing the window.
    form.FormResize();
    // Red: 246 high, strip 75 at the bottom, 4-pixel bar above it, the row takes the rest.
    QCOMPARE(form.PirosHibaPanel->geometry(), QRect(0, 171, 1000, 75));
    QCOMPARE(form.Splitter2->geometry(), QRect(0, 167, 1000, 4));
    QCOMPARE(form.Panel3->geometry(), QRect(0, 0, 1000, 167));
    QCOMPARE(form.PirosRajtszam->geometry(), QRect(0, 0, 265, 167));
    QCOMPARE(form.Splitter5->geometry(), QRect(265, 0, 3, 167));
    // The time element takes what the start number, two 3-pixel bars and the list leave: 1000 -
    // 265 - 3 - 3 - 126 = 603.
    QCOMPARE(form.PirosIdo->geometry(), QRect(268, 0, 1000 - 265 - 3 - 3 - 126, 167));
    QCOMPARE(form.Splitter1->geometry(), QRect(1000 - 126 - 3, 0, 3, 167));
    QCOMPARE(form.PirosRangsor1->geometry(), QRect(1000 - 126, 0, 126, 167));
    // Yellow: 247 high, strip 60, bar 5, start number 272 wide.
    QCOMPARE(form.SargaHibaPanel->geometry(), QRect(0, 187, 1000, 60));
    QCOMPARE(form.Splitter4->geometry(), QRect(0, 182, 1000, 5));
    QCOMPARE(form.SargaRajtszam->width(), 272);
    QCOMPARE(form.SargaIdo->width(), 1000 - 272 - 3 - 3 - 126);
    QCOMPARE(form.SargaRangsor2->width(), 126);
}

void TestTVForm::splitterBarsChangeOneSize_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("extent");

    // Splitter2 sits above the red strip. Moving it up 20 grows the strip from 75 to 95, moving it
    // down 30 shrinks it to 45, and a move past the strip stops at 0.
    QTest::newRow("Splitter2 up") << "Splitter2" << QPoint(0, -20) << "PirosHibaPanel" << 95;
    QTest::newRow("Splitter2 down") << "Splitter2" << QPoint(0, 30) << "PirosHibaPanel" << 45;
    QTest::newRow("Splitter2 past the strip") << "Splitter2" << QPoint(0, 500) << "PirosHibaPanel" << 0;
    QTest::newRow("Splitter4 up") << "Splitter4" << QPoint(0, -10) << "SargaHibaPanel" << 70;
    // Bars beside the start numbers follow the mouse: 265 + 15 = 280 and 272 - 22 = 250. The lists
    // sit at the right edge, so moving their bar left widens them (126 + 40 = 166) and moving it
    // right narrows them (126 - 26 = 100).
    QTest::newRow("Splitter5 right") << "Splitter5" << QPoint(15, 0) << "PirosRajtszam" << 280;
    QTest::newRow("Splitter3 left") << "Splitter3" << QPoint(-22, 0) << "SargaRajtszam" << 250;
    QTest::newRow("Splitter1 left") << "Splitter1" << QPoint(-40, 0) << "PirosRangsor1" << 166;
    QTest::newRow("Splitter6 right") << "Splitter6" << QPoint(26, 0) << "SargaRangsor2" << 100;
    // The time element is 327 wide at the design size: the start number can take all of it, no more.
    QTest::newRow("Splitter5 beyond the time") << "Splitter5" << QPoint(900, 0) << "PirosRajtszam" << 265 + 327;
}

void TestTVForm::splitterBarsChangeOneSize()
{
    QFETCH(QString, bar);
    QFETCH(QPoint, move);
    QFETCH(QString, element);
    QFETCH(int, extent);

    TTVForm form;
    // Shown, so the bars have their real geometry before the drag.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Reads the six stored extents through each element's parent, which is cast to DockPanel.
    const auto sizes = [&form] {
        QList<int> s;
        for (QWidget *w : {static_cast<QWidget *>(form.PirosHibaPanel), static_cast<QWidget *>(form.SargaHibaPanel),
                           static_cast<QWidget *>(form.PirosRajtszam), static_cast<QWidget *>(form.SargaRajtszam),
                           static_cast<QWidget *>(form.PirosRangsor1), static_cast<QWidget *>(form.SargaRangsor2)})
            s << qobject_cast<DockPanel *>(w->parentWidget())->extent(w);
        return s;
    };
    const QList<int> before = sizes();
    auto *target = form.findChild<QWidget *>(element);
    // The panel that stores the dragged element's extent.
    auto *host = qobject_cast<DockPanel *>(target->parentWidget());

    drag(form.findChild<SplitterBar *>(bar), move.x(), move.y());

    QCOMPARE(host->extent(target), extent);
    // A vertical move belongs to a horizontal bar, which changes a height; otherwise the width
    // changes.
    const bool vertical = move.y() != 0;
    QCOMPARE(vertical ? target->height() : target->width(), extent);
    // Every other stored size stays as it was.
    const QList<int> after = sizes();
    int changed = 0;
    for (int i = 0; i < before.size(); ++i)
        changed += before.at(i) != after.at(i);
    // Exactly one of the six stored extents changes with a drag.
    QCOMPARE(changed, 1);
}

void TestTVForm::elementsPaintTheirOwnColours()
{
    TTVForm form;
    const QList<QWidget *> elements = form.elements();
    // Eight elements, the four red-half ones first and then the four yellow ones, matching the
    // design colours below.
    QCOMPARE(elements.size(), 8);
    const qint32 design[] = {TColor::clRed, TColor::clRed, TColor::clRed, TColor::clRed,
                             TColor::clYellow, TColor::clYellow, TColor::clYellow, TColor::clYellow};
    for (int i = 0; i < elements.size(); ++i) {
        QWidget *e = elements.at(i);
        // Every element but the grid fills its own background; the grid is checked through its
        // Base colour instead.
        QVERIFY2(e->autoFillBackground() || qobject_cast<DataGrid *>(e), qPrintable(e->objectName()));
        QCOMPARE(form.elementColor(e), design[i]);
        QCOMPARE(e->palette().color(QPalette::Window), TColor::toQColor(design[i]));
        // Both Window and Base carry the element colour.
        QCOMPARE(e->palette().color(QPalette::Base), TColor::toQColor(design[i]));
    }
    // The big texts: Tahoma 149 pixels, bold italic, at the top left, no wrap.
    for (DBText *text : {form.PirosRajtszam, form.PirosIdo, form.SargaRajtszam, form.SargaIdo}) {
        const FontValue f = form.elementFont(text);
        // The stored height -149 is a pixel size, shown as pixelSize 149.
        QCOMPARE(f.height, -149);
        QCOMPARE(f.style, FontValue::Style::Bold | FontValue::Style::Italic);
        QCOMPARE(f.name, QStringLiteral("Tahoma"));
        QCOMPARE(f.color, TColor::clWindowText);
        QCOMPARE(text->font().pixelSize(), 149);
        QCOMPARE(text->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(!text->wordWrap());
    }
    QCOMPARE(form.PirosHibaPanel->alignment(), Qt::AlignCenter);
    // The strip and the list use a default FontValue.
    QCOMPARE(form.elementFont(form.PirosHibaPanel), FontValue());
    QCOMPARE(form.elementFont(form.SargaRangsor2), FontValue());

    // A new background shows at once; the other elements keep theirs.
    form.setElementColor(form.PirosIdo, TColor::clGreen);
    QCOMPARE(form.PirosIdo->palette().color(QPalette::Window), QColor(0, 128, 0));
    // The start number is still red, (255, 0, 0).
    QCOMPARE(form.PirosRajtszam->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The grid's cells take a new font; its titles stay Tahoma 11 pixels.
    FontValue big;
    // Only the height differs from a default FontValue: 40 pixels.
    big.height = -40;
    form.setElementFont(form.PirosRangsor1, big);
    QCOMPARE(form.PirosRangsor1->font().pixelSize(), 40);
    QCOMPARE(form.PirosRangsor1->horizontalHeader()->font().pixelSize(), 11);
    QCOMPARE(form.PirosRangsor1->horizontalHeader()->font().family(), QStringLiteral("Tahoma"));
}

void TestTVForm::boundElementsFollowTheRecords()
{
    MemDataSet mem1(QStringLiteral("Mem1T")), mem2(QStringLiteral("Mem2T"));
    MemDataSet rank1(QStringLiteral("Rangsor1T")), rank2(QStringLiteral("Rangsor2T"));
    // Gives a data set a start-number field and a time field shown as SS:ZZZ, opens it and posts
    // one empty record, so the bound texts start blank.
    const auto record = [](MemDataSet &ds, const QString &time) {
        ds.setFields({Field::data(QStringLiteral("Rajtszam"), FieldType::Integer),
                      Field::data(time, FieldType::DateTime).width(5).format(QStringLiteral("SS:ZZZ"))});
        QVERIFY(ds.open());
        QVERIFY(ds.append());
        QVERIFY(ds.post());
    };
    record(mem1, QStringLiteral("Ido1"));
    record(mem2, QStringLiteral("Ido2"));
    for (MemDataSet *r : {&rank1, &rank2}) {
        // Ranking layout: a hidden id, then time, start number and name. The hidden field is why
        // the grid reports 3 columns.
        r->setFields({Field::data(QStringLiteral("csid"), FieldType::Integer).hidden(),
                      Field::data(QStringLiteral("idő"), FieldType::DateTime).width(4).format(QStringLiteral("SS:ZZZ")),
                      Field::data(QStringLiteral("Rajtszám"), FieldType::Integer).width(3),
                      Field::data(QStringLiteral("Név"), FieldType::Text, 50).width(25)});
        QVERIFY(r->open());
    }
    DataSource s1(QStringLiteral("Mem1S"), &mem1), s2(QStringLiteral("Mem2S"), &mem2);
    DataSource r1(QStringLiteral("Rangsor1S"), &rank1), r2(QStringLiteral("Rangsor2S"), &rank2);

    TTVForm form;
    // Binding order: the two current-record sources, then the two ranking sources.
    form.bind(&s1, &s2, &r1, &r2);
    // Nobody on the slides yet: empty start numbers.
    QCOMPARE(form.PirosRajtszam->text(), QString());
    QCOMPARE(form.SargaRajtszam->text(), QString());

    QVERIFY(mem1.edit());
    QVERIFY(mem1.setValue(QStringLiteral("Rajtszam"), 12));
    // The start number shows while the record is still being edited, before post().
    QCOMPARE(form.PirosRajtszam->text(), QStringLiteral("12"));
    QVERIFY(mem1.setValue(QStringLiteral("Ido1"), RaceTime::fromHundredths(1234)));
    QVERIFY(mem1.post());
    // 1234 hundredths is 12.34 seconds, shown as seconds and milliseconds: 12:340.
    QCOMPARE(form.PirosIdo->text(), QStringLiteral("12:340"));
    // Only the red time changed; the yellow time stays empty.
    QCOMPARE(form.SargaIdo->text(), QString());

    QVERIFY(mem2.edit());
    QVERIFY(mem2.setValue(QStringLiteral("Ido2"), RaceTime::fromHundredths(6123)));
    QVERIFY(mem2.post());
    // 6123 hundredths is 61.23 seconds; past a minute the text gains a minute part: 1:01:230.
    QCOMPARE(form.SargaIdo->text(), QStringLiteral("1:01:230"));

    QVERIFY(rank2.append());
    QVERIFY(rank2.setValue(QStringLiteral("csid"), 3));
    QVERIFY(rank2.setValue(QStringLiteral("idő"), RaceTime::fromHundredths(999)));
    QVERIFY(rank2.setValue(QStringLiteral("Rajtszám"), 7));
    QVERIFY(rank2.post());
    QCOMPARE(form.SargaRangsor2->model()->rowCount(), 1);
    QCOMPARE(form.SargaRangsor2->model()->columnCount(), 3);
    QCOMPARE(form.SargaRangsor2->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("idő"));
    // 999 hundredths show as 09:990, with the seconds padded to two digits.
    QCOMPARE(form.SargaRangsor2->model()->index(0, 0).data().toString(), QStringLiteral("09:990"));
    // The red ranking stays empty, because only the yellow ranking got a record.
    QCOMPARE(form.PirosRangsor1->model()->rowCount(), 0);
}

void TestTVForm::bigTextsAreHeavy()
{
    // Bold must show as bold even where the bold face only has bold widths (Wine's Tahoma Bold).
    TTVForm form;
    // Wide enough for the whole time at the design's 149 pixels.
    form.PirosIdo->resize(900, 170);
    form.PirosIdo->setText(QStringLiteral("12:340"));
    // Counts near-black pixels, with grey below 40, in a grab of the time text.
    const auto ink = [&form] {
        const QImage image = form.PirosIdo->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 40;
        return dark;
    };
    const int bold = ink();
    FontValue regular = form.elementFont(form.PirosIdo);
    regular.style = FontValue::Style::Italic;
    // The same font with Bold removed, leaving Italic.
    form.setElementFont(form.PirosIdo, regular);
    // With bold off, the text reports no emboldening.
    QCOMPARE(form.PirosIdo->emboldening(), 0);
    const int plain = ink();
    // Bold must ink over 30% more pixels than regular, in integer arithmetic: with plain at 1000,
    // bold must exceed 1300.
    QVERIFY2(bold > plain * 13 / 10, qPrintable(QStringLiteral("bold %1, regular %2").arg(bold).arg(plain)));
}

void TestTVForm::closingSavesTheSectionAndHides()
{
    auto form = std::make_unique<TTVForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Changes from the design: red strip 90, yellow list 200, yellow time lime, and a 30-pixel
    // bold white strip font.
    form->PirosPanel->setExtent(form->PirosHibaPanel, 90);
    form->Panel4->setExtent(form->SargaRangsor2, 200);
    form->setElementColor(form->SargaIdo, TColor::clLime);
    FontValue strip;
    strip.height = -30;
    strip.style = FontValue::Style::Bold;
    strip.color = TColor::clWhite;
    form->setElementFont(form->PirosHibaPanel, strip);

    // close() saves and only hides; the object stays usable.
    QVERIFY(form->close());
    QVERIFY(form->isHidden());

    // Read back through a separate IniFile on the same path.
    const IniFile ini(iniPath());
    // The section holds exactly the expected keys in the expected order, including properties left
    // at their design values.
    QCOMPARE(ini.readSection(Section), expectedKeys());
    const auto value = [&ini](const char *key) { return ini.readString(Section, QLatin1String(key)); };
    QCOMPARE(value("FormVersion"), QStringLiteral("0"));
    QCOMPARE(value("Visible"), QStringLiteral("0"));
    // PixelsPerInch records the current screen, and a restart compares it before reusing the
    // stored position.
    QCOMPARE(value("PixelsPerInch"), QString::number(FormStorage::screenPixelsPerInch()));
    // NormPos holds four comma-separated numbers.
    QCOMPARE(value("NormPos").split(QLatin1Char(',')).size(), 4);
    QCOMPARE(value("PirosHibaPanel_Height"), QStringLiteral("90"));
    // Unchanged sizes are stored too, at their design values.
    QCOMPARE(value("PirosRajtszam_Width"), QStringLiteral("265"));
    QCOMPARE(value("SargaHibaPanel_Height"), QStringLiteral("60"));
    QCOMPARE(value("SargaRajtszam_Width"), QStringLiteral("272"));
    QCOMPARE(value("PirosRangsor1_Width"), QStringLiteral("126"));
    QCOMPARE(value("SargaRangsor2_Width"), QStringLiteral("200"));
    // Fonts attribute by attribute, in the settings file's own spellings.
    QCOMPARE(value("PirosRajtszam_FontCharset"), QStringLiteral("1"));
    QCOMPARE(value("PirosRajtszam_FontColor"), QStringLiteral("-16777208"));
    QCOMPARE(value("PirosRajtszam_FontHeight"), QStringLiteral("-149"));
    QCOMPARE(value("PirosRajtszam_FontName"), QStringLiteral("Tahoma"));
    QCOMPARE(value("PirosRajtszam_FontOrientation"), QStringLiteral("0"));
    // Pitch, style and quality are written as names rather than numbers, and the style as a
    // bracketed set.
    QCOMPARE(value("PirosRajtszam_FontPitch"), QStringLiteral("fpDefault"));
    QCOMPARE(value("PirosRajtszam_FontStyle"), QStringLiteral("[fsBold,fsItalic]"));
    QCOMPARE(value("PirosRajtszam_FontQuality"), QStringLiteral("fqDefault"));
    // The list's default font is 11 pixels with no style.
    QCOMPARE(value("SargaRangsor2_FontHeight"), QStringLiteral("-11"));
    QCOMPARE(value("SargaRangsor2_FontStyle"), QStringLiteral("[]"));
    QCOMPARE(value("PirosHibaPanel_FontHeight"), QStringLiteral("-30"));
    QCOMPARE(value("PirosHibaPanel_FontStyle"), QStringLiteral("[fsBold]"));
    QCOMPARE(value("PirosHibaPanel_FontColor"), QStringLiteral("16777215"));
    // Colours as signed decimal colour values.
    QCOMPARE(value("PirosHibaPanel_Color"), QStringLiteral("255"));
    QCOMPARE(value("PirosRajtszam_Color"), QStringLiteral("255"));
    QCOMPARE(value("SargaHibaPanel_Color"), QStringLiteral("65535"));
    QCOMPARE(value("SargaIdo_Color"), QStringLiteral("65280"));

    // The window still exists and shows again.
    form->show();
    QVERIFY(form->isVisible());
}

void TestTVForm::destroyingAfterShowSavesVisible()
{
    {
        // Destroyed while still shown: the save happens on destruction and records Visible as 1.
        TTVForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    const IniFile ini(iniPath());
    QCOMPARE(ini.readString(Section, QStringLiteral("Visible")), QStringLiteral("1"));
    // The full set of keys is written, not just Visible.
    QCOMPARE(ini.readSection(Section), expectedKeys());
}

void TestTVForm::neverShownWritesNothing()
{
    // A section left by an earlier run must survive a run in which the scoreboard never showed.
    IniFile ini(iniPath());
    // A section as an earlier run may have left it.
    QVERIFY(ini.writeValues(Section, {{QStringLiteral("PirosHibaPanel_Height"), QStringLiteral("111")},
                                      {QStringLiteral("Visible"), QStringLiteral("1")}}));
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        TTVForm form;
        // An element change that a shown board would save.
        form.setElementColor(form.PirosIdo, TColor::clLime);
        QVERIFY(form.close()); // closing a window that never showed writes nothing either
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The settings file is byte for byte as before.
    QCOMPARE(file.readAll(), before);
}

void TestTVForm::restartRestores_data()
{
    QTest::addColumn<int>("ppiOffset");
    QTest::addColumn<bool>("placed");

    QTest::newRow("same pixels per inch") << 0 << true;
    // A different screen density makes the stored position unusable, so the design size stays.
    QTest::newRow("other pixels per inch") << 24 << false;
}

void TestTVForm::restartRestores()
{
    QFETCH(int, ppiOffset);
    QFETCH(bool, placed);

    FontValue name;
    name.name = QStringLiteral("DejaVu Sans");
    name.height = -60;
    name.style = FontValue::Style::Italic;
    name.color = TColor::clAqua;
    {
        TTVForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Five sizes, one font and two colours differ from the design; close() saves them all.
        form.PirosPanel->setExtent(form.PirosHibaPanel, 120);
        form.Panel3->setExtent(form.PirosRajtszam, 300);
        form.Panel4->setExtent(form.SargaRajtszam, 310);
        form.SargaPanel->setExtent(form.SargaHibaPanel, 44);
        form.Panel3->setExtent(form.PirosRangsor1, 333);
        form.setElementFont(form.SargaRajtszam, name);
        form.setElementColor(form.SargaRangsor2, TColor::clGray);
        form.setElementColor(form.PirosHibaPanel, TColor::clMaroon);
        QVERIFY(form.close());
    }
    IniFile ini(iniPath());
    // Overwritten after the save. NormPos 40,50,840,650 describes an 800 by 600 frame;
    // PixelsPerInch becomes the screen's value or 24 more.
    QVERIFY(ini.writeString(Section, QStringLiteral("NormPos"), QStringLiteral("40,50,840,650")));
    QVERIFY(ini.writeInteger(Section, QStringLiteral("PixelsPerInch"), FormStorage::screenPixelsPerInch() + ppiOffset));

    TTVForm form;
    QCOMPARE(form.elementFont(form.SargaRajtszam).height, -149); // nothing is read before the show
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // All stored sizes and styles come back, whatever PixelsPerInch says.
    QCOMPARE(form.PirosPanel->extent(form.PirosHibaPanel), 120);
    QCOMPARE(form.SargaPanel->extent(form.SargaHibaPanel), 44);
    QCOMPARE(form.Panel3->extent(form.PirosRajtszam), 300);
    QCOMPARE(form.Panel4->extent(form.SargaRajtszam), 310);
    QCOMPARE(form.Panel3->extent(form.PirosRangsor1), 333);
    // Not changed before the save, so it reads back at its design width.
    QCOMPARE(form.Panel4->extent(form.SargaRangsor2), 126);
    QCOMPARE(form.elementFont(form.SargaRajtszam), name);
    QCOMPARE(form.SargaRajtszam->font().pixelSize(), 60);
    // The aqua character colour shows in the WindowText role.
    QCOMPARE(form.SargaRajtszam->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    QCOMPARE(form.elementColor(form.SargaRangsor2), TColor::clGray);
    QCOMPARE(form.elementColor(form.PirosHibaPanel), TColor::clMaroon);
    QCOMPARE(form.elementFont(form.PirosRajtszam).height, -149);
    // At the same density the frame takes the stored 840 - 40 by 650 - 50 = 800 by 600; at another
    // density the form keeps the design size, 724 by 566.
    if (placed)
        QTRY_COMPARE(form.frameGeometry().size(), QSize(800, 600));
    else
        QCOMPARE(form.size(), QSize(724, 566));
}

void TestTVForm::badStoredValuesAreSkipped()
{
    IniFile ini(iniPath());
    // Six stored values, three of them unreadable: a non-numeric height, an unknown style name and
    // a colour name. The hexadecimal colour is readable.
    QVERIFY(ini.writeValues(Section, {
                                         {QStringLiteral("PirosHibaPanel_Height"), QStringLiteral("tall")},
                                         {QStringLiteral("PirosRajtszam_Width"), QStringLiteral("300")},
                                         {QStringLiteral("PirosIdo_FontStyle"), QStringLiteral("[fsBlinking]")},
                                         {QStringLiteral("PirosIdo_FontHeight"), QStringLiteral("-90")},
                                         {QStringLiteral("SargaIdo_Color"), QStringLiteral("green")},
                                         {QStringLiteral("SargaHibaPanel_Color"), QStringLiteral("0x00FF00")},
                                     }));
    TTVForm form;
    // The memo signal is watched from before the show, which is when the section is read.
    QSignalSpy memo(&form, &TTVForm::memoLine);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The readable values are restored, the others keep their current values.
    QCOMPARE(form.Panel3->extent(form.PirosRajtszam), 300);
    // The bad height leaves the design value, 75.
    QCOMPARE(form.PirosPanel->extent(form.PirosHibaPanel), 75);
    QCOMPARE(form.elementFont(form.PirosIdo).height, -90);
    // Within one font, the readable height applies while the bad style leaves the design bold
    // italic.
    QCOMPARE(form.elementFont(form.PirosIdo).style, FontValue::Style::Bold | FontValue::Style::Italic);
    QCOMPARE(form.elementColor(form.SargaIdo), TColor::clYellow);
    // 0x00FF00 is read as hexadecimal and gives lime.
    QCOMPARE(form.elementColor(form.SargaHibaPanel), TColor::clLime);
    // Skipped without a question: one line for the event memo names them, in the operator's language.
    QCOMPARE(memo.size(), 1);
    const QString text = memo.at(0).at(0).toString();
    // The line starts with the template's text up to its first placeholder, then names each
    // skipped key with its stored value.
    QVERIFY2(text.startsWith(UiTexts::UnreadableLayoutValues.section(QLatin1Char('%'), 0, 0)), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("PirosHibaPanel_Height=tall")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("PirosIdo_FontStyle=[fsBlinking]")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("SargaIdo_Color=green")), qPrintable(text));
    QVERIFY(form.isVisible());
    form.hide();
    form.show(); // shown again: nothing is read again, nothing said again
    QCoreApplication::processEvents();
    QCOMPARE(memo.size(), 1);
    // No dialog at any point: unreadable values are only noted in the memo.
    QCOMPARE(m_dialogs->calls().size(), 0);
}

void TestTVForm::saveFailureIsReported()
{
    // A folder where the settings file should be: nothing can be written there.
    QVERIFY(QDir().mkpath(iniPath()));
    // A directory occupies the settings-file path, so the save on close fails.
    auto form = std::make_unique<TTVForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->close());
    QVERIFY(form->isHidden()); // it closes all the same
    // The report comes through the event loop after close(), hence the wait.
    QTRY_COMPARE(m_dialogs->calls().size(), 1);
    // Expected message: the settings path with the unreadable-settings text.
    const QString failure = UiTexts::SettingsNotWritten.arg(iniPath(), UiTexts::SettingsUnreadable);
    QCOMPARE(m_dialogs->calls().at(0).text, failure);

    // Shown again and destroyed at exit: reported at once, there is no event loop left.
    m_dialogs->clear();
    form->show();
    // Destroyed while shown: the save fails again, and the report is made before reset() returns.
    form.reset();
    QCOMPARE(m_dialogs->calls().size(), 1);
    QCOMPARE(m_dialogs->calls().at(0).text, failure);
}

void TestTVForm::backgroundOnActivation_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint32>("color");

    // A null QString means the key is not written at all.
    QTest::newRow("missing key keeps navy") << QString() << TColor::clNavy;
    // Decimal values are read directly: 255 is clRed.
    QTest::newRow("decimal") << "255" << TColor::clRed;
    // Hexadecimal with 0x is accepted, and so are blanks around the number.
    QTest::newRow("hexadecimal") << "0x00FFFF" << TColor::clYellow;
    QTest::newRow("blanks around") << "  32768 " << TColor::clGreen;
    // A value that is not a number leaves the current colour, navy here.
    QTest::newRow("not a number keeps the colour") << "piros" << TColor::clNavy;
}

void TestTVForm::backgroundOnActivation()
{
    QFETCH(QString, stored);
    QFETCH(qint32, color);

    IniFile settings(iniPath());
    TTVForm form;
    form.setSettingsFile(&settings);
    // Written after the form exists, so only activation can pick it up.
    if (!stored.isNull())
        QVERIFY(settings.writeString(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), stored));
    activate(&form);
    QCOMPARE(form.color(), color);
    // The palette follows the colour value.
    QCOMPARE(form.palette().color(QPalette::Window), TColor::toQColor(color));

    // A hand edit is taken at the next activation.
    QVERIFY(settings.writeString(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), QStringLiteral("8421504")));
    // Activated again, the form reads the key afresh and takes the hand-edited 8421504 as clGray.
    activate(&form);
    QCOMPARE(form.color(), TColor::clGray);
}

void TestTVForm::backgroundWhenShownWithoutActivation_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::newRow("first show") << false;
    QTest::newRow("shown again after a close") << true;
}

void TestTVForm::backgroundWhenShownWithoutActivation()
{
    // A spectators' screen: the scoreboard is shown and nobody ever activates it.
    QFETCH(bool, shownBefore);
    IniFile settings(iniPath());
    TTVForm form;
    form.setSettingsFile(&settings);
    // In the second row the form is shown and closed before the key is written, so the colour must
    // be read on that later show too, not just on the first.
    if (shownBefore) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.close());
    }
    QVERIFY(settings.writeString(QStringLiteral("COLOR"), QStringLiteral("HÁTTÉR"), QStringLiteral("255")));
    form.show();
    QVERIFY(!form.isActiveWindow()); // the platform's activation, if any, has not been handled yet
    // Shown without activation, the stored colour already applies.
    QCOMPARE(form.color(), TColor::clRed);
    QCOMPARE(form.palette().color(QPalette::Window), TColor::toQColor(TColor::clRed));
}

void TestTVForm::styleChosenWhileHiddenSurvivesTheNextShow()
{
    FontValue strip;
    strip.height = -40;
    strip.color = TColor::clWhite;
    {
        TTVForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.close()); // saved, hidden
        // The operator styles the hidden scoreboard from the settings page, then race mode shows it.
        form.setElementColor(form.PirosIdo, TColor::clLime);
        form.setElementFont(form.SargaHibaPanel, strip);
        form.PirosPanel->setExtent(form.PirosHibaPanel, 99);
        // Showing again does not read the section over the changes made while hidden.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.elementColor(form.PirosIdo), TColor::clLime);
        QCOMPARE(form.elementFont(form.SargaHibaPanel), strip);
        QCOMPARE(form.PirosPanel->extent(form.PirosHibaPanel), 99);
    }
    // And it is what the next start finds.
    const IniFile ini(iniPath());
    // Destroyed while shown, the form saved those changes along with Visible 1.
    QCOMPARE(ini.readString(Section, QStringLiteral("PirosIdo_Color")), QStringLiteral("65280"));
    QCOMPARE(ini.readString(Section, QStringLiteral("SargaHibaPanel_FontHeight")), QStringLiteral("-40"));
    QCOMPARE(ini.readString(Section, QStringLiteral("PirosHibaPanel_Height")), QStringLiteral("99"));
    QCOMPARE(ini.readString(Section, QStringLiteral("Visible")), QStringLiteral("1"));
}

void TestTVForm::fullHdPicture()
{
    // The station's own data: a database with five participants and their runs on the red slide.
    StationData data;
    // Error-log messages are collected so that a failed table open can print them.
    QStringList logged;
    data.errorLog.setShower([&logged](const QString &text) { logged << text; });
    data.Connection->setConnectionString(Texts::connectionString(m_dir->filePath(QStringLiteral("Lejtra.mdb"))));
    QString error;
    // A fresh database in the test's folder, created and then opened.
    QVERIFY2(data.Connection->createDatabase(&error) && data.Connection->open(&error), qPrintable(error));
    for (TableDataSet *table : data.tables())
        QVERIFY2(data.OpenTable(table, &error) && table->isActive(), qPrintable(error + logged.join(QLatin1Char('\n'))));
    QVERIFY(data.Rangsor1T->open());
    QVERIFY(data.Rangsor2T->open());
    QList<int> ids;
    // Six participants. The first five get runs on the red slide; the sixth only stands on the
    // yellow one.
    const QList<std::pair<int, QString>> people{{12, QStringLiteral("Kovács Anna")}, {7, QStringLiteral("Szabó Béla")},
                                                {23, QStringLiteral("Tóth Csilla")},  {4, QStringLiteral("Nagy Dávid")},
                                                {31, QStringLiteral("Varga Eszter")}, {15, QStringLiteral("Kiss Ferenc")}};
    for (const auto &[number, name] : people) {
        DataSet *t = data.CsuszokT;
        QVERIFY(t->append() && t->setValue(QStringLiteral("Rajtszám"), number) && t->setValue(QStringLiteral("Név"), name));
        QVERIFY2(t->post(), qPrintable(t->lastError()));
        // Each participant's generated CsuszoID, read back after post(), links the runs to the
        // participants.
        ids << t->value(QStringLiteral("CsuszoID")).toInt();
    }
    // Run times in hundredths. 1187, number 7, is the fastest and heads the ranking as 11:870.
    const int times[] = {1234, 1187, 1302, 1411, 1256};
    for (int i = 0; i < 5; ++i) {
        DataSet *t = data.CsuszasT;
        QVERIFY(t->append());
        // Each run gets its own minute, 14:00 to 14:04.
        t->setValue(QStringLiteral("Időpont"), QDateTime(QDate(2026, 12, 12), QTime(14, i, 0)));
        t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(times[i]));
        t->setValue(QStringLiteral("CsuszoID"), ids.at(i));
        // Every run is marked for the red slide, and all five appear in the red ranking.
        t->setValue(QStringLiteral("Lejtra"), Texts::SlideRed);
        QVERIFY2(t->post(), qPrintable(t->lastError()));
    }
    // Each current-record set gets one empty record for the form to bind to.
    for (MemDataSet *mem : {data.Mem1T, data.Mem2T}) {
        QVERIFY(mem->open());
        QVERIFY(mem->append());
        QVERIFY(mem->post());
    }

    IniFile settings(iniPath());
    TTVForm form;
    // This bind takes the whole station data and the settings file.
    form.bind(&data, &settings);
    form.resize(1920, 1080);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // 1080 - 73 = 1007, split 503 and 504 as in heightSplit.
    QVERIFY(form.PirosPanel->height() == 503 && form.SargaPanel->height() == 504);

    // The cycle has just stored Anna's run on the red slide; Ferenc stands on the yellow one.
    QVERIFY(data.Mem1T->edit());
    // ids[0] is Anna, start number 12; ids[5] is Ferenc, number 15.
    data.Mem1T->setValue(QStringLiteral("Csuszo1ID"), ids.at(0));
    data.Mem1T->setValue(QStringLiteral("Ido1"), RaceTime::fromHundredths(1234));
    QVERIFY(data.Mem1T->post());
    // The red ranking is re-read before its rows are checked.
    QVERIFY(data.Rangsor1T->requery());
    QVERIFY(data.Mem2T->edit());
    data.Mem2T->setValue(QStringLiteral("Csuszo2ID"), ids.at(5));
    QVERIFY(data.Mem2T->post());
    // Text for the red strip, which is searched for in the picture below.
    form.PirosHibaPanel->setText(QStringLiteral("Hiba!"));

    QCOMPARE(form.PirosRajtszam->text(), QStringLiteral("12"));
    QCOMPARE(form.PirosIdo->text(), QStringLiteral("12:340"));
    QCOMPARE(form.SargaRajtszam->text(), QStringLiteral("15"));
    QCOMPARE(form.PirosRangsor1->model()->rowCount(), 5);
    // Column 0 is the time and column 1 the start number; the hidden id is not counted.
    QCOMPARE(form.PirosRangsor1->model()->index(0, 0).data().toString(), QStringLiteral("11:870"));
    QCOMPARE(form.PirosRangsor1->model()->index(0, 1).data().toString(), QStringLiteral("7"));

    // The whole form, 1920 by 1080, grabbed after the data changes.
    const QImage image = form.grab().toImage();
    QCOMPARE(image.size(), QSize(1920, 1080));
    // From across the room the start numbers and times are the largest things on the screen.
    int largestOther = 0;
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (w != form.PirosRajtszam && w != form.PirosIdo && w != form.SargaRajtszam && w != form.SargaIdo)
            largestOther = std::max(largestOther, QFontMetrics(w->font()).height());
    }
    // Each big text's line must be over four times that height.
    for (DBText *big : {form.PirosRajtszam, form.PirosIdo, form.SargaRajtszam, form.SargaIdo})
        QVERIFY(QFontMetrics(big->font()).height() > 4 * largestOther);
    const QRect numberInk = QFontMetrics(form.PirosRajtszam->font()).tightBoundingRect(QStringLiteral("12"));
    // The ink of "12" alone is over 100 pixels tall.
    QVERIFY(numberInk.height() > 100);
    // The strips are red and yellow where no text is drawn; the gaps are navy.
    QCOMPARE(image.pixelColor(5, form.PirosHibaPanel->mapTo(&form, QPoint(0, 5)).y()), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(5, form.SargaHibaPanel->mapTo(&form, QPoint(0, 5)).y()), QColor(255, 255, 0));
    QCOMPARE(image.pixelColor(form.Splitter5->mapTo(&form, QPoint(1, 50))), QColor(0, 0, 128));
    // Something other than red is drawn in the middle of the red strip: "Hiba!".
    const QRect strip(form.PirosHibaPanel->mapTo(&form, QPoint(0, 0)), form.PirosHibaPanel->size());
    bool caption = false;
    // Scans 40 columns around the strip's centre from top to bottom, stopping at the first pixel
    // that is not red.
    for (int x = strip.center().x() - 20; x < strip.center().x() + 20 && !caption; ++x)
        for (int y = strip.top(); y <= strip.bottom() && !caption; ++y)
            caption = image.pixelColor(x, y) != QColor(255, 0, 0);
    QVERIFY(caption);

    // Saved to STATION_SCREENS_DIR when that is set, else into the temporary folder that cleanup
    // removes.
    const QString out = qEnvironmentVariable("STATION_SCREENS_DIR", m_dir->path());
    QVERIFY(image.save(out + QStringLiteral("/scoreboard-1920x1080.png")));
    // The path is logged so the picture can be found.
    qInfo("scoreboard picture: %s", qPrintable(out + QStringLiteral("/scoreboard-1920x1080.png")));
}

QTEST_MAIN(TestTVForm)
#include "tst_tvfrm.moc"
