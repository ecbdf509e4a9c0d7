// placeholder
#include <QTest>
class TestPlcLink : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestPlcLink)
#include "tst_PlcLink.moc"
