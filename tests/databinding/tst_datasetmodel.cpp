/*
 * Exercises the table model and grid bound to an in-memory participant data set through a data
 * source. Columns, headers and rows follow the data set's fields and state, and edits and re-sorts
 * reach the model at once. The grid's current row and the data set's record position stay in step
 * in both directions.
 */
#include "DataGrid.h"
#include "DataSetModel.h"
#include "fixtures.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

class TestDataSetModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnsRowsAndUpdates()
    {
        MemDataSet people(QStringLiteral("CsuszokT"));
        DataSource source(QStringLiteral("CsuszokS"), &people);
        DataSetModel model;
        // The tester checks the model's consistency on every change the test makes, so it is
        // created before the data source is set.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDataSource(&source);
        QCOMPARE(model.rowCount(), 0); // closed

        fillParticipants(people, {{1, QStringLiteral("Anna")}, {2, QStringLiteral("Béla")}});
        QCOMPARE(model.columnCount(), 2); // the hidden id is not a column
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nevezés"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Név"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Béla"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        people.first();
        people.edit();
        people.setValue(QStringLiteral("Név"), QStringLiteral("Anikó"));
        // The model reports the change while the row is still being edited, before post.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Anikó"));
        people.post();

        // Descending by number puts Béla (2) ahead of Anikó (1).
        people.setSort(QStringLiteral("Rajtszám DESC"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Béla"));
        people.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void gridFollowsCurrentRowAndOffersTitleClicks()
    {
        MemDataSet people(QStringLiteral("CsuszokT"));
        DataSource source(QStringLiteral("CsuszokS"), &people);
        fillParticipants(people, {{1, QStringLiteral("Anna")}, {2, QStringLiteral("Béla")}, {3, QStringLiteral("Cili")}});
        DataGrid grid;
        grid.setDataSource(&source);
        QCOMPARE(grid.currentIndex().row(), people.recNo());

        people.first();
        QCOMPARE(grid.currentIndex().row(), 0);
        // Setting the grid's current index moves the data set's record to row 2.
        grid.setCurrentIndex(grid.model()->index(2, 0));
        QCOMPARE(people.text(QStringLiteral("Név")), QStringLiteral("Cili"));

        QSignalSpy titles(&grid, &DataGrid::titleClicked);
        // The header signal is raised directly; the emitted title is the field name, not its
        // label.
        grid.horizontalHeader()->sectionClicked(0);
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("Rajtszám"));
    }
};

QTEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
