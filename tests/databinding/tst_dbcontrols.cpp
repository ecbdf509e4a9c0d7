/*
 * Checks the data-aware controls against in-memory data sets. Each control binds to a field
 * through a data source, shows the current record's value, and writes back only when its kind of
 * control commits. Several tests start from an empty or freshly posted table, checking that the
 * first keystroke or value starts an insert without being lost, and that refreshing from the
 * record never counts as typing.
 */
#include "DBControls.h"
#include "fixtures.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

class TestDBControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textFollowsRecordAndLookups()
    {
        MemDataSet people(QStringLiteral("CsuszokT"));
        // Anna gets id 1 and number 12, so the lookup keyed by Csuszo1ID maps 1 to "12".
        fillParticipants(people, {{12, QStringLiteral("Anna")}});
        MemDataSet mem(QStringLiteral("Mem1T"));
        mem.setFields({Field::data(QStringLiteral("Csuszo1ID"), FieldType::Integer),
                       Field::lookup(QStringLiteral("Rajtszam"), FieldType::Integer, QStringLiteral("Csuszo1ID"), &people,
                                     QStringLiteral("CsuszoID"), QStringLiteral("Rajtszám"))});
        DataSource memS(QStringLiteral("Mem1S"), &mem);
        DBText label;
        label.bind(&memS, QStringLiteral("Rajtszam"));
        mem.open();
        mem.append();
        mem.post();
        // The freshly posted row has a null key, so the lookup finds nothing and the label is
        // empty.
        QCOMPARE(label.text(), QString());
        mem.edit();
        mem.setValue(QStringLiteral("Csuszo1ID"), 1);
        QCOMPARE(label.text(), QStringLiteral("12")); // shown before the record is posted
    }

    void editWritesOnFinishAndDoesNotCutText()
    {
        MemDataSet people(QStringLiteral("CsuszokT"));
        fillParticipants(people, {{1, QStringLiteral("Anna")}});
        DataSource source(QStringLiteral("CsuszokS"), &people);
        DBEdit edit;
        edit.bind(&source, QStringLiteral("Név"));
        QCOMPARE(edit.text(), QStringLiteral("Anna"));
        // The length limit comes from the fixture's 50-character name field.
        QCOMPARE(edit.maxLength(), 50);
        QSignalSpy committed(&edit, &DBEdit::editValueChanged);
        edit.setFocus();
        // Selecting everything first makes the typed text replace Anna, so the expected text is
        // exactly "Bo".
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("Bo"));
        QCOMPARE(people.state(), DataSet::State::Edit); // typing starts editing
        QCOMPARE(edit.text(), QStringLiteral("Bo"));     // and keeps every keystroke
        edit.commit();
        // Committing raises the signal once and writes the text into the record, which is not
        // posted here.
        QCOMPARE(committed.count(), 1);
        QCOMPARE(people.value(QStringLiteral("Név")).toString(), QStringLiteral("Bo"));
    }

    void typingIntoAnEmptyDataSetKeepsTheFirstKeystroke()
    {
        // The PLC settings on a first start: no row yet, typing the address starts the first one.
        MemDataSet settings(QStringLiteral("SettingsT"));
        // An empty list still sets the fields and opens the data set, leaving it with no rows.
        fillParticipants(settings, {});
        DataSource source(QStringLiteral("SettingsS"), &settings);
        DBEdit edit;
        edit.bind(&source, QStringLiteral("Név"));
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("127.0.0.1"));
        QCOMPARE(settings.state(), DataSet::State::Insert);
        QCOMPARE(edit.text(), QStringLiteral("127.0.0.1"));
        // Return commits the typed text into the inserted row.
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(settings.value(QStringLiteral("Név")).toString(), QStringLiteral("127.0.0.1"));
    }

    void focusedMemoShowingARecordIsNotTyping()
    {
        MemDataSet people(QStringLiteral("CsuszokT"));
        fillParticipants(people, {{1, QStringLiteral("Anna")}, {2, QStringLiteral("Béla")}});
        DataSource source(QStringLiteral("CsuszokS"), &people);
        QWidget window;
        auto *memo = new DBMemo(&window);
        memo->bind(&source, QStringLiteral("Név"));
        window.show();
        QApplication::setActiveWindow(&window);
        memo->setFocus();
        // Focus only arrives once the window is shown and active, so the test waits for it.
        QTRY_VERIFY(memo->hasFocus());
        people.first();
        QCOMPARE(memo->toPlainText(), QStringLiteral("Anna"));
        QCOMPARE(people.state(), DataSet::State::Browse); // showing another row starts no editing
        QTest::keyClicks(memo, QStringLiteral("!"));
        QCOMPARE(people.state(), DataSet::State::Edit); // typing does
        memo->commit();
        // Compared with the memo's own text, because where the "!" lands depends on the cursor.
        QCOMPARE(people.value(QStringLiteral("Név")).toString(), memo->toPlainText());
    }

    void spinEditWritesEveryChange()
    {
        MemDataSet settings(QStringLiteral("SettingsT"));
        settings.setFields({Field::data(QStringLiteral("Id"), FieldType::AutoInc),
                            Field::data(QStringLiteral("InpAddr"), FieldType::Integer)});
        DataSource source(QStringLiteral("SettingsS"), &settings);
        settings.open();
        DBSpinEdit spin;
        spin.bind(&source, QStringLiteral("InpAddr"));
        // The data set is open but has no rows, so the spin box shows nothing.
        QCOMPARE(spin.text().trimmed(), QString()); // no row: blank
        QSignalSpy changed(&spin, &DBSpinEdit::editValueChanged);
        spin.setValue(100); // the first value starts the table's first row
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings.state(), DataSet::State::Insert);
        QCOMPARE(settings.value(QStringLiteral("InpAddr")).toInt(), 100);
        settings.post();
        QCOMPARE(changed.count(), 1); // refreshing from the record raises nothing
    }

    void lookupComboFollowsListSortAndWritesKey()
    {
        MemDataSet people(QStringLiteral("CsuszokT"));
        // Ids follow the list order: Zoltán 1, Anna 2, Béla 3, while their numbers are 2, 1 and 3.
        fillParticipants(people, {{2, QStringLiteral("Zoltán")}, {1, QStringLiteral("Anna")}, {3, QStringLiteral("Béla")}});
        DataSource peopleS(QStringLiteral("CsuszokS"), &people);
        MemDataSet mem(QStringLiteral("Mem1T"));
        mem.setFields({Field::data(QStringLiteral("Csuszo1ID"), FieldType::Integer)});
        DataSource memS(QStringLiteral("Mem1S"), &mem);
        mem.open();
        mem.append();
        mem.post();

        DBLookupCombo combo;
        combo.bind(&memS, QStringLiteral("Csuszo1ID"));
        // The list is keyed by CsuszoID and shows Rajtszám and Név; the combo's item text is the
        // first of these.
        combo.setList(&peopleS, QStringLiteral("CsuszoID"), QStringLiteral("Rajtszám;Név"));
        QCOMPARE(combo.count(), 3);
        // The bound row's key is null, so no item is selected.
        QCOMPARE(combo.currentIndex(), -1);

        people.setSort(QStringLiteral("Név"));
        // Anna sorts first by name; her item shows her number 1, not her id 2.
        QCOMPARE(combo.itemText(0), QStringLiteral("1"));
        QCOMPARE(combo.model()->index(0, 1).data().toString(), QStringLiteral("Anna"));
        people.setSort(QStringLiteral("Rajtszám DESC"));
        QCOMPARE(combo.itemText(0), QStringLiteral("3"));

        Q_EMIT combo.activated(0); // the operator picks start number 3
        QCOMPARE(mem.state(), DataSet::State::Edit); // chosen, not posted
        // Item 0 is now Béla, whose id and number are both 3, so the key written is her id.
        QCOMPARE(mem.value(QStringLiteral("Csuszo1ID")).toInt(), 3);
        QCOMPARE(combo.currentText(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestDBControls)
#include "tst_dbcontrols.moc"
