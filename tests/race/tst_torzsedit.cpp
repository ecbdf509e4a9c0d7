/*
 * Tests TTorzsEdit, the generic record editor, against a fresh RaceDatabase per test, with
 * ScriptedDialogs answering message boxes and m_owner owning the in-memory data sets that memSet
 * builds. Layout tests call setTabTable and check control types, object names, positions and
 * window size. Dialog tests arm whenModal with a callback that types into the editor and presses a
 * button, then call UjRekord, JavitRekord or TorolRekord. Afterwards they check the returned flag,
 * the data set's state and the stored rows.
 */
#include "RaceFixture.h"

#include "DBControls.h"
#include "FieldLink.h"
#include "RaceTexts.h"
#include "ScriptedDialogs.h"
#include "TorzsEdt.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// The generic record editor: controls built from field definitions, the window's size and place,
// the required-field check and a refused post keeping the window open, the three ways of cancelling,
// and the confirmed delete with its question and the "Törölt" marking.
class TestTorzsEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void participantEditorLayout();
    void controlByType_data();
    void controlByType();
    void controlName_data();
    void controlName();
    void collidingNamesStayUnique();
    void settingSameTableChangesNothing();
    void numberFieldTakesDigitsOnly();
    void titles_data();
    void titles();
    void requiredFieldKeepsWindowOpen_data();
    void requiredFieldKeepsWindowOpen();
    void refusedPostKeepsWindowOpen();
    void cancelLeavesDataUnchanged_data();
    void cancelLeavesDataUnchanged();
    void deleteQuestion_data();
    void deleteQuestion();
    void deleteAnswers_data();
    void deleteAnswers();
    void deletedMarkKeepsRecord_data();
    void deletedMarkKeepsRecord();

private:
    // A data set in memory with a data source by the naming rule, both owned by m_owner.
    MemDataSet *memSet(const QString &name, const FieldList &fields);

    RaceDatabase *m_db = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    // Parent of every data set and data source memSet creates.
    QObject *m_owner = nullptr;
};

void TestTorzsEdit::init()
{
    // Every test function gets its own newly opened database and dialog script, so participants
    // and triggers added by one test do not carry over.
    m_db = new RaceDatabase;
    QVERIFY(m_db->open());
    m_dialogs = new ScriptedDialogs;
    m_owner = new QObject;
}

void TestTorzsEdit::cleanup()
{
    // Order matters: sets built by memSet can point at m_db's CsuszokT through lookup fields, so
    // they are deleted before the database.
    delete m_owner;
    delete m_dialogs;
    delete m_db;
}

MemDataSet *TestTorzsEdit::memSet(const QString &name, const FieldList &fields)
{
    auto *set = new MemDataSet(name, m_owner);
    set->setFields(fields);
    // The data source name replaces the set name's last letter with S, so "ProbaT" gives "ProbaS",
    // the name controlByType expects on the lookup combo.
    new DataSource(name.chopped(1) + QLatin1Char('S'), set, m_owner);
    set->open();
    return set;
}

void TestTorzsEdit::participantEditorLayout()
{
    TTorzsEdit editor;
    editor.setTabTable(m_db->data.CsuszokT);

    QCOMPARE(editor.mezokSzama(), 2); // the hidden id gets no row
    auto *number = qobject_cast<DBEdit *>(editor.controlFor(QStringLiteral("Rajtszám")));
    auto *name = qobject_cast<DBMemo *>(editor.controlFor(QStringLiteral("Név")));
    QVERIFY(number);
    QVERIFY(name); // a text of 50 is longer than 40: a multi-line box
    QCOMPARE(editor.controlFor(QStringLiteral("CsuszoID")), nullptr);
    // Object names are the field names upper-cased, with accented letters turned into underscores.
    QCOMPARE(number->objectName(), QStringLiteral("RAJTSZ_M"));
    QCOMPARE(name->objectName(), QStringLiteral("N_V"));

    // Controls start at x 92: the 80-pixel labels at x 8 plus a 4-pixel gap. Rows start at y 8 and
    // are 4 pixels apart.
    QCOMPARE(number->geometry().topLeft(), QPoint(92, 8));
    QCOMPARE(number->width(), 32); // 8 px x display width 4
    QCOMPARE(name->geometry().topLeft(), QPoint(92, 8 + number->height() + 4));
    // The memo takes the full 320 pixels, and the widest control sets controlWidth.
    QCOMPARE(name->width(), 320);
    QCOMPARE(editor.controlWidth(), 320);
    QCOMPARE(editor.firstControl(), number);

    QLabel *numberLabel = editor.labelFor(QStringLiteral("Rajtszám"));
    QVERIFY(numberLabel);
    QCOMPARE(numberLabel->text(), QStringLiteral("Nevezés"));
    QCOMPARE(numberLabel->geometry().x(), 8);
    // Labels sit 2 pixels lower than their control's top (10 against 8).
    QCOMPARE(numberLabel->geometry().y(), 10);
    QCOMPARE(numberLabel->width(), 80);
    QVERIFY(numberLabel->alignment() & Qt::AlignRight);
    QCOMPARE(numberLabel->buddy(), number);
    QCOMPARE(editor.labelFor(QStringLiteral("Név"))->text(), QStringLiteral("Név"));

    // Width is the 101-pixel button panel plus the widest control plus 150: 101 + 320 + 150 = 571,
    // the width used in the centring check below.
    QCOMPARE(editor.width(), 101 + 320 + 150);
    const int bottom = name->geometry().bottom() + 1 + 4;
    // Height is the last control's bottom, plus the 4-pixel row gap and a 10-pixel margin, but
    // never under 103.
    QCOMPARE(editor.height(), std::max(bottom + 10, 103));
    const QRect screen = editor.screen()->geometry();
    // The editor is centred on its screen in both directions.
    QCOMPARE(editor.pos(), QPoint(screen.x() + (screen.width() - 571) / 2, screen.y() + (screen.height() - editor.height()) / 2));

    QCOMPARE(editor.OkBtn->text(), QStringLiteral("Rendben"));
    QVERIFY(editor.OkBtn->isDefault());
    QCOMPARE(editor.EscBtn->text(), QStringLiteral("Mégse"));
    QCOMPARE(editor.BtnPanel->width(), 101);
}

void TestTorzsEdit::controlByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("displayWidth");
    QTest::addColumn<bool>("lookupList"); // the field names CsuszokT as its lookup data set
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("width"); // -1: the control's natural width

    QTest::newRow("boolean") << int(FieldType::Boolean) << 0 << 0 << false << "DBCheckBox" << -1;
    QTest::newRow("date-time") << int(FieldType::DateTime) << 0 << 0 << false << "DBDateEdit" << -1;
    QTest::newRow("memo") << int(FieldType::Memo) << 0 << 0 << false << "DBMemo" << 320;
    // A text up to size 40 gets a one-line DBEdit and a longer one a DBMemo, both 320 wide; a
    // display width of 10 does not narrow the memo.
    QTest::newRow("text of 40") << int(FieldType::Text) << 40 << 0 << false << "DBEdit" << 320;
    QTest::newRow("text of 41") << int(FieldType::Text) << 41 << 10 << false << "DBMemo" << 320;
    // A display width gives 8 pixels per character: 12 gives 96 and 6 gives 48. A float without
    // one falls back to 10, giving 80.
    QTest::newRow("text of 20 shown as 12") << int(FieldType::Text) << 20 << 12 << false << "DBEdit" << 96;
    QTest::newRow("integer of width 6") << int(FieldType::Integer) << 0 << 6 << false << "DBEdit" << 48;
    QTest::newRow("float without width") << int(FieldType::Float) << 0 << 0 << false << "DBEdit" << 80;
    QTest::newRow("auto number") << int(FieldType::AutoInc) << 0 << 5 << false << "DBEdit" << 40;
    // 8 px x (10 for a field without size + 4 and 22, the widths of Rajtszám and Név in CsuszokT).
    QTest::newRow("integer with lookup list") << int(FieldType::Integer) << 0 << 6 << true << "DBLookupCombo" << 8 * 36;
    // Here the text's own size 5 counts instead of the 10 used for a field without size: 8 × (5 +
    // 4 + 22) = 248.
    QTest::newRow("text of 5 with lookup list") << int(FieldType::Text) << 5 << 0 << true << "DBLookupCombo" << 8 * 31;
}

void TestTorzsEdit::controlByType()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, displayWidth);
    QFETCH(bool, lookupList);
    QFETCH(QString, control);
    QFETCH(int, width);

    Field field = Field::data(QStringLiteral("Mező"), FieldType(type), size).label(QStringLiteral("Egy mező")).width(displayWidth);
    if (lookupList) {
        field.lookupDataSet = m_db->data.CsuszokT;
        field.lookupKeyField = QStringLiteral("CsuszoID");
        field.lookupResultField = QStringLiteral("Rajtszám;Név");
    }
    // A hidden id and the lookup field Kinek surround the field under test; neither gets a row, so
    // the window's size depends on the tested control alone.
    MemDataSet *set = memSet(QStringLiteral("ProbaT"),
                             {Field::data(QStringLiteral("Id"), FieldType::AutoInc).hidden(), field,
                              Field::lookup(QStringLiteral("Kinek"), FieldType::Text, QStringLiteral("Mező"),
                                            m_db->data.CsuszokT, QStringLiteral("CsuszoID"), QStringLiteral("Név"), 50)});
    TTorzsEdit editor;
    editor.setTabTable(set);

    QCOMPARE(editor.mezokSzama(), 1); // neither the hidden id nor the lookup field
    QWidget *w = editor.controlFor(QStringLiteral("Mező"));
    QVERIFY(w);
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), control);
    // A width of -1 means the control keeps its size hint.
    QCOMPARE(w->width(), width < 0 ? w->sizeHint().width() : width);
    QCOMPARE(editor.controlWidth(), w->width());
    QCOMPARE(editor.width(), 101 + w->width() + 150);
    // One row: 8 on top, the control's height, the 4-pixel gap and the 10-pixel margin, with 103
    // as the minimum height.
    QCOMPARE(editor.height(), std::max(8 + w->height() + 4 + 10, 103));

    QLabel *label = editor.labelFor(QStringLiteral("Mező"));
    // A check box carries the caption in its own text, so its separate label is hidden.
    if (auto *box = qobject_cast<DBCheckBox *>(w)) {
        QCOMPARE(box->text(), QStringLiteral("Egy mező"));
        QVERIFY(label->isHidden());
    } else {
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), QStringLiteral("Egy mező"));
    }
    if (auto *combo = qobject_cast<DBLookupCombo *>(w)) {
        // A lookup combo shows "-" for no value and lists up to 20 items. It is bound through the
        // edited set's data source, not through the lookup set's.
        QCOMPARE(combo->placeholderText(), QStringLiteral("-"));
        QCOMPARE(combo->maxVisibleItems(), 20);
        QCOMPARE(combo->link()->dataSource()->objectName(), QStringLiteral("ProbaS"));
    }
}

void TestTorzsEdit::controlName_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("control");
    QTest::newRow("plain") << "csid" << "CSID";
    QTest::newRow("accented a") << "Rajtszám" << "RAJTSZ_M";
    QTest::newRow("accented e") << "Név" << "N_V";
    QTest::newRow("double acute") << "Időpont" << "ID_PONT";
    QTest::newRow("leading accent") << "Életkor" << "_LETKOR";
    QTest::newRow("blank and dash") << "Start-szám 2" << "START_SZ_M_2";
    QTest::newRow("underscore stays") << "a_b" << "A_B";
}

void TestTorzsEdit::controlName()
{
    QFETCH(QString, field);
    QFETCH(QString, control);
    // Checked both on the static name function and on the control actually built for a one-field
    // set.
    QCOMPARE(TTorzsEdit::controlName(field), control);

    MemDataSet *set = memSet(QStringLiteral("EgyT"), {Field::data(field, FieldType::Integer)});
    TTorzsEdit editor;
    editor.setTabTable(set);
    QCOMPARE(editor.controlFor(field)->objectName(), control);
}

void TestTorzsEdit::collidingNamesStayUnique()
{
    // "Ár" and "Ér" both come out as "_R"; the later one is numbered, and each field keeps its control.
    MemDataSet *set = memSet(QStringLiteral("ArakT"), {Field::data(QStringLiteral("Ár"), FieldType::Integer),
                                                       Field::data(QStringLiteral("Ér"), FieldType::Integer),
                                                       Field::data(QStringLiteral("Űr"), FieldType::Integer)});
    TTorzsEdit editor;
    editor.setTabTable(set);
    QCOMPARE(editor.controlFor(QStringLiteral("Ár"))->objectName(), QStringLiteral("_R"));
    QCOMPARE(editor.controlFor(QStringLiteral("Ér"))->objectName(), QStringLiteral("_R_2"));
    QCOMPARE(editor.controlFor(QStringLiteral("Űr"))->objectName(), QStringLiteral("_R_3"));
}

void TestTorzsEdit::settingSameTableChangesNothing()
{
    TTorzsEdit editor;
    editor.setTabTable(m_db->data.CsuszokT);
    // Setting the same table again, and then nullptr, must both be ignored: the controls are not
    // rebuilt, and the table stays CsuszokT.
    QWidget *first = editor.firstControl();
    editor.setTabTable(m_db->data.CsuszokT);
    editor.setTabTable(nullptr);
    QCOMPARE(editor.firstControl(), first);
    QCOMPARE(editor.tabTable(), m_db->data.CsuszokT);
    QCOMPARE(editor.mezokSzama(), 2);
}

void TestTorzsEdit::numberFieldTakesDigitsOnly()
{
    QVERIFY(m_db->addParticipant(3, QStringLiteral("Tóth Béla")));
    bool missed = false;
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            auto *number = qobject_cast<DBEdit *>(e->controlFor(QStringLiteral("Rajtszám")));
            number->setFocus();
            number->selectAll();
            // The text is typed over the selected 3; only the digits are accepted, so 12 is
            // stored.
            typeText(number, QStringLiteral("1x2é"));
            QCOMPARE(number->text(), QStringLiteral("12"));
            QTest::mouseClick(e->OkBtn, Qt::LeftButton);
        },
        &missed);
    // Opens the modal editor that the callback armed above works on.
    QVERIFY(JavitRekord(m_db->data.CsuszokT));
    QVERIFY(!missed);
    // Each dumped row holds the id, start number and name.
    QCOMPARE(m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID")), QStringList{QStringLiteral("1|12|Tóth Béla")});
}

void TestTorzsEdit::titles_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<int>("participants");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("state");
    QTest::newRow("new") << true << 1 << "Új Csuszok adat" << "Új rekord";
    QTest::newRow("edit") << false << 1 << "Egy Csuszok adat" << "Javítás";
    // Editing an empty list falls back to inserting: the state label and data state say insert,
    // while the title still says Egy.
    QTest::newRow("edit of an empty list inserts") << false << 0 << "Egy Csuszok adat" << "Új rekord";
}

void TestTorzsEdit::titles()
{
    QFETCH(bool, newRecord);
    QFETCH(int, participants);
    QFETCH(QString, title);
    QFETCH(QString, state);
    for (int i = 0; i < participants; ++i)
        QVERIFY(m_db->addParticipant(i + 1, QStringLiteral("Versenyző")));

    bool missed = false;
    QString shownTitle, shownState;
    DataSet::State dataState = DataSet::State::Inactive;
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            shownTitle = e->windowTitle();
            shownState = e->DBStatusLabel1->text();
            // The state is read while the editor is open; after EscBtn it must be back to Browse
            // with no record added.
            dataState = m_db->data.CsuszokT->state();
            QTest::mouseClick(e->EscBtn, Qt::LeftButton);
        },
        &missed);
    const bool stored = newRecord ? UjRekord(m_db->data.CsuszokT) : JavitRekord(m_db->data.CsuszokT);
    QVERIFY(!missed);
    QVERIFY(!stored);
    QCOMPARE(shownTitle, title);
    QCOMPARE(shownState, state);
    QCOMPARE(dataState, newRecord || participants == 0 ? DataSet::State::Insert : DataSet::State::Edit);
    QCOMPARE(m_db->data.CsuszokT->state(), DataSet::State::Browse);
    QCOMPARE(m_db->data.CsuszokT->recordCount(), participants);
}

void TestTorzsEdit::requiredFieldKeepsWindowOpen_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("control");
    QTest::newRow("accented name") << "Életkor" << "_LETKOR";
    QTest::newRow("second of two colliding names") << "Ér" << "_R_2";
}

void TestTorzsEdit::requiredFieldKeepsWindowOpen()
{
    QFETCH(QString, missing);
    QFETCH(QString, control);
    MemDataSet *set = memSet(QStringLiteral("VevokT"),
                             {Field::data(QStringLiteral("Név"), FieldType::Text, 30).mandatory(),
                              Field::data(QStringLiteral("Ár"), FieldType::Integer).width(4),
                              Field::data(QStringLiteral("Ér"), FieldType::Integer).width(4),
                              Field::data(QStringLiteral("Életkor"), FieldType::Integer).width(3)});
    // Only the field under test is required besides the name, which the operator fills in.
    FieldList fields = set->fields();
    fields[set->fieldIndex(missing)].required = true;
    // The set is closed before its fields change and reopened after, so the required flag takes
    // effect.
    set->close();
    set->setFields(fields);
    QVERIFY(set->open());

    bool missed = false;
    bool stayedOpen = false;
    QWidget *focused = nullptr;
    QStringList shown;
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            auto *name = qobject_cast<DBEdit *>(e->controlFor(QStringLiteral("Név")));
            typeText(name, QStringLiteral("Kovács Éva"));
            // The first OK fails the required check. The window stays open, one message names the
            // missing field, and focus goes to that field's control, including the numbered _R_2
            // for Ér.
            QTest::mouseClick(e->OkBtn, Qt::LeftButton);
            stayedOpen = e->isVisible();
            focused = e->focusWidget();
            shown = m_dialogs->texts();
            QCOMPARE(focused ? focused->objectName() : QString(), control);
            auto *edit = qobject_cast<DBEdit *>(e->controlFor(missing));
            typeText(edit, QStringLiteral("42"));
            // The second OK, after the field has been filled in, stores the record and closes the
            // window.
            QTest::mouseClick(e->OkBtn, Qt::LeftButton);
        },
        &missed);
    const bool stored = UjRekord(set);
    QVERIFY(!missed);
    QVERIFY(stayedOpen);
    QCOMPARE(shown, QStringList{missing + QStringLiteral("\nNem adott meg egy szükséges adatot!")});
    QVERIFY(stored);
    // Still one message, so the successful post showed nothing.
    QCOMPARE(m_dialogs->texts().size(), 1);
    QCOMPARE(set->recordCount(), 1);
    QCOMPARE(set->value(QStringLiteral("Név")).toString(), QStringLiteral("Kovács Éva"));
    QCOMPARE(set->value(missing).toInt(), 42);
}

void TestTorzsEdit::refusedPostKeepsWindowOpen()
{
    // The database refuses one name; the operator corrects it and stores the participant.
    QString error;
    // The trigger makes the database refuse any insert with the name Foglalt, with its own error
    // text.
    QVERIFY2(m_db->data.Connection->execute(QStringLiteral("CREATE TRIGGER Foglalt BEFORE INSERT ON Csúszók "
                                                           "WHEN NEW.Név = 'Foglalt' BEGIN SELECT RAISE(ABORT, 'ez a név foglalt'); END"),
                                            &error),
             qPrintable(error));
    bool missed = false;
    bool stayedOpen = false;
    DataSet::State stateAfterRefusal = DataSet::State::Inactive;
    QStringList shown;
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            auto *number = qobject_cast<DBEdit *>(e->controlFor(QStringLiteral("Rajtszám")));
            auto *name = qobject_cast<DBMemo *>(e->controlFor(QStringLiteral("Név")));
            typeText(number, QStringLiteral("5"));
            name->setFocus();
            typeText(name, QStringLiteral("Foglalt"));
            // The refused post keeps the editor open and the data set in Insert, so the corrected
            // name is posted from the same window.
            QTest::mouseClick(e->OkBtn, Qt::LeftButton);
            stayedOpen = e->isVisible();
            stateAfterRefusal = m_db->data.CsuszokT->state();
            shown = m_dialogs->texts();
            name->setFocus();
            name->selectAll();
            typeText(name, QStringLiteral("Szabó Anna"));
            QTest::mouseClick(e->OkBtn, Qt::LeftButton);
        },
        &missed);
    const bool stored = UjRekord(m_db->data.CsuszokT);
    QVERIFY(!missed);
    QVERIFY(stayedOpen);
    QCOMPARE(stateAfterRefusal, DataSet::State::Insert);
    QCOMPARE(shown.size(), 1);
    // The message starts with a fixed line and two \r separators, then carries the database's own
    // error text.
    QVERIFY2(shown.first().startsWith(QStringLiteral("Nem sikerült tárolni az adatot.\r\r")), qPrintable(shown.first()));
    QVERIFY2(shown.first().contains(QStringLiteral("ez a név foglalt")), qPrintable(shown.first()));
    QVERIFY(stored);
    QCOMPARE(m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID")), QStringList{QStringLiteral("1|5|Szabó Anna")});
}

void TestTorzsEdit::cancelLeavesDataUnchanged_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<QString>("how");
    // Each of the three ways of cancelling is run for both a new record and an edit: six rows.
    for (const char *how : {"Mégse", "Esc", "close box"}) {
        QTest::addRow("new record, %s", how) << true << QString::fromUtf8(how);
        QTest::addRow("edit, %s", how) << false << QString::fromUtf8(how);
    }
}

void TestTorzsEdit::cancelLeavesDataUnchanged()
{
    QFETCH(bool, newRecord);
    QFETCH(QString, how);
    QVERIFY(m_db->addParticipant(3, QStringLiteral("Tóth Béla")));
    const QStringList before = m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID"));

    bool missed = false;
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            auto *number = qobject_cast<DBEdit *>(e->controlFor(QStringLiteral("Rajtszám")));
            number->selectAll();
            typeText(number, QStringLiteral("99"));
            // Tab and commit move 99 into the field itself, so the check covers a value already in
            // the record buffer, not just text in the control.
            QTest::keyClick(number, Qt::Key_Tab); // hands the text to the field
            number->commit();
            if (how == QStringLiteral("Mégse"))
                QTest::mouseClick(e->EscBtn, Qt::LeftButton);
            else if (how == QStringLiteral("Esc"))
                QTest::keyClick(e, Qt::Key_Escape);
            else
                e->close();
        },
        &missed);
    const bool stored = newRecord ? UjRekord(m_db->data.CsuszokT) : JavitRekord(m_db->data.CsuszokT);
    QVERIFY(!missed);
    QVERIFY(!stored);
    QCOMPARE(m_db->data.CsuszokT->state(), DataSet::State::Browse);
    QCOMPARE(m_db->data.CsuszokT->recordCount(), 1);
    QCOMPARE(m_db->data.CsuszokT->value(QStringLiteral("Rajtszám")).toInt(), 3);
    // The stored table must match the dump taken before the editor opened.
    QCOMPARE(m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID")), before);
}

void TestTorzsEdit::deleteQuestion_data()
{
    QTest::addColumn<QStringList>("values"); // one per field F1..F8, all visible, "" is empty
    QTest::addColumn<QString>("question");
    // The question starts with this head; each non-empty visible field adds "label: value\r".
    const QString head = QStringLiteral("Biztos benne?\rTényleg törölni akarja?\r\r");
    const QString long200 = QString(200, QLatin1Char('x'));

    QTest::newRow("two fields") << QStringList{"7", "Kiss Péter"} << head + "Mező 1: 7\rMező 2: Kiss Péter\r";
    QTest::newRow("empty fields are not listed")
        << QStringList{"", "b", "", "d"} << head + "Mező 2: b\rMező 4: d\r";
    // Eight filled fields give six lines. In the next row the head is 39 characters and each long
    // line is 209 ("Mező n: " plus 200 plus \r), so the question is 457 after two lines and 666
    // after three.
    QTest::newRow("six lines at most")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"}
        << head + "Mező 1: a\rMező 2: b\rMező 3: c\rMező 4: d\rMező 5: e\rMező 6: f\r";
    // After the third long line the question is past 512 characters: the fourth is not added.
    QTest::newRow("stops past 512 characters")
        << QStringList{long200, long200, long200, "d"}
        << head + "Mező 1: " + long200 + "\rMező 2: " + long200 + "\rMező 3: " + long200 + "\r";
    // With nothing to list, the question is the head alone.
    QTest::newRow("nothing to list") << QStringList{"", ""} << head;
}

void TestTorzsEdit::deleteQuestion()
{
    QFETCH(QStringList, values);
    QFETCH(QString, question);
    // The hidden field holds "titok", which must never appear in the question.
    FieldList fields{Field::data(QStringLiteral("Rejtett"), FieldType::Text, 10).hidden()};
    for (int i = 0; i < values.size(); ++i)
        fields << Field::data(QStringLiteral("F%1").arg(i + 1), FieldType::Text, 255).label(QStringLiteral("Mező %1").arg(i + 1));
    MemDataSet *set = memSet(QStringLiteral("SorokT"), fields);
    QVERIFY(set->append());
    QVERIFY(set->setValue(QStringLiteral("Rejtett"), QStringLiteral("titok")));
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(set->setValue(QStringLiteral("F%1").arg(i + 1), values.at(i)));
    QVERIFY(set->post());

    // Answering No keeps the record, and the single recorded call can be inspected.
    m_dialogs->answerYesNoCancel(Dialogs::Button::No);
    QVERIFY(!TorolRekord(set));
    QCOMPARE(m_dialogs->calls().size(), 1);
    const ScriptedDialogs::Call call = m_dialogs->calls().first();
    QCOMPARE(call.kind, ScriptedDialogs::Kind::YesNoCancel);
    QCOMPARE(call.title, QStringLiteral("Record törlés!"));
    // The question's default button is No.
    QCOMPARE(call.defaultButton, Dialogs::Button::No);
    QCOMPARE(call.text, question);
    QCOMPARE(set->recordCount(), 1);
}

void TestTorzsEdit::deleteAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << int(Dialogs::Button::Yes) << true;
    QTest::newRow("No") << int(Dialogs::Button::No) << false;
    QTest::newRow("Cancel") << int(Dialogs::Button::Cancel) << false;
}

void TestTorzsEdit::deleteAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    // addParticipant returns the new id, used to stand on Nagy Ilona before the delete.
    const int id = m_db->addParticipant(4, QStringLiteral("Nagy Ilona"));
    QVERIFY(m_db->addParticipant(5, QStringLiteral("Fekete Ádám")));
    QVERIFY(m_db->data.CsuszokT->locate(QStringLiteral("CsuszoID"), id));

    m_dialogs->answerYesNoCancel(Dialogs::Button(answer));
    QCOMPARE(TorolRekord(m_db->data.CsuszokT), deleted);
    // Fields are listed by their labels, so Rajtszám shows as Nevezés.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Biztos benne?\rTényleg törölni akarja?\r\rNevezés: 4\rNév: Nagy Ilona\r")});
    // Only Yes deletes: the row is then gone from both the table and the data set.
    QCOMPARE(m_db->count(QStringLiteral("Csúszók")), deleted ? 1 : 2);
    QCOMPARE(m_db->data.CsuszokT->recordCount(), deleted ? 1 : 2);
}

void TestTorzsEdit::deletedMarkKeepsRecord_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("standsOn");
    QTest::newRow("middle row: the one after it") << 1 << "Harmadik";
    QTest::newRow("last row: the one before it") << 2 << "Második";
}

void TestTorzsEdit::deletedMarkKeepsRecord()
{
    QFETCH(int, row);
    QFETCH(QString, standsOn);
    // A table that keeps its deleted records, in the same database, with a lookup field in the
    // question: the list's own name through its key.
    TableDataSet products(QStringLiteral("TermekT"), QStringLiteral("Termék"), m_db->data.Connection, m_owner);
    Field owner = Field::data(QStringLiteral("Gazda"), FieldType::Integer).label(QStringLiteral("Gazda"));
    owner.lookupDataSet = m_db->data.CsuszokT;
    owner.lookupKeyField = QStringLiteral("CsuszoID");
    owner.lookupResultField = QStringLiteral("Név");
    products.setFields({Field::data(QStringLiteral("Id"), FieldType::AutoInc).hidden(),
                        Field::data(QStringLiteral("Megnevezés"), FieldType::Text, 30), owner,
                        Field::data(QStringLiteral("Törölt"), FieldType::Boolean).hidden()});
    QString error;
    // The table opens on the race data's connection, so the Gazda lookup reaches CsuszokT.
    QVERIFY(m_db->data.OpenTable(&products, &error));
    QVERIFY(products.isActive());
    const int gazda = m_db->addParticipant(1, QStringLiteral("Kiss Péter"));
    for (const char *name : {"Első", "Második", "Harmadik"}) {
        QVERIFY(products.append());
        QVERIFY(products.setValue(QStringLiteral("Megnevezés"), QString::fromUtf8(name)));
        QVERIFY(products.setValue(QStringLiteral("Gazda"), gazda));
        QVERIFY(products.post());
    }
    // Row 1 is the middle product and row 2 the last.
    QVERIFY(products.moveTo(row));
    const QString marked = products.text(QStringLiteral("Megnevezés"));

    m_dialogs->answerYesNoCancel(Dialogs::Button::Yes);
    QVERIFY(TorolRekord(&products));
    // Gazda is shown through its lookup as the participant's name, and the hidden Törölt is not
    // listed.
    QCOMPARE(m_dialogs->texts().value(0),
             QStringLiteral("Biztos benne?\rTényleg törölni akarja?\r\rMegnevezés: ") + marked + QStringLiteral("\rGazda: Kiss Péter\r"));
    // All three rows remain in the table and in the set, yet the set moves off the marked one: to
    // the next row, or to the previous one when the marked row was last.
    QCOMPARE(m_db->count(QStringLiteral("Termék")), 3);
    QCOMPARE(products.recordCount(), 3);
    QCOMPARE(products.text(QStringLiteral("Megnevezés")), standsOn);
    QVERIFY(products.locate(QStringLiteral("Megnevezés"), marked));
    // The marked record can still be found and has Törölt set.
    QCOMPARE(products.value(QStringLiteral("Törölt")).toBool(), true);
}

QTEST_MAIN(TestTorzsEdit)
#include "tst_torzsedit.moc"
