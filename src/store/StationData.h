#pragma once

#include "DataSet.h"
#include "Engine.h"
#include "ErrorLog.h"
#include "QueryDataSet.h"
#include "TableDataSet.h"

#include <QObject>

// The station's data: the one database connection, every table and query data set, the two
// current-runner records and their data sources, each under the name the station's windows use
// (object names equal the member names). The field definitions here are the schema: the tables are
// provisioned from them at every start. The main window owns one StationData.
class StationData : public QObject
{
    Q_OBJECT
public:
    explicit StationData(QObject *parent = nullptr);

    // The ranking SQL of a slide ("piros" or "sárga"): six lines, the first two ending in a blank.
    static QString rankingSql(const QString &slide);

    // Provisioning of one table with this object's error log (see Provisioning::OpenTable).
    bool OpenTable(TableDataSet *T, QString *error);

    // The tables in the order the station provisions them at start.
    QList<TableDataSet *> tables() const;

    // Closes every table and query and the connection (the current-runner records stay): the file
    // can then be replaced, and the data opened again as at start-up.
    void closeAll();

    ErrorLog errorLog;
    Engine *const Connection;

    TableDataSet *const CsuszokT;
    TableDataSet *const CsuszasT;
    TableDataSet *const VersenyT;
    TableDataSet *const SettingsT;
    TableDataSet *const IndulokT;
    QueryDataSet *const Rangsor1T;
    QueryDataSet *const Rangsor2T;
    MemDataSet *const Mem1T;
    MemDataSet *const Mem2T;
    // Corrections of runs and doubtful times ("Javítások"): every change to a run, and every run held
    // out of the rankings, with the whole run kept.
    TableDataSet *const JavitasokT;

    DataSource *const CsuszokS;
    DataSource *const CsuszasS;
    DataSource *const VersenyS;
    DataSource *const SettingsS;
    DataSource *const IndulokS;
    DataSource *const Rangsor1S;
    DataSource *const Rangsor2S;
    DataSource *const Mem1S;
    DataSource *const Mem2S;
    DataSource *const JavitasokS;
};
