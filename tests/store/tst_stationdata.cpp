/*
 * Tests the station's data sets against a database created fresh in each test's own temporary
 * folder. init builds a new StationData whose error log is captured in m_shown, and openAll
 * creates and opens the database, every table and both rankings before any row is touched. The
 * schema tests compare each data set, field by field, with the text that describe produces. The
 * row tests post through the table data sets and then read the rows back after a reopen or a
 * requery, so the values checked are the stored ones.
 */
#include "AppPaths.h"
#include "RaceTime.h"
#include "StationData.h"
#include "Texts.h"

#include <QTemporaryDir>
#include <QTest>

// The station's data sets over a real encrypted database: the schema as defined, posting and
// reading rows through table data sets, the rankings, and the current-runner records.
class TestStationData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void schema_data();
    void schema();
    void namesAndSources();
    void rankingSqlText();
    void postEditDeleteKeepsIds();
    void raceTimeRoundTrip();
    void rankingsBestFirst();
    void currentRunnerLookups();
    void postOfVanishedRowLosesNothing();

private:
    bool openAll();
    int addParticipant(int startNumber, const QString &name);
    void addRun(int participant, int hundredths, const QString &slide);
    static QString describe(const DataSet &dataSet);

    QTemporaryDir *m_dir = nullptr;
    StationData *m_data = nullptr;
    QStringList m_shown;
};

// Overrides AppPaths before StationData is constructed, so anything StationData resolves through
// AppPaths points into this test's own folder.
void TestStationData::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    AppPaths::overrideForTests(m_dir->path());
    m_data = new StationData;
    m_shown.clear();
    // Errors go into m_shown instead of being displayed; openAll prints them when it fails and
    // rankingsBestFirst checks that none arrived.
    m_data->errorLog.setShower([this](const QString &text) { m_shown << text; });
}

// Deletes the data before the folder, because QTemporaryDir removes its folder and the database
// file in it when destroyed.
void TestStationData::cleanup()
{
    delete m_data;
    m_data = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// Stops at the first failure, warns and returns false. The database is always created, since each
// test's folder starts out empty.
bool TestStationData::openAll()
{
    m_data->Connection->setConnectionString(Texts::connectionString(m_dir->filePath(QStringLiteral("Lejtra.mdb"))));
    QString error;
    if (!m_data->Connection->createDatabase(&error) || !m_data->Connection->open(&error)) {
        qWarning() << error;
        return false;
    }
    for (TableDataSet *table : m_data->tables()) {
        // A table counts as open only if OpenTable succeeds and the table also reports itself
        // active.
        if (!m_data->OpenTable(table, &error) || !table->isActive()) {
            qWarning() << error << m_shown;
            return false;
        }
    }
    // The rankings are opened after every table, so their queries run against tables that already
    // exist.
    return m_data->Rangsor1T->open() && m_data->Rangsor2T->open();
}

// A failed step only warns, and the current CsuszoID is still returned; callers therefore check
// the id itself, e.g. expecting 1 for the first participant.
int TestStationData::addParticipant(int startNumber, const QString &name)
{
    DataSet *t = m_data->CsuszokT;
    if (!t->append() || !t->setValue(QStringLiteral("Rajtszám"), startNumber) || !t->setValue(QStringLiteral("Név"), name)
        || !t->post())
        qWarning() << t->lastError();
    // Read straight after post: postEditDeleteKeepsIds relies on post filling in the
    // auto-increment id.
    return t->value(QStringLiteral("CsuszoID")).toInt();
}

// Each QVERIFY here records the failure but returns only from this helper, so the calling test
// carries on.
void TestStationData::addRun(int participant, int hundredths, const QString &slide)
{
    DataSet *t = m_data->CsuszasT;
    QVERIFY(t->append());
    QVERIFY(t->setValue(QStringLiteral("Időpont"), QDateTime::currentDateTime()));
    // Hundredths go in through RaceTime; e.g. 1234 reads back as 12340 ms and shows as "12:340".
    QVERIFY(t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(hundredths)));
    QVERIFY(t->setValue(QStringLiteral("CsuszoID"), participant));
    QVERIFY(t->setValue(QStringLiteral("Lejtra"), slide));
    QVERIFY2(t->post(), qPrintable(t->lastError()));
}

// One line per field: name kind type size label width format visibility lookup.
QString TestStationData::describe(const DataSet &dataSet)
{
    // Indexed by int(f.type), so the order of these names must match the order of the field type
    // enumeration.
    static const char *types[] = {"autoinc", "int", "text", "datetime", "memo", "bool", "float"};
    QStringList lines;
    for (const Field &f : dataSet.fields()) {
        // Example output: "Idő data datetime 0 Idő 5 SS:ZZZ shown". An empty display format prints
        // as "-" so that every line keeps eight space-separated columns.
        QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                           .arg(f.name, f.isData() ? QStringLiteral("data") : QStringLiteral("lookup"),
                                QLatin1String(types[int(f.type)]), QString::number(f.size), f.label(),
                                QString::number(f.displayWidth), f.displayFormat.isEmpty() ? QStringLiteral("-") : f.displayFormat,
                                f.visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
        // Lookups add keyField->lookup set.key.result, e.g. "CsuszoID->CsuszokT.CsuszoID.Név"; "?"
        // stands in when no lookup data set is attached.
        if (f.isLookup())
            line += QStringLiteral(" %1->%2.%3.%4").arg(f.keyField, f.lookupDataSet ? f.lookupDataSet->name() : QStringLiteral("?"),
                                                        f.lookupKeyField, f.lookupResultField);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// One row per data set, named by its object name, with the expected describe lines listed in field
// order.
void TestStationData::schema_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("CsuszokT") << "CsuszokT"
                              << QStringList{"CsuszoID data autoinc 0 CsuszoID 0 - hidden",
                                             "Rajtszám data int 0 Nevezés 4 - shown",
                                             "Név data text 50 Név 22 - shown"};
    QTest::newRow("CsuszasT") << "CsuszasT"
                              << QStringList{"CsuszasID data autoinc 0 CsuszasID 0 - hidden",
                                             "Időpont data datetime 0 Időpont 8 HH:NN:SS shown",
                                             "Idő data datetime 0 Idő 5 SS:ZZZ shown",
                                             "CsuszoID data int 0 CsuszoID 0 - hidden",
                                             "Lejtra data text 5 Lejtra 0 - hidden",
                                             "Rajtszám lookup int 0 Rajtszám 4 - shown CsuszoID->CsuszokT.CsuszoID.Rajtszám",
                                             "Név lookup text 50 Név 0 - shown CsuszoID->CsuszokT.CsuszoID.Név"};
    QTest::newRow("VersenyT") << "VersenyT"
                              << QStringList{"VersenyID data autoinc 0 VersenyID 0 - hidden",
                                             "Verseny data text 255 Verseny 25 - shown",
                                             "Időpont data datetime 0 Időpont 0 - shown",
                                             "Megjegyzés data memo 0 Megjegyzés 0 - shown"};
    QTest::newRow("SettingsT") << "SettingsT"
                               << QStringList{"Id data autoinc 0 Id 0 - shown", "Ip data text 20 Ip 0 - shown",
                                              "InpAddr data int 0 InpAddr 0 - shown", "OutAddr data int 0 OutAddr 0 - shown",
                                              "MinIdő1 data int 0 MinIdő1 0 - shown", "MinIdő2 data int 0 MinIdő2 0 - shown"};
    QTest::newRow("JavitasokT") << "JavitasokT"
                                << QStringList{"JavitasID data autoinc 0 JavitasID 0 - hidden",
                                               "Időpont data datetime 0 Javítva 8 HH:NN:SS shown",
                                               "Művelet data text 20 Művelet 14 - shown",
                                               "CsuszasID data int 0 CsuszasID 0 - hidden",
                                               "CsúszásIdőpont data datetime 0 Futam 8 HH:NN:SS shown",
                                               "Lejtra data text 5 Lejtra 5 - shown",
                                               "Idő data datetime 0 Idő 5 SS:ZZZ shown",
                                               "RégiCsuszoID data int 0 RégiCsuszoID 0 - hidden",
                                               "ÚjCsuszoID data int 0 ÚjCsuszoID 0 - hidden",
                                               "Indok data text 255 Indok 20 - shown",
                                               "Hivatkozás data int 0 Hivatkozás 0 - hidden",
                                               "VersenyID data int 0 VersenyID 0 - hidden",
                                               "RégiRajtszám lookup int 0 Régi 4 - shown RégiCsuszoID->CsuszokT.CsuszoID.Rajtszám",
                                               "RégiNév lookup text 50 Régi név 14 - shown RégiCsuszoID->CsuszokT.CsuszoID.Név",
                                               "ÚjRajtszám lookup int 0 Új 4 - shown ÚjCsuszoID->CsuszokT.CsuszoID.Rajtszám",
                                               "ÚjNév lookup text 50 Új név 14 - shown ÚjCsuszoID->CsuszokT.CsuszoID.Név"};
    QTest::newRow("IndulokT") << "IndulokT"
                              << QStringList{"InduloID data autoinc 0 InduloID 0 - hidden",
                                             "VersenyID data int 0 VersenyID 0 - hidden",
                                             "Helyezés data int 0 Helyezés 0 - shown", "Név data text 50 Név 0 - shown",
                                             "Idő data datetime 0 Idő 5 SS:ZZZ shown",
                                             "Rajtszám data text 4 Rajtszám 0 - shown", "Lejtra data text 5 Lejtra 0 - shown"};
    // Rangsor1T and Rangsor2T expect identical fields. Mem1T and Mem2T differ only in the digit,
    // e.g. n = "2" expects "Csuszo2ID" and "Ido2".
    for (const char *n : {"1", "2"}) {
        QTest::newRow(qPrintable(QStringLiteral("Rangsor%1T").arg(QLatin1String(n))))
            << QStringLiteral("Rangsor%1T").arg(QLatin1String(n))
            << QStringList{"csid data int 0 csid 0 - hidden", "idő data datetime 0 idő 4 SS:ZZZ shown",
                           "Rajtszám lookup int 0 Rajtszám 3 - shown csid->CsuszokT.CsuszoID.Rajtszám",
                           "Név lookup text 50 Név 25 - shown csid->CsuszokT.CsuszoID.Név"};
        QTest::newRow(qPrintable(QStringLiteral("Mem%1T").arg(QLatin1String(n))))
            << QStringLiteral("Mem%1T").arg(QLatin1String(n))
            << QStringList{QStringLiteral("Csuszo%1ID data int 0 Csuszo%1ID 0 - shown").arg(QLatin1String(n)),
                           QStringLiteral("Ido%1 data datetime 0 Ido%1 5 SS:ZZZ shown").arg(QLatin1String(n)),
                           QStringLiteral("Rajtszam lookup int 0 Rajtszam 0 - shown Csuszo%1ID->CsuszokT.CsuszoID.Rajtszám").arg(QLatin1String(n)),
                           QStringLiteral("Nev lookup text 50 Nev 0 - shown Csuszo%1ID->CsuszokT.CsuszoID.Név").arg(QLatin1String(n))};
    }
}

void TestStationData::schema()
{
    QFETCH(QString, dataSet);
    QFETCH(QStringList, fields);
    // Looks up only direct children by object name, so a data set nested deeper would fail the
    // QVERIFY below.
    auto *set = m_data->findChild<DataSet *>(dataSet, Qt::FindDirectChildrenOnly);
    QVERIFY(set);
    // Comparing the joined text means a mismatch shows the whole expected block next to the actual
    // one.
    QCOMPARE(describe(*set), fields.join(QLatin1Char('\n')));
}

void TestStationData::namesAndSources()
{
    const auto sets = m_data->findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly);
    // Ten matches the number of data sets listed in schema_data.
    QCOMPARE(sets.size(), 10);
    for (DataSet *set : sets) {
        QVERIFY(set->name().endsWith(QLatin1Char('T')));
        // Each source is the set's name with its final T replaced by S, e.g. CsuszokT -> CsuszokS,
        // and it must point back at that very set.
        const QString sourceName = set->name().chopped(1) + QLatin1Char('S');
        auto *source = m_data->findChild<DataSource *>(sourceName, Qt::FindDirectChildrenOnly);
        QVERIFY2(source && source->dataSet() == set, qPrintable(sourceName));
    }
    QCOMPARE(m_data->Connection->objectName(), QStringLiteral("Connection"));
    // The participant list for the race data set starts out filtered to VersenyID=1.
    QCOMPARE(m_data->IndulokT->filter(), QStringLiteral("VersenyID=1"));
    QVERIFY(m_data->IndulokT->isFiltered());
    QCOMPARE(m_data->CsuszokT->tableName(), QStringLiteral("Csúszók"));
    QCOMPARE(m_data->IndulokT->tableName(), QStringLiteral("Indulók"));
    QCOMPARE(m_data->JavitasokT->tableName(), QStringLiteral("Javítások"));
    // The race page lists the race being run, newest first.
    QCOMPARE(m_data->JavitasokT->filter(), QStringLiteral("VersenyID="));
    QVERIFY(m_data->JavitasokT->isFiltered());
    QCOMPARE(m_data->JavitasokT->sort(), QStringLiteral("JavitasID DESC"));
}

void TestStationData::rankingSqlText()
{
    // The ranking takes each participant's minimum time on one slide and orders the rows by that
    // minimum, fastest first.
    QCOMPARE(m_data->Rangsor1T->sql(), QStringLiteral("select csúszás.csuszoid as csid, \nmin(csúszás.idő) as idő \nfrom csúszás\n"
                                                      "where csúszás.lejtra=\"piros\"\ngroup by csúszás.csuszoid\n"
                                                      "order by min(csúszás.idő)"));
    // Rangsor2T must equal Rangsor1T with only the slide literal swapped, so the two rankings
    // cannot drift apart.
    QCOMPARE(m_data->Rangsor2T->sql(), QString(m_data->Rangsor1T->sql()).replace(QStringLiteral("\"piros\""), QStringLiteral("\"sárga\"")));
}

// Post, edit and remove must keep the auto-increment ids stable: after participant 2 is removed,
// only participant 1 remains, and the next id handed out is 3.
void TestStationData::postEditDeleteKeepsIds()
{
    QVERIFY(openAll());
    QCOMPARE(addParticipant(1, QStringLiteral("Árvíztűrő tükörfúrógép")), 1); // the id is there right after the post
    QCOMPARE(addParticipant(2, QStringLiteral("Kiss Péter")), 2);
    DataSet *t = m_data->CsuszokT;
    QVERIFY(t->locate(QStringLiteral("CsuszoID"), 1));
    QVERIFY(t->edit());
    QVERIFY(t->setValue(QStringLiteral("Rajtszám"), 11));
    QVERIFY(t->post());
    QVERIFY(t->locate(QStringLiteral("CsuszoID"), 2));
    QVERIFY(t->remove());

    // Closing and reopening reloads from the database, so the checks below see stored values
    // rather than the edit buffer.
    t->close();
    QVERIFY(t->open());
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->value(QStringLiteral("Név")).toString(), QStringLiteral("Árvíztűrő tükörfúrógép"));
    QCOMPARE(t->value(QStringLiteral("Rajtszám")).toInt(), 11);
    QCOMPARE(addParticipant(3, QStringLiteral("Új")), 3); // 2 was deleted and is never handed out again
}

void TestStationData::raceTimeRoundTrip()
{
    QVERIFY(openAll());
    // The timestamp carries 345 ms, so the comparison after the requery proves that Időpont keeps
    // its milliseconds.
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 11, 12, 345));
    DataSet *t = m_data->CsuszasT;
    QVERIFY(t->append());
    QVERIFY(t->setValue(QStringLiteral("Időpont"), when));
    QVERIFY(t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(1234)));
    // No CsuszoID is set; the run is stored without a participant.
    QVERIFY(t->setValue(QStringLiteral("Lejtra"), Texts::SlideRed));
    QVERIFY(t->post());
    QVERIFY(t->requery());
    QCOMPARE(t->value(QStringLiteral("Időpont")).toDateTime(), when);
    // 1234 hundredths is 12340 ms; the SS:ZZZ display format turns it into "12:340".
    QCOMPARE(RaceTime::toMilliseconds(t->value(QStringLiteral("Idő"))), 12340);
    QCOMPARE(t->text(QStringLiteral("Idő")), QStringLiteral("12:340"));
    QCOMPARE(t->value(QStringLiteral("Lejtra")).toString(), QStringLiteral("piros"));
}

// Red: Anna's best is min(1500, 1234) = 1234 and Béla's is min(1100, 1300) = 1100, so Béla comes
// first. Yellow: Cili 1900, then Anna 2000, then the id-0 run at 2500, whose lookups are empty.
void TestStationData::rankingsBestFirst()
{
    QVERIFY(openAll());
    const int anna = addParticipant(1, QStringLiteral("Anna"));
    const int bela = addParticipant(2, QStringLiteral("Béla"));
    const int cili = addParticipant(3, QStringLiteral("Cili"));
    addParticipant(4, QStringLiteral("Dezső")); // no run: in no ranking
    addRun(anna, 1500, Texts::SlideRed);
    addRun(anna, 1234, Texts::SlideRed);
    addRun(bela, 1100, Texts::SlideRed);
    addRun(bela, 1300, Texts::SlideRed); // slower: changes nothing
    addRun(anna, 2000, Texts::SlideYellow);
    addRun(cili, 1900, Texts::SlideYellow);
    addRun(0, 2500, Texts::SlideYellow); // nobody's run: its own row, empty names

    // Név and Rajtszám come through lookups and idő from the query itself; an unmatched id yields
    // empty texts, hence the leading space in " 25:000 ".
    auto rows = [](DataSet *q) {
        QStringList out;
        for (int r = 0; r < q->recordCount(); ++r) {
            q->moveTo(r);
            out << q->text(QStringLiteral("Név")) + QLatin1Char(' ') + q->text(QStringLiteral("idő")) + QLatin1Char(' ')
                       + q->text(QStringLiteral("Rajtszám"));
        }
        return out;
    };
    // The rankings were opened in openAll before any run existed, so they must be requeried to see
    // the new rows.
    QVERIFY(m_data->Rangsor1T->requery());
    QVERIFY(m_data->Rangsor2T->requery());
    QCOMPARE(rows(m_data->Rangsor1T), (QStringList{QStringLiteral("Béla 11:000 2"), QStringLiteral("Anna 12:340 1")}));
    QCOMPARE(rows(m_data->Rangsor2T),
             (QStringList{QStringLiteral("Cili 19:000 3"), QStringLiteral("Anna 20:000 1"), QStringLiteral(" 25:000 ")}));

    addRun(anna, 1099, Texts::SlideRed); // faster: moves up at the next re-query
    QVERIFY(m_data->Rangsor1T->requery());
    QCOMPARE(rows(m_data->Rangsor1T), (QStringList{QStringLiteral("Anna 10:990 1"), QStringLiteral("Béla 11:000 2")}));
    // Nothing is reported to the error log over the whole sequence, including the run that has no
    // participant.
    QVERIFY(m_shown.isEmpty());
}

void TestStationData::currentRunnerLookups()
{
    QVERIFY(openAll());
    const int anna = addParticipant(17, QStringLiteral("Anna"));
    // Each current-runner record is given one posted row; with no participant chosen, the Nev
    // lookup is null.
    for (MemDataSet *record : {m_data->Mem1T, m_data->Mem2T}) {
        QVERIFY(record->open());
        QVERIFY(record->append());
        QVERIFY(record->post());
        QCOMPARE(record->recordCount(), 1);
        QVERIFY(record->value(QStringLiteral("Nev")).isNull());
    }
    QVERIFY(m_data->Mem1T->edit());
    // Setting the id and posting is enough for the lookups to resolve, e.g. start number 17 and
    // "Anna".
    QVERIFY(m_data->Mem1T->setValue(QStringLiteral("Csuszo1ID"), anna));
    QVERIFY(m_data->Mem1T->setValue(QStringLiteral("Ido1"), RaceTime::fromHundredths(1234)));
    QVERIFY(m_data->Mem1T->post());
    QCOMPARE(m_data->Mem1T->value(QStringLiteral("Rajtszam")).toInt(), 17);
    QCOMPARE(m_data->Mem1T->value(QStringLiteral("Nev")).toString(), QStringLiteral("Anna"));
    QCOMPARE(m_data->Mem1T->text(QStringLiteral("Ido1")), QStringLiteral("12:340"));
}

// Edits a participant, deletes every Csúszók row directly through the connection, and then expects
// the post to fail while keeping the edit.
void TestStationData::postOfVanishedRowLosesNothing()
{
    QVERIFY(openAll());
    addParticipant(5, QStringLiteral("Eszter"));
    DataSet *t = m_data->CsuszokT;
    QVERIFY(t->edit());
    QVERIFY(t->setValue(QStringLiteral("Név"), QStringLiteral("Eszter Anna")));
    QString error;
    QVERIFY(m_data->Connection->execute(QStringLiteral("Delete From Csúszók"), &error)); // another program empties it
    QVERIFY(!t->post());
    // Keeps the part of the DataSetRowGone text after its first ':' and before its first '(', so
    // only the fixed wording has to match the error.
    const QString gone = Texts::DataSetRowGone.section(QLatin1Char('('), 0, 0).section(QLatin1Char(':'), 1);
    QVERIFY2(t->lastError().contains(gone), qPrintable(t->lastError()));
    QVERIFY(t->isEditing()); // the typed value is still there to retry or cancel
    // The typed name survives the failed post.
    QCOMPARE(t->value(QStringLiteral("Név")).toString(), QStringLiteral("Eszter Anna"));
}

// Uses no GUI application, since only data sets are exercised.
QTEST_GUILESS_MAIN(TestStationData)
#include "tst_stationdata.moc"
