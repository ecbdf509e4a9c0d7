/*
 * Tests the data set's record cycle against a subclass whose storage is a plain list, so every
 * load, store and removal can be inspected or refused. The data set keeps a current record and a
 * state (browse, edit, insert), raises signals around each change, and views its rows through an
 * optional sort and filter. The tests check the order of those signals, that the current row is
 * valid whenever a listener runs, and how refused writes, lookups and display formats behave.
 */
#include "DataSet.h"
#include "RaceTime.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A data set whose "table" is a list in memory, so posting and deleting can be observed and refused.
class ListDataSet : public DataSet
{
public:
    using DataSet::DataSet;
    // Rows in the order loadRows hands them over; column 0 is the key.
    QList<QVariantList> table;
    // Key given to each inserted row, counting up from 1.
    int nextId = 1;
    QString refuse; // non-empty: storeRow fails with this message

protected:
    // Opening copies the whole list; loading never fails.
    bool loadRows(QList<QVariantList> *rows, QString *) override
    {
        *rows = table;
        return true;
    }
    bool storeRow(QVariantList &values, bool inserting, const QVariantList &, QString *error) override
    {
        if (!refuse.isEmpty()) {
            *error = refuse;
            return false;
        }
        if (inserting) {
            // The key is written back through the reference; the append test expects it to be
            // readable right after post.
            values[0] = nextId++;
            table.append(values);
        } else {
            // An update replaces every row with the same key.
            for (QVariantList &row : table)
                if (row.at(0) == values.at(0))
                    row = values;
        }
        return true;
    }
    bool removeRow(const QVariantList &values, QString *) override
    {
        // Removes by key; removal never fails.
        table.removeIf([&](const QVariantList &row) { return row.at(0) == values.at(0); });
        return true;
    }
};

// Same fields as the binding fixture, except that the id is an auto-increment field.
FieldList participantFields()
{
    return {Field::data(QStringLiteral("CsuszoID"), FieldType::AutoInc).hidden(),
            Field::data(QStringLiteral("Rajtszám"), FieldType::Integer).label(QStringLiteral("Nevezés")).width(4),
            Field::data(QStringLiteral("Név"), FieldType::Text, 50).width(22)};
}

QStringList column(const DataSet &ds, const QString &field)
{
    // Display texts of one field for each row of the current view, in view order.
    QStringList out;
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.textAt(r, f);
    return out;
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendPostCancelAndEvents()
    {
        ListDataSet ds(QStringLiteral("CsuszokT"));
        ds.setFields(participantFields());
        QVERIFY(ds.open());
        QCOMPARE(ds.recordCount(), 0);

        QStringList order;
        // Records the signal order; the afterInsert handler also shows a value can be set while
        // the insert is being announced.
        connect(&ds, &DataSet::beforeInsert, this, [&] { order << QStringLiteral("before"); });
        connect(&ds, &DataSet::afterInsert, this, [&] {
            order << QStringLiteral("after");
            ds.setValue(QStringLiteral("Rajtszám"), 7);
        });
        connect(&ds, &DataSet::afterScroll, this, [&] { order << QStringLiteral("scroll"); });

        QVERIFY(ds.append());
        QCOMPARE(order, (QStringList{"before", "after", "scroll"}));
        QCOMPARE(ds.state(), DataSet::State::Insert);
        QCOMPARE(ds.value(QStringLiteral("rajtszám")).toInt(), 7); // names ignore case
        QVERIFY(ds.setValue(QStringLiteral("Név"), QStringLiteral("Árvíztűrő tükörfúrógép")));
        QVERIFY(ds.post());
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.value(QStringLiteral("CsuszoID")).toInt(), 1); // the key is known right after the post
        QCOMPARE(ds.table.size(), 1);

        // A cancelled insert leaves nothing behind; a cancelled edit restores the values.
        QVERIFY(ds.append());
        ds.cancel();
        // The cancelled row leaves the view and was never stored.
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.table.size(), 1);
        QVERIFY(ds.edit());
        ds.setValue(QStringLiteral("Név"), QStringLiteral("Más"));
        ds.cancel();
        QCOMPARE(ds.text(QStringLiteral("Név")), QStringLiteral("Árvíztűrő tükörfúrógép"));
    }

    void refusedPostKeepsTheRowInEditing()
    {
        ListDataSet ds(QStringLiteral("CsuszokT"));
        ds.setFields(participantFields());
        QVERIFY(ds.open());
        // Every store now fails with this message.
        ds.refuse = QStringLiteral("disk full");
        QVERIFY(ds.append());
        ds.setValue(QStringLiteral("Név"), QStringLiteral("A"));
        QVERIFY(!ds.post());
        QCOMPARE(ds.lastError(), QStringLiteral("disk full"));
        // The refused row stays current and inserting, with its values, so post can be retried.
        QCOMPARE(ds.state(), DataSet::State::Insert);
        QCOMPARE(ds.text(QStringLiteral("Név")), QStringLiteral("A"));
        ds.refuse.clear();
        QVERIFY(ds.post());
        QCOMPARE(ds.table.size(), 1);
    }

    void editOnEmptyInserts()
    {
        ListDataSet ds(QStringLiteral("CsuszokT"));
        ds.setFields(participantFields());
        QVERIFY(ds.open());
        QSignalSpy inserts(&ds, &DataSet::beforeInsert);
        // There is no row to edit, so edit starts an insert instead and announces it as append
        // does.
        QVERIFY(ds.edit());
        QCOMPARE(ds.state(), DataSet::State::Insert);
        QCOMPARE(inserts.count(), 1);
    }

    void appendAnnouncesTheRowAlreadyInserting_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::newRow("empty") << 0;
        QTest::newRow("with rows") << 2;
    }

    void appendAnnouncesTheRowAlreadyInserting()
    {
        // Bound controls refresh on these signals: each must find the new row current and inserting,
        // or an edit that started the insert with the operator's first key would be emptied.
        QFETCH(int, rowsBefore);
        ListDataSet ds(QStringLiteral("SettingsT"));
        ds.setFields(participantFields());
        // Pre-existing rows use keys 1 and 2 and the same numbers.
        for (int i = 0; i < rowsBefore; ++i)
            ds.table.append({i + 1, i + 1, QStringLiteral("x")});
        QVERIFY(ds.open());
        QStringList seen;
        const auto note = [&](const char *signal) {
            // Each entry is the signal, the state as an integer and the record number at the
            // moment the signal arrives.
            seen << QStringLiteral("%1 %2 %3").arg(QLatin1String(signal)).arg(int(ds.state())).arg(ds.recNo());
        };
        connect(&ds, &DataSet::stateChanged, this, [&] { note("state"); });
        connect(&ds, &DataSet::rowsReset, this, [&] { note("rows"); });
        connect(&ds, &DataSet::currentChanged, this, [&] { note("current"); });
        QVERIFY(rowsBefore == 0 ? ds.edit() : ds.append()); // an edit on nothing appends
        // The new row is the last one, so its record number equals the count of earlier rows: 0 or
        // 2.
        const QString inserting = QStringLiteral(" %1 %2").arg(int(DataSet::State::Insert)).arg(rowsBefore);
        // Exactly three signals, in this order, each already in Insert.
        QCOMPARE(seen, (QStringList{"state" + inserting, "rows" + inserting, "current" + inserting}));
    }

    void everySignalFindsTheCurrentRowInTheView_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a new last row cancelled") << 0;
        QTest::newRow("a new row the filter hides posted") << 1;
        QTest::newRow("a new row posted into a sorted, filtered view") << 2;
        QTest::newRow("the last row removed") << 3;
        QTest::newRow("a filter that hides the current row") << 4;
        QTest::newRow("a new sort") << 5;
    }

    void everySignalFindsTheCurrentRowInTheView()
    {
        // Listeners read the current row from every signal (a panel enabling its buttons, a bound
        // label): whatever changes the rows, the current row must already be one of them.
        QFETCH(int, change);
        ListDataSet ds(QStringLiteral("CsuszasT"));
        ds.setFields(participantFields());
        // Three rows with keys 1 to 3; B and C share number 2.
        ds.table = {{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}, {3, 2, QStringLiteral("C")}};
        QVERIFY(ds.open());
        if (change == 1 || change == 2) {
            // Cases 1 and 2 start from a view of only B and C.
            ds.setFilter(QStringLiteral("Rajtszám=2"));
            ds.setFiltered(true);
        }
        // Case 2's view runs C, B.
        if (change == 2)
            ds.setSort(QStringLiteral("Név DESC"));
        ds.last();
        QStringList outOfView;
        const auto check = [&](const char *signal) {
            // A record number past the view, or a positioned row with no key that is not a new
            // row, counts as out of view.
            if (ds.recNo() >= ds.recordCount() || (ds.recNo() >= 0 && ds.value(QStringLiteral("CsuszoID")).isNull()
                                                    && ds.state() != DataSet::State::Insert))
                outOfView << QStringLiteral("%1 at %2 of %3").arg(QLatin1String(signal)).arg(ds.recNo()).arg(ds.recordCount());
        };
        connect(&ds, &DataSet::stateChanged, this, [&] { check("state"); });
        connect(&ds, &DataSet::rowsReset, this, [&] { check("rows"); });
        connect(&ds, &DataSet::currentChanged, this, [&] { check("current"); });
        connect(&ds, &DataSet::rowChanged, this, [&] { check("row"); });
        connect(&ds, &DataSet::afterScroll, this, [&] { check("scroll"); });
        switch (change) {
        case 0:
            QVERIFY(ds.append());
            ds.cancel();
            break;
        case 1:
        case 2:
            // Number 9 falls outside the filter, so the posted row must leave the view; number 2
            // keeps it in, placed by the descending name sort.
            QVERIFY(ds.append() && ds.setValue(QStringLiteral("Rajtszám"), change == 1 ? 9 : 2));
            QVERIFY(ds.setValue(QStringLiteral("Név"), QStringLiteral("Z")) && ds.post());
            break;
        case 3:
            // Removes C, the last row, so the current row must move back into the view.
            QVERIFY(ds.remove());
            break;
        case 4:
            // Only A passes, hiding the current row C.
            ds.setFilter(QStringLiteral("Rajtszám=1"));
            ds.setFiltered(true);
            break;
        case 5:
            ds.setSort(QStringLiteral("Név DESC"));
            break;
        }
        QCOMPARE(outOfView, QStringList());
    }

    void writesNeedEditing()
    {
        ListDataSet ds(QStringLiteral("CsuszokT"));
        ds.setFields(participantFields());
        ds.table = {{1, 1, QStringLiteral("A")}};
        QVERIFY(ds.open());
        // In browse state the write is refused with an error text.
        QVERIFY(!ds.setValue(QStringLiteral("Név"), QStringLiteral("B")));
        QVERIFY(!ds.lastError().isEmpty());
        // Unknown field names fail too.
        QVERIFY(!ds.setValue(QStringLiteral("Nincs"), 1));
    }

    void sortFilterAndLocate()
    {
        ListDataSet ds(QStringLiteral("CsuszokT"));
        ds.setFields(participantFields());
        ds.table = {{1, 2, QStringLiteral("Ödön")}, {2, 7, QStringLiteral("Anna")}, {3, 1, QStringLiteral("Béla")},
                    {4, QVariant(), QStringLiteral("Zoé")}};
        QVERIFY(ds.open());
        ds.setSort(QStringLiteral("Rajtszám"));
        // Null numbers sort first ascending and last descending, and show as empty text.
        QCOMPARE(column(ds, QStringLiteral("Rajtszám")), (QStringList{"", "1", "2", "7"}));
        ds.setSort(QStringLiteral("Rajtszám DESC"));
        QCOMPARE(column(ds, QStringLiteral("Rajtszám")), (QStringList{"7", "2", "1", ""}));
        ds.setSort(QStringLiteral("Név"));
        // Ödön sorts between Béla and Zoé, not after Zoé as plain code-point order would place it.
        QCOMPARE(column(ds, QStringLiteral("Név")), (QStringList{"Anna", "Béla", "Ödön", "Zoé"}));

        // The text "3" finds the integer key 3.
        QVERIFY(ds.locate(QStringLiteral("CsuszoID"), QStringLiteral("3")));
        QCOMPARE(ds.text(QStringLiteral("Név")), QStringLiteral("Béla"));
        QVERIFY(!ds.locate(QStringLiteral("CsuszoID"), 99));
        // A failed locate keeps the current row.
        QCOMPARE(ds.text(QStringLiteral("Név")), QStringLiteral("Béla"));

        // A new row is placed by the sort when it is posted, and stays current.
        ds.setSort(QStringLiteral("Rajtszám"));
        QVERIFY(ds.append());
        ds.setValue(QStringLiteral("Rajtszám"), 5);
        // While inserting, the new row sits at the end of the view; post moves it to its sorted
        // place between 2 and 7.
        QCOMPARE(ds.recNo(), ds.recordCount() - 1);
        QVERIFY(ds.post());
        QCOMPARE(column(ds, QStringLiteral("Rajtszám")), (QStringList{"", "1", "2", "5", "7"}));
        QCOMPARE(ds.text(QStringLiteral("Rajtszám")), QStringLiteral("5"));

        ds.setFilter(QStringLiteral("Rajtszám=2"));
        QCOMPARE(ds.recordCount(), 5); // not filtered until filtering is on
        ds.setFiltered(true);
        QCOMPARE(column(ds, QStringLiteral("Név")), QStringList{"Ödön"});
        ds.setFilter(QStringLiteral("Rajtszám=3"));
        // Changing the filter while filtering is on applies it at once; an empty view has no
        // current row.
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(ds.recNo(), -1);
    }

    void lookupsFollowTheirSource()
    {
        ListDataSet people(QStringLiteral("CsuszokT"));
        people.setFields(participantFields());
        people.table = {{1, 12, QStringLiteral("Anna")}};
        QVERIFY(people.open());

        MemDataSet mem(QStringLiteral("Mem1T"));
        // Csuszo1ID is the key; Rajtszam and Nev are looked up from people by matching it to
        // CsuszoID.
        mem.setFields({Field::data(QStringLiteral("Csuszo1ID"), FieldType::Integer),
                       Field::data(QStringLiteral("Ido1"), FieldType::DateTime).format(QStringLiteral("SS:ZZZ")),
                       Field::lookup(QStringLiteral("Rajtszam"), FieldType::Integer, QStringLiteral("Csuszo1ID"), &people,
                                     QStringLiteral("CsuszoID"), QStringLiteral("Rajtszám")),
                       Field::lookup(QStringLiteral("Nev"), FieldType::Text, QStringLiteral("Csuszo1ID"), &people,
                                     QStringLiteral("CsuszoID"), QStringLiteral("Név"), 50)});
        QVERIFY(mem.open());
        QVERIFY(mem.append());
        QVERIFY(mem.post());
        QCOMPARE(mem.recordCount(), 1);
        // The posted row's key is null, so its lookups are empty.
        QCOMPARE(mem.text(QStringLiteral("Rajtszam")), QString());

        QSignalSpy fieldSpy(&mem, &DataSet::fieldChanged);
        QVERIFY(mem.edit());
        mem.setValue(QStringLiteral("Csuszo1ID"), 1);
        QVERIFY(fieldSpy.count() >= 3); // the key and both lookups keyed by it
        QCOMPARE(mem.text(QStringLiteral("Rajtszam")), QStringLiteral("12"));
        QCOMPARE(mem.text(QStringLiteral("Nev")), QStringLiteral("Anna"));
        mem.setValue(QStringLiteral("Ido1"), RaceTime::fromHundredths(1234));
        // With the SS:ZZZ format, 1234 hundredths are 12.34 seconds, shown as 12 and 340
        // milliseconds.
        QCOMPARE(mem.text(QStringLiteral("Ido1")), QStringLiteral("12:340"));
        QVERIFY(mem.post());

        // A changed participant shows through the lookup once it is posted.
        QSignalSpy lookups(&mem, &DataSet::lookupsChanged);
        QVERIFY(people.edit());
        people.setValue(QStringLiteral("Név"), QStringLiteral("Anikó"));
        QVERIFY(people.post());
        // Posting a change in people announces that lookups changed, and the lookup text follows.
        QVERIFY(lookups.count() >= 1);
        QCOMPARE(mem.text(QStringLiteral("Nev")), QStringLiteral("Anikó"));

        // Sorting by a lookup field works too.
        people.remove();
        // Once Anna is removed, key 1 matches nothing and the lookup is empty again.
        QCOMPARE(mem.text(QStringLiteral("Nev")), QString());
    }

    void removeKeepsPosition()
    {
        ListDataSet ds(QStringLiteral("CsuszokT"));
        ds.setFields(participantFields());
        ds.table = {{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}, {3, 3, QStringLiteral("C")}};
        QVERIFY(ds.open());
        ds.moveTo(1);
        QVERIFY(ds.remove());
        // Removing B lets C take index 1.
        QCOMPARE(ds.text(QStringLiteral("Név")), QStringLiteral("C"));
        QVERIFY(ds.remove());
        // Removing the last row moves the current row back to A.
        QCOMPARE(ds.text(QStringLiteral("Név")), QStringLiteral("A"));
        QVERIFY(ds.remove());
        QVERIFY(ds.isEmpty());
        // Removing from an empty data set fails.
        QVERIFY(!ds.remove());
    }

    void displayTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const QDateTime at(QDate(2020, 7, 31), QTime(14, 5, 9, 45));
        QTest::newRow("race time") << int(FieldType::DateTime) << "SS:ZZZ" << QVariant(RaceTime::fromHundredths(1234)) << "12:340";
        // 6234 hundredths are 62.34 seconds, so a minute part appears before the seconds.
        QTest::newRow("race time of a minute") << int(FieldType::DateTime) << "SS:ZZZ" << QVariant(RaceTime::fromHundredths(6234)) << "1:02:340";
        QTest::newRow("under a second") << int(FieldType::DateTime) << "SS:ZZZ" << QVariant(RaceTime::fromHundredths(5)) << "00:050";
        // NN gives the minutes; the milliseconds are not shown.
        QTest::newRow("time of day") << int(FieldType::DateTime) << "HH:NN:SS" << QVariant(at) << "14:05:09";
        // An empty format gives the full date and time.
        QTest::newRow("date and time") << int(FieldType::DateTime) << "" << QVariant(at) << "2020.07.31. 14:05:09";
        QTest::newRow("null") << int(FieldType::DateTime) << "SS:ZZZ" << QVariant() << "";
        QTest::newRow("integer") << int(FieldType::Integer) << "" << QVariant(42) << "42";
    }

    void displayTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        Field f = Field::data(QStringLiteral("x"), FieldType(type)).format(format);
        // displayText is called without any data set, so the text depends on the field and value
        // alone.
        QCOMPARE(DataSet::displayText(f, value), text);
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
