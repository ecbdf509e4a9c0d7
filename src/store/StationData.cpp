/*
 * Builds the station's whole data layer in one constructor: one Engine, the table, query and
 * in-memory data sets that share it, and one DataSource over each set. Provisioning reads the
 * field lists set here to create or extend the tables, and QueryDataSet::mapRows matches query
 * columns against them. Renaming a data field therefore makes the next start add a new column, and
 * renaming a ranking field makes its query fail to map. Every lookup resolves participants through
 * CsuszokT by CsuszoID. OpenTable hands a table to Provisioning with the shared error log, and
 * closeAll undoes the opening.
 */
#include "StationData.h"

#include "Provisioning.h"
#include "Texts.h"

namespace {

const QString SsZzz = QStringLiteral("SS:ZZZ");

// A lookup into the participants by the participant id held in keyField.
Field participantLookup(const QString &name, FieldType type, const QString &keyField, DataSet *participants,
                        const QString &result, int size = 0)
{
    // Every participant lookup matches against CsuszoID in the given data set; only the local key
    // and the result column vary.
    return Field::lookup(name, type, keyField, participants, QStringLiteral("CsuszoID"), result, size);
}

} // namespace

// Members are initialised in declaration order, and Connection is declared before the data sets,
// so it already exists when they receive it. Every data set except the two memory records gets
// Connection, and every object has this as its parent.
StationData::StationData(QObject *parent)
    : QObject(parent)
    , Connection(new Engine(this))
    , CsuszokT(new TableDataSet(QStringLiteral("CsuszokT"), QStringLiteral("Csúszók"), Connection, this))
    , CsuszasT(new TableDataSet(QStringLiteral("CsuszasT"), QStringLiteral("Csúszás"), Connection, this))
    , VersenyT(new TableDataSet(QStringLiteral("VersenyT"), QStringLiteral("Verseny"), Connection, this))
    , SettingsT(new TableDataSet(QStringLiteral("SettingsT"), QStringLiteral("Settings"), Connection, this))
    , IndulokT(new TableDataSet(QStringLiteral("IndulokT"), QStringLiteral("Indulók"), Connection, this))
    , Rangsor1T(new QueryDataSet(QStringLiteral("Rangsor1T"), Connection, this))
    , Rangsor2T(new QueryDataSet(QStringLiteral("Rangsor2T"), Connection, this))
    , Mem1T(new MemDataSet(QStringLiteral("Mem1T"), this))
    , Mem2T(new MemDataSet(QStringLiteral("Mem2T"), this))
    , JavitasokT(new TableDataSet(QStringLiteral("JavitasokT"), Texts::CorrectionsTable, Connection, this))
    , CsuszokS(new DataSource(QStringLiteral("CsuszokS"), CsuszokT, this))
    , CsuszasS(new DataSource(QStringLiteral("CsuszasS"), CsuszasT, this))
    , VersenyS(new DataSource(QStringLiteral("VersenyS"), VersenyT, this))
    , SettingsS(new DataSource(QStringLiteral("SettingsS"), SettingsT, this))
    , IndulokS(new DataSource(QStringLiteral("IndulokS"), IndulokT, this))
    , Rangsor1S(new DataSource(QStringLiteral("Rangsor1S"), Rangsor1T, this))
    , Rangsor2S(new DataSource(QStringLiteral("Rangsor2S"), Rangsor2T, this))
    , Mem1S(new DataSource(QStringLiteral("Mem1S"), Mem1T, this))
    , Mem2S(new DataSource(QStringLiteral("Mem2S"), Mem2T, this))
    , JavitasokS(new DataSource(QStringLiteral("JavitasokS"), JavitasokT, this))
{
    // Gives the engine an object name equal to its member name, like the names passed to the other
    // objects.
    Connection->setObjectName(QStringLiteral("Connection"));
    using T = FieldType;

    // createStatement makes the first field of each table its primary key, so every table list
    // here starts with its AutoInc id.
    CsuszokT->setFields({
        Field::data(QStringLiteral("CsuszoID"), T::AutoInc).hidden(),
        Field::data(QStringLiteral("Rajtszám"), T::Integer).label(QStringLiteral("Nevezés")).width(4),
        Field::data(QStringLiteral("Név"), T::Text, 50).width(22),
    });

    // The lookups come after all the data fields, as createStatement's separators require. Both
    // take CsuszoID from the run and show the participant's start number and name.
    CsuszasT->setFields({
        Field::data(QStringLiteral("CsuszasID"), T::AutoInc).hidden(),
        Field::data(QStringLiteral("Időpont"), T::DateTime).width(8).format(QStringLiteral("HH:NN:SS")),
        Field::data(QStringLiteral("Idő"), T::DateTime).width(5).format(SsZzz),
        Field::data(QStringLiteral("CsuszoID"), T::Integer).hidden(),
        Field::data(QStringLiteral("Lejtra"), T::Text, 5).hidden(),
        participantLookup(QStringLiteral("Rajtszám"), T::Integer, QStringLiteral("CsuszoID"), CsuszokT,
                          QStringLiteral("Rajtszám"))
            .width(4),
        participantLookup(QStringLiteral("Név"), T::Text, QStringLiteral("CsuszoID"), CsuszokT, QStringLiteral("Név"), 50),
    });

    VersenyT->setFields({
        Field::data(QStringLiteral("VersenyID"), T::AutoInc).hidden(),
        Field::data(QStringLiteral("Verseny"), T::Text, 255).width(25),
        Field::data(QStringLiteral("Időpont"), T::DateTime),
        Field::data(QStringLiteral("Megjegyzés"), T::Memo),
    });

    SettingsT->setFields({
        Field::data(QStringLiteral("Id"), T::AutoInc),
        Field::data(QStringLiteral("Ip"), T::Text, 20),
        Field::data(QStringLiteral("InpAddr"), T::Integer),
        Field::data(QStringLiteral("OutAddr"), T::Integer),
        // The shortest plausible time of each slide, in hundredths; empty: every time is taken as it is.
        Field::data(Texts::MinTimeRed, T::Integer),
        Field::data(Texts::MinTimeYellow, T::Integer),
    });

    // IndulokT stores its own copies of name, time, start number and slide as data fields and has
    // no lookups, so its rows do not depend on CsuszokT.
    IndulokT->setFields({
        Field::data(QStringLiteral("InduloID"), T::AutoInc).hidden(),
        Field::data(QStringLiteral("VersenyID"), T::Integer).hidden(),
        Field::data(QStringLiteral("Helyezés"), T::Integer),
        Field::data(QStringLiteral("Név"), T::Text, 50),
        Field::data(QStringLiteral("Idő"), T::DateTime).width(5).format(SsZzz),
        Field::data(QStringLiteral("Rajtszám"), T::Text, 4),
        Field::data(QStringLiteral("Lejtra"), T::Text, 5),
    });
    // Always one race's results; archiving moves the filter to the current race.
    IndulokT->setFilter(QStringLiteral("VersenyID=1"));
    IndulokT->setFiltered(true);

    // Both rankings share one field list and differ only in the slide in their SQL. csid and idő
    // are the column aliases of rankingSql, which mapRows finds regardless of case.
    const struct
    {
        QueryDataSet *query;
        QString slide;
    } rankings[] = {{Rangsor1T, Texts::SlideRed}, {Rangsor2T, Texts::SlideYellow}};
    for (const auto &r : rankings) {
        r.query->setSql(rankingSql(r.slide));
        r.query->setFields({
            Field::data(QStringLiteral("csid"), T::Integer).hidden(),
            Field::data(QStringLiteral("idő"), T::DateTime).width(4).format(SsZzz),
            participantLookup(QStringLiteral("Rajtszám"), T::Integer, QStringLiteral("csid"), CsuszokT,
                              QStringLiteral("Rajtszám"))
                .width(3),
            participantLookup(QStringLiteral("Név"), T::Text, QStringLiteral("csid"), CsuszokT, QStringLiteral("Név"), 50)
                .width(25),
        });
    }

    // One row per correction; a voided or doubtful run is kept here whole (its id, moment, time,
    // participant and slide), so that restoring or accepting it loses nothing. Newest first.
    namespace C = Texts::Corrections;
    // The stored participant columns hold only ids; the four lookups turn the old and new ids into
    // start numbers and names through CsuszokT.
    JavitasokT->setFields({
        Field::data(C::Id, T::AutoInc).hidden(),
        Field::data(C::When, T::DateTime).label(QStringLiteral("Javítva")).width(8).format(QStringLiteral("HH:NN:SS")),
        Field::data(C::Action, T::Text, 20).width(14),
        Field::data(C::RunId, T::Integer).hidden(),
        Field::data(C::RunMoment, T::DateTime).label(QStringLiteral("Futam")).width(8).format(QStringLiteral("HH:NN:SS")),
        Field::data(C::Slide, T::Text, 5).width(5),
        Field::data(C::Time, T::DateTime).width(5).format(SsZzz),
        Field::data(C::OldParticipant, T::Integer).hidden(),
        Field::data(C::NewParticipant, T::Integer).hidden(),
        Field::data(C::Reason, T::Text, 255).width(20),
        Field::data(C::Settles, T::Integer).hidden(),
        Field::data(C::RaceId, T::Integer).hidden(),
        participantLookup(QStringLiteral("RégiRajtszám"), T::Integer, C::OldParticipant, CsuszokT, QStringLiteral("Rajtszám"))
            .label(QStringLiteral("Régi")).width(4),
        participantLookup(QStringLiteral("RégiNév"), T::Text, C::OldParticipant, CsuszokT, QStringLiteral("Név"), 50)
            .label(QStringLiteral("Régi név")).width(14),
        participantLookup(QStringLiteral("ÚjRajtszám"), T::Integer, C::NewParticipant, CsuszokT, QStringLiteral("Rajtszám"))
            .label(QStringLiteral("Új")).width(4),
        participantLookup(QStringLiteral("ÚjNév"), T::Text, C::NewParticipant, CsuszokT, QStringLiteral("Név"), 50)
            .label(QStringLiteral("Új név")).width(14),
    });
    // The race page lists the corrections of the race being run (archiving gives them its race id).
    JavitasokT->setFilter(C::RaceId + QLatin1Char('='));
    JavitasokT->setFiltered(true);
    JavitasokT->setSort(C::Id + QStringLiteral(" DESC"));

    // The two current-runner records live only in memory. They are not in tables(), so no table is
    // provisioned for them.
    const struct
    {
        MemDataSet *record;
        QString id;
        QString time;
    } runners[] = {{Mem1T, QStringLiteral("Csuszo1ID"), QStringLiteral("Ido1")},
                   {Mem2T, QStringLiteral("Csuszo2ID"), QStringLiteral("Ido2")}};
    for (const auto &r : runners) {
        // The lookups key on each record's own id field, Csuszo1ID or Csuszo2ID.
        r.record->setFields({
            Field::data(r.id, T::Integer),
            Field::data(r.time, T::DateTime).width(5).format(SsZzz),
            participantLookup(QStringLiteral("Rajtszam"), T::Integer, r.id, CsuszokT, QStringLiteral("Rajtszám")),
            participantLookup(QStringLiteral("Nev"), T::Text, r.id, CsuszokT, QStringLiteral("Név"), 50),
        });
    }
}

// The slide is written inside double quotes in Jet style, and toSqlite later turns them into
// single quotes: "piros" gives lejtra='piros'. The query keeps each participant's smallest time on
// that slide and sorts the smallest first.
QString StationData::rankingSql(const QString &slide)
{
    return QStringList{
        QStringLiteral("select csúszás.csuszoid as csid, "),
        QStringLiteral("min(csúszás.idő) as idő "),
        QStringLiteral("from csúszás"),
        QStringLiteral("where csúszás.lejtra=\"") + slide + QLatin1Char('"'),
        QStringLiteral("group by csúszás.csuszoid"),
        QStringLiteral("order by min(csúszás.idő)"),
    }.join(QLatin1Char('\n'));
}

bool StationData::OpenTable(TableDataSet *T, QString *error)
{
    // The shared errorLog receives the CREATE, ALTER and open failures; only listing or probing
    // failures come back through the return value and *error.
    return Provisioning::OpenTable(T, errorLog, error);
}

QList<TableDataSet *> StationData::tables() const
{
    return {CsuszokT, CsuszasT, VersenyT, SettingsT, IndulokT, JavitasokT};
}

void StationData::closeAll()
{
    // The ranking queries are closed first, then the tables, and the connection last, after every
    // data set that runs statements through it.
    for (DataSet *set : std::initializer_list<DataSet *>{Rangsor1T, Rangsor2T})
        set->close();
    for (TableDataSet *table : tables())
        table->close();
    Connection->close();
}
