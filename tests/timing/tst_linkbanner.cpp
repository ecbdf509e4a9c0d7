#include "StationFixture.h"

#include "../plc/FakePlc.h"

#include "LinkBanner.h"
#include "TimingTexts.h"

#include <QAccessible>

// The race page's link warning over a windowless station: when it speaks, what it says first when
// several things are wrong, which slides it names, and that it goes when the link is well. The PLC is a
// server on 127.0.0.1 that answers each request with the frame the test gives it.
class TestLinkBanner : public QObject
{
    Q_OBJECT
    using Slide = LaneCycle::Slide;

private Q_SLOTS:
    void init();
    void cleanup();
    void silentInFreeTrackMode();
    void namesWhatIsWrongAndTheArmedSlides();
    void refusalComesFirst();
    void screenReadersGetTheWarning();

private:
    // Sends a read (or a write) and has the PLC answer it with `pdu` (function code onwards).
    bool exchange(bool write, const QByteArray &pdu)
    {
        fake->received.clear();
        if (!(write ? f->plc->WriteRegisters(200, {1, 2, 0}) : f->plc->ReadHoldingRegisters(100, 6)))
            return false;
        if (!QTest::qWaitFor([&] { return fake->received.size() >= 12; }))
            return false;
        const QByteArray head = fake->received.left(4);
        fake->send(head + char(0) + char(1 + pdu.size()) + char(0xFF) + pdu);
        return QTest::qWaitFor([&] { return !f->link->waitingForReply(); });
    }
    bool readReply() { return exchange(false, QByteArray::fromHex("03 0C") + QByteArray(12, '\0')); }

    std::unique_ptr<FakePlc> fake;
    std::unique_ptr<StationFixture> f;
    std::unique_ptr<LinkBanner> banner;
    int anna = 0, bela = 0;
};

void TestLinkBanner::init()
{
    fake = std::make_unique<FakePlc>();
    QVERIFY(fake->listen());
    f = std::make_unique<StationFixture>();
    QVERIFY(f->setUp());
    f->link->setPort(fake->port());
    anna = f->addParticipant(1, QStringLiteral("Anna"));
    bela = f->addParticipant(2, QStringLiteral("Béla"));
    banner = std::make_unique<LinkBanner>(f->link.get(), f->cycle.get());
}

void TestLinkBanner::cleanup()
{
    banner.reset();
    f.reset();
    fake.reset();
}

void TestLinkBanner::silentInFreeTrackMode()
{
    QSignalSpy changes(banner.get(), &LinkBanner::noticeChanged);
    f->tick(3); // no PLC address: nothing is tried
    QVERIFY(f->link->linkDown());
    QCOMPARE(banner->notice(), QString());
    QVERIFY(banner->isHidden());
    QCOMPARE(changes.size(), 0);
}

void TestLinkBanner::namesWhatIsWrongAndTheArmedSlides()
{
    QSignalSpy changes(banner.get(), &LinkBanner::noticeChanged);
    f->cycle->VersenyVanBtnClick(true);
    QCOMPARE(banner->notice(), TimingTexts::LinkClosed);
    QVERIFY(!banner->isHidden());

    f->choose(Slide::Red, anna);
    f->cycle->arm(Slide::Red);
    QCOMPARE(banner->notice(), TimingTexts::LinkClosed + QLatin1Char(' ') + TimingTexts::LinkAffectedSlide.arg("piros"));
    f->choose(Slide::Yellow, bela);
    f->cycle->arm(Slide::Yellow);
    QCOMPARE(banner->notice(),
             TimingTexts::LinkClosed + QLatin1Char(' ') + TimingTexts::LinkAffectedSlides.arg("piros", "sárga"));

    // The PLC answers: all is well, whatever is armed.
    f->link->connectTo(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(f->plc->State(), TraModBusTCPClient::SocketState::Connected);
    QCOMPARE(banner->notice(),
             TimingTexts::LinkClosed + QLatin1Char(' ') + TimingTexts::LinkAffectedSlides.arg("piros", "sárga"));
    QVERIFY(readReply());
    QCOMPARE(banner->notice(), QString());
    QVERIFY(banner->isHidden());

    // No answer for the PLC ok period (the link's count of ticks; the cycle's exchanges stay out of it).
    for (int i = 0; i < PlcLink::HealthTicks - 1; ++i)
        f->link->tick();
    QCOMPARE(banner->notice(), QString());
    f->link->tick();
    QCOMPARE(banner->notice(),
             TimingTexts::LinkSilent + QLatin1Char(' ') + TimingTexts::LinkAffectedSlides.arg("piros", "sárga"));
    QVERIFY(readReply());
    QCOMPARE(banner->notice(), QString());

    // The PLC hangs up: the link is down until it answers a read on a new connection.
    fake->closePeer();
    QTRY_COMPARE(f->plc->State(), TraModBusTCPClient::SocketState::Closed);
    QCOMPARE(banner->notice(),
             TimingTexts::LinkClosed + QLatin1Char(' ') + TimingTexts::LinkAffectedSlides.arg("piros", "sárga"));
    f->link->connectTo(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(f->plc->State(), TraModBusTCPClient::SocketState::Connected);
    QVERIFY(!banner->notice().isEmpty());
    QVERIFY(readReply());
    QCOMPARE(banner->notice(), QString());

    // Free track: nothing to warn about.
    for (int i = 0; i < PlcLink::HealthTicks; ++i)
        f->link->tick();
    QVERIFY(!banner->notice().isEmpty());
    f->cycle->VersenyVanBtnClick(false);
    QCOMPARE(banner->notice(), QString());
    QCOMPARE(changes.last().at(0).toString(), QString());
}

void TestLinkBanner::refusalComesFirst()
{
    f->link->connectTo(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(f->plc->State(), TraModBusTCPClient::SocketState::Connected);
    f->cycle->VersenyVanBtnClick(true);
    f->choose(Slide::Yellow, bela);
    f->cycle->arm(Slide::Yellow);
    QVERIFY(readReply());
    QCOMPARE(banner->notice(), QString());
    const QString yellow = QLatin1Char(' ') + TimingTexts::LinkAffectedSlide.arg("sárga");

    // The handshake write refused, while reads are answered.
    QVERIFY(exchange(true, QByteArray::fromHex("90 02")));
    QCOMPARE(banner->notice(), TimingTexts::LinkWriteRefused.arg(2) + yellow);
    QVERIFY(readReply());
    QCOMPARE(banner->notice(), TimingTexts::LinkWriteRefused.arg(2) + yellow);
    // Reads refused as well, and then the PLC ok period over: the write still comes first.
    QVERIFY(exchange(false, QByteArray::fromHex("83 04")));
    for (int i = 0; i < PlcLink::HealthTicks; ++i)
        f->link->tick();
    QCOMPARE(banner->notice(), TimingTexts::LinkWriteRefused.arg(2) + yellow);
    // The write is taken again: the read refusal is what is left; then reads are answered too.
    QVERIFY(exchange(true, QByteArray::fromHex("10 00C8 0003")));
    QCOMPARE(banner->notice(), TimingTexts::LinkReadRefused.arg(4) + yellow);
    // Reads are answered again after the PLC ok period ran out: straight to nothing, never by way of
    // "no answer".
    QVERIFY(!f->link->HandlePLC());
    QSignalSpy changes(banner.get(), &LinkBanner::noticeChanged);
    QVERIFY(readReply());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(banner->notice(), QString());
}

void TestLinkBanner::screenReadersGetTheWarning()
{
    f->cycle->VersenyVanBtnClick(true);
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(banner.get());
    QVERIFY(a11y);
    QCOMPARE(a11y->text(QAccessible::Name), TimingTexts::LinkBannerName);
    QCOMPARE(a11y->text(QAccessible::Description), TimingTexts::LinkClosed);
}

QTEST_MAIN(TestLinkBanner)
#include "tst_linkbanner.moc"
