#include <QTest>
class TestPlcSim : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestPlcSim)
#include "tst_PlcSim.moc"
