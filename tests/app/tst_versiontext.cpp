// The version label: the last two numbers of the build's four-part version.

#include "VersionText.h"

#include <QTest>

class TestVersionText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lastTwoNumbers_data()
    {
        // Malformed versions give an empty label, never a partial one.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four parts") << "1.2.3.4" << "3.4";
        QTest::newRow("this build's kind") << "1.0.0.1" << "0.1";
        QTest::newRow("largest words") << "1.2.65535.65535" << "65535.65535";
        // Parts are read as numbers, so leading zeros are dropped.
        QTest::newRow("leading zeros as numbers") << "1.2.03.004" << "3.4";
        QTest::newRow("no version") << "" << "";
        QTest::newRow("three parts") << "1.2.3" << "";
        QTest::newRow("five parts") << "1.2.3.4.5" << "";
        QTest::newRow("not a number") << "1.2.x.4" << "";
        // One past 65535, the largest part accepted above, so the whole label is refused.
        QTest::newRow("beyond a word") << "1.2.65536.4" << "";
    }

    void lastTwoNumbers()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        QCOMPARE(versionTextOf(version), shown);
    }

    void thisBuildShowsItsOwnVersion()
    {
        // The build passes its own version as STATION_TEST_VERSION; the label shown must be its
        // last two numbers and must not be empty.
        QCOMPARE(VersionText(), versionTextOf(QStringLiteral(STATION_TEST_VERSION)));
        QVERIFY(!VersionText().isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestVersionText)
#include "tst_versiontext.moc"
