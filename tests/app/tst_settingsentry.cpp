// The operator types the PLC settings into the real main window, on a fresh database: every key of
// "Ip", "InpAddr" and "OutAddr" counts, pasting counts, what was typed is stored exactly, typing not
// yet confirmed is taken when the window closes, and the station exchanges registers with the PLC only
// at addresses the operator has confirmed.

#include "DoubtfulSettings.h"
#include "Engine.h"
#include "MainFrm.h"
#include "RecordingPlc.h"
#include "StationHome.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

enum Field { Ip, InpAddr, OutAddr };
enum class Confirm { Enter, Leave, Close };

} // namespace

Q_DECLARE_METATYPE(Confirm)

class TestSettingsEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<StationHome> m_home;
    std::unique_ptr<TMainForm> m_form;

    // The station on a fresh database, its settings page in front and the window active. The cycle is
    // stopped: nothing the operator types can make it connect anywhere until a test starts it again.
    void startStation(quint16 plcPort = 0)
    {
        if (plcPort) {
            QFile ini(AppPaths::settingsFile());
            QVERIFY(ini.open(QIODevice::WriteOnly));
            QVERIFY(ini.write("[PLC]\nPORT=" + QByteArray::number(plcPort) + '\n') > 0);
        }
        m_form = std::make_unique<TMainForm>();
        m_form->show();
        QTRY_VERIFY(m_form->startupDone());
        m_form->Timer1->stop();
        QVERIFY(m_form->Data->SettingsT->isEmpty());
        m_form->Pages->setCurrentWidget(m_form->TabSheet5);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    QWidget *edit(int field) const
    {
        switch (field) {
        case Ip: return m_form->cxDBTextEdit1;
        case InpAddr: return m_form->cxDBSpinEdit1;
        default: return m_form->cxDBSpinEdit2;
        }
    }

    // The line the operator types into: the text edit itself, or the spin edit's line.
    QLineEdit *line(int field) const
    {
        QWidget *w = edit(field);
        if (auto *l = qobject_cast<QLineEdit *>(w))
            return l;
        return w->findChild<QLineEdit *>();
    }

    // Clicks into the field as the operator does (the click puts the cursor at the end of the text).
    void clickInto(int field)
    {
        QLineEdit *l = line(field);
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(l->width() - 4, l->height() / 2));
        QTRY_VERIFY(edit(field)->hasFocus());
    }

    void confirm(int field, Confirm how) { confirm(edit(field), how); }

    void confirm(QWidget *field, Confirm how)
    {
        switch (how) {
        case Confirm::Enter:
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case Confirm::Leave:
            QTest::keyClick(field, Qt::Key_Tab);
            QTRY_VERIFY(!field->hasFocus());
            break;
        case Confirm::Close:
            QVERIFY(m_form->close());
            break;
        }
    }

    // The Settings table as the database holds it: one row of texts, null shown as "<null>".
    QStringList stored() const
    {
        Engine::Result result;
        QString error;
        if (!m_form->Data->Connection->query(QStringLiteral("SELECT Ip, InpAddr, OutAddr FROM Settings"), {}, &result,
                                             &error))
            return {QStringLiteral("error: ") + error};
        QStringList out;
        for (const QVariantList &row : std::as_const(result.rows))
            for (const QVariant &v : row)
                out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return out;
    }

    static QStringList row(const QString &ip, const QString &inp, const QString &out)
    {
        return {ip, inp, out};
    }

    // Waits for `count` more ticks of the cycle.
    void ticks(QSignalSpy &spy, int count)
    {
        const qsizetype until = spy.size() + count;
        QTRY_VERIFY_WITH_TIMEOUT(spy.size() >= until, 20000);
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<StationHome>();
        QVERIFY(m_home->isValid());
    }

    void cleanup()
    {
        m_form.reset();
        const QStringList shown = m_home->dialogs().texts();
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
        m_home.reset();
    }

    void everyKeyIsStored_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<Confirm>("how");
        QTest::addColumn<QStringList>("expected");

        const QString none = QStringLiteral("<null>");
        QTest::newRow("Ip, Enter") << int(Ip) << "192.168.0.10" << Confirm::Enter << row("192.168.0.10", none, none);
        QTest::newRow("Ip, leaving the field") << int(Ip) << "127.0.0.1" << Confirm::Leave << row("127.0.0.1", none, none);
        QTest::newRow("Ip, window closed") << int(Ip) << "10.0.0.7" << Confirm::Close << row("10.0.0.7", none, none);
        QTest::newRow("InpAddr, Enter") << int(InpAddr) << "100" << Confirm::Enter << row(none, "100", none);
        QTest::newRow("InpAddr, leaving the field") << int(InpAddr) << "4321" << Confirm::Leave << row(none, "4321", none);
        QTest::newRow("InpAddr, window closed") << int(InpAddr) << "250" << Confirm::Close << row(none, "250", none);
        QTest::newRow("OutAddr, Enter") << int(OutAddr) << "200" << Confirm::Enter << row(none, none, "200");
        QTest::newRow("OutAddr, leaving the field") << int(OutAddr) << "7" << Confirm::Leave << row(none, none, "7");
        QTest::newRow("OutAddr, window closed") << int(OutAddr) << "70000" << Confirm::Close << row(none, none, "70000");
    }

    void everyKeyIsStored()
    {
        QFETCH(int, field);
        QFETCH(QString, keys);
        QFETCH(Confirm, how);
        QFETCH(QStringList, expected);
        startStation();

        clickInto(field);
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keyClick(edit(field), keys.at(i).toLatin1());
            // The field keeps what the operator typed and the cursor where the typing goes on.
            QCOMPARE(line(field)->text(), keys.left(i + 1));
            QCOMPARE(line(field)->cursorPosition(), i + 1);
        }
        QCOMPARE(stored(), QStringList()); // nothing stored before it is confirmed
        confirm(field, how);

        QCOMPARE(stored(), expected);
        QCOMPARE(m_form->Data->SettingsT->state(), DataSet::State::Browse);
        QCOMPARE(line(field)->text(), keys);
    }

    void pastedTextIsStored_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        const QString none = QStringLiteral("<null>");
        QTest::newRow("Ip") << int(Ip) << "192.168.0.10" << row("192.168.0.10", none, none);
        QTest::newRow("InpAddr") << int(InpAddr) << "250" << row(none, "250", none);
        QTest::newRow("OutAddr") << int(OutAddr) << "200" << row(none, none, "200");
    }

    void pastedTextIsStored()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        startStation();

        QGuiApplication::clipboard()->setText(text);
        clickInto(field);
        QTest::keyClick(edit(field), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line(field)->text(), text);
        QTest::keyClick(edit(field), Qt::Key_Return);
        QCOMPARE(stored(), expected);
    }

    void typingOverAStoredAddress_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");

        QTest::newRow("InpAddr 250 over 200") << int(InpAddr) << "200" << "250";
        QTest::newRow("InpAddr 4321 over 100") << int(InpAddr) << "100" << "4321";
        QTest::newRow("OutAddr 150 over 100") << int(OutAddr) << "100" << "150";
        QTest::newRow("Ip over another address") << int(Ip) << "10.0.0.1" << "10.0.0.22";
    }

    void typingOverAStoredAddress()
    {
        QFETCH(int, field);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        startStation();

        clickInto(field);
        QTest::keyClicks(edit(field), before);
        QTest::keyClick(edit(field), Qt::Key_Return);
        QCOMPARE(stored().value(field), before);

        // Over the whole text, as an operator does after selecting it.
        QTest::keyClick(edit(field), Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keyClick(edit(field), keys.at(i).toLatin1());
            QCOMPARE(line(field)->text(), keys.left(i + 1));
            QCOMPARE(line(field)->cursorPosition(), i + 1);
            QCOMPARE(stored().value(field), before); // stored only when confirmed
        }
        QTest::keyClick(edit(field), Qt::Key_Return);
        QCOMPARE(stored().value(field), keys);
        QCOMPARE(stored().size(), 3); // still the one row
    }

    void shortestTimeIsStored_data()
    {
        QTest::addColumn<Confirm>("how");
        QTest::newRow("Enter") << Confirm::Enter;
        QTest::newRow("leaving the field") << Confirm::Leave;
        QTest::newRow("window closed") << Confirm::Close;
    }

    // The red slide's shortest plausible time, typed in seconds on a fresh database: stored in
    // hundredths in the one Settings row, however the operator confirms it.
    void shortestTimeIsStored()
    {
        QFETCH(Confirm, how);
        startStation();
        auto *field = m_form->findChild<MinTimeEdit *>(QStringLiteral("MinIdo1"));
        QVERIFY(field);
        QLineEdit *text = field->findChild<QLineEdit *>();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier); // over "nincs"
        QTest::keyClicks(field, QStringLiteral("3") + field->locale().decimalPoint() + QStringLiteral("25"));
        confirm(field, how);

        Engine::Result result;
        QString error;
        QVERIFY2(m_form->Data->Connection->query(QStringLiteral("SELECT MinIdő1, MinIdő2 FROM Settings"), {}, &result, &error),
                 qPrintable(error));
        QCOMPARE(result.rows.size(), 1);
        QCOMPARE(result.rows.first().at(0).toInt(), 325);
        QVERIFY(result.rows.first().at(1).isNull());
    }

    void exchangesUseConfirmedAddressesOnly_data()
    {
        QTest::addColumn<bool>("personsPace");
        QTest::newRow("fast") << false;
        QTest::newRow("at a person's pace") << true;
    }

    void exchangesUseConfirmedAddressesOnly()
    {
        QFETCH(bool, personsPace);
        RecordingPlc plc;
        QVERIFY(plc.listen());
        startStation(plc.port());
        QSignalSpy tick(m_form->Timer1, &QTimer::timeout);
        const auto type = [&](int field, const QString &keys) {
            for (const QChar c : keys) {
                QTest::keyClick(edit(field), c.toLatin1());
                if (personsPace)
                    ticks(tick, 2); // the cycle makes its exchanges between two keys
                if (QTest::currentTestFailed())
                    return;
            }
        };

        // The address is typed and checked while the cycle stands still, so that the station can
        // never connect anywhere but here.
        clickInto(Ip);
        QTest::keyClicks(edit(Ip), QStringLiteral("127.0.0.1"));
        QTest::keyClick(edit(Ip), Qt::Key_Return);
        QCOMPARE(stored(), row(QStringLiteral("127.0.0.1"), QStringLiteral("<null>"), QStringLiteral("<null>")));
        m_form->Timer1->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_form->Panel1->caption(), QStringLiteral("Connected"), 20000);
        ticks(tick, 6);
        // No register address yet: no exchange in either direction.
        QCOMPARE(plc.requests, QList<RecordingPlc::Request>());

        clickInto(InpAddr);
        type(InpAddr, QStringLiteral("250"));
        ticks(tick, 2);
        QCOMPARE(plc.requests, QList<RecordingPlc::Request>()); // typed, not confirmed
        QTest::keyClick(edit(InpAddr), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(plc.of(3).size() >= 2, 20000);

        clickInto(OutAddr);
        type(OutAddr, QStringLiteral("200"));
        QTest::keyClick(edit(OutAddr), Qt::Key_Tab); // leaving the field confirms it
        QTRY_VERIFY_WITH_TIMEOUT(plc.of(16).size() >= 2, 20000);

        // A new input address typed over the old one: the old one is used until the new one is confirmed.
        clickInto(InpAddr);
        QTest::keyClick(edit(InpAddr), Qt::Key_A, Qt::ControlModifier);
        type(InpAddr, QStringLiteral("4321"));
        ticks(tick, 4);
        QTest::keyClick(edit(InpAddr), Qt::Key_Return);
        const qsizetype confirmedAt = plc.requests.size();
        QTRY_VERIFY_WITH_TIMEOUT(plc.of(3).size() >= 2 && plc.of(3).last().address == 4321, 20000);

        QCOMPARE(stored(), row(QStringLiteral("127.0.0.1"), QStringLiteral("4321"), QStringLiteral("200")));
        // Every read asked for six registers at a confirmed address, the new one only after it was
        // confirmed; every write for three registers at 200.
        bool newAddress = false;
        for (qsizetype i = 0; i < plc.requests.size(); ++i) {
            const RecordingPlc::Request r = plc.requests.at(i);
            const QByteArray what = QByteArray::number(r.function) + " at " + QByteArray::number(r.address) + " x"
                + QByteArray::number(r.count);
            if (r.function == 16) {
                QVERIFY2(r.address == 200 && r.count == 3, what.constData());
                continue;
            }
            QVERIFY2(r.function == 3 && r.count == 6, what.constData());
            if (r.address == 4321) {
                QVERIFY2(i >= confirmedAt, "the new address was used before it was confirmed");
                newAddress = true;
            } else {
                QVERIFY2(r.address == 250 && !newAddress, what.constData());
            }
        }
        QVERIFY(newAddress);
    }
};

QTEST_MAIN(TestSettingsEntry)
#include "tst_settingsentry.moc"
