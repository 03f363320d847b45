#include "image/imagetransfer.h"
#include "link/exchangesession.h"
#include "linkfixture.h"
#include "startup/devicesearch.h"
#include "texts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

class TestLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exampleFrames();
    void escapes_data();
    void escapes();
    void pacedStream_data();
    void pacedStream();
    void pacedStreamMissingDc4();
    void everyByteValueRoundTrips();
    void twoByteChunkGivesFirst();
    void storedChunk_data();
    void storedChunk();
    void lateReplyIsNotTheNextExchangesReply();
    void zeroByteIsAReply();
    void emptyAndLineNotificationsChangeNothing();
    void waitLengthFollowsVisibility();
    void unpluggedPortEndsWait();
    void abortEndsWaitAndLaterWaits();
    void setupportReopens();
    void missingPortIsReported();
    void exchangeGuardRefusesSecond();
    void addressIsReadAtEveryFrame();
};

// The three frames every reader of the protocol knows, typed from the protocol description.
void TestLink::exampleFrames()
{
    LinkFixture f;
    f.host.address = QStringLiteral("0");

    quint8 reply = 0;
    PortError error;
    QVERIFY(probe(f.m, &reply, &error));
    QCOMPARE(reply, ACK);
    QCOMPARE(f.wire(), hex("03 03 02 00 12 00 00 00 03 03"));

    f.line.clearWire();
    f.m.sendstx();
    f.m.sendbyte(CMD_MEMADDR);
    for (char b : le24(771))
        f.m.sendbyte(quint8(b));
    f.m.sendetx();
    QCOMPARE(f.m.getreply(), ACK);
    QCOMPARE(f.wire(), hex("02 00 13 03 00 03 00 00 03 03"));
    QCOMPARE(f.module->memoryAddress(), 771u);

    f.line.clearWire();
    f.m.sendstx();
    f.m.sendbyte(CMD_SHOWBLOCK);
    for (char b : le16(4 - 1) + le16(3 - 1))
        f.m.sendbyte(quint8(b));
    QCOMPARE(f.m.getreply(), DC4);
    QCOMPARE(f.wire(), hex("02 00 14 03 00 00 02 00"));
    f.m.sendetx();
    QCOMPARE(f.m.getreply(), ACK);
}

void TestLink::escapes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("args");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("data 3 gets a fill byte")
        << QStringLiteral("0") << hex("12 03 05") << hex("02 00 12 03 00 05");
    QTest::newRow("address 3 stays single") << QStringLiteral("3") << hex("12") << hex("02 03 12");
    QTest::newRow("address 197379 is 3 0 3 0 3 0")
        << QStringLiteral("0") << le24(197379) << hex("02 00 03 00 03 00 03 00");
    QTest::newRow("fill byte 0 is not escaped")
        << QStringLiteral("0") << hex("00 02 06") << hex("02 00 00 02 06");
}

void TestLink::escapes()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, args);
    QFETCH(QByteArray, expected);
    LinkFixture f;
    f.host.address = address;
    QVERIFY(f.m.setupport());
    f.m.sendstx();
    for (char b : args)
        f.m.sendbyte(quint8(b));
    QCOMPARE(f.wire(), expected);
}

void TestLink::pacedStream_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("positionOfThree"); // -1: no data byte 3
    QTest::addColumn<QList<int>>("dc4After"); // data byte numbers, from 1

    QTest::newRow("1") << 1 << -1 << QList<int>{};
    QTest::newRow("63") << 63 << -1 << QList<int>{};
    QTest::newRow("64") << 64 << -1 << QList<int>{64};
    QTest::newRow("65") << 65 << -1 << QList<int>{65};
    QTest::newRow("128") << 128 << -1 << QList<int>{65, 128};
    QTest::newRow("129") << 129 << -1 << QList<int>{65, 129};
    QTest::newRow("130") << 130 << -1 << QList<int>{65, 129};
    QTest::newRow("65 with a 3 counted once") << 65 << 10 << QList<int>{65};
    QTest::newRow("64 ending in a 3") << 64 << 63 << QList<int>{64};
}

// The host takes each DC4 one data byte after the module's group of 64 is complete, or right after
// the last byte when the data ends on a group boundary.
void TestLink::pacedStream()
{
    QFETCH(int, count);
    QFETCH(int, positionOfThree);
    QFETCH(QList<int>, dc4After);

    LinkFixture f;
    QByteArray data(count, '\x41');
    if (positionOfThree >= 0)
        data[positionOfThree] = 3;

    QVERIFY(f.m.setupport());
    f.m.sendstx();
    f.m.sendbyte(CMD_WRITEMEM);
    const qsizetype header = f.wire().size();
    const qsizetype clearsBefore = f.line.inputClears().size();
    QList<qint64> progress;
    QVERIFY(f.m.sendpaced(data, [&](qint64 i) { progress.append(i); }));
    f.m.sendetx();
    QCOMPARE(f.m.getreply(), ACK);

    // Wire positions at which a reply was taken, turned back into data byte numbers.
    QList<int> taken;
    const QList<qsizetype> clears = f.line.inputClears().mid(clearsBefore);
    for (int k = 0; k < clears.size() - 1; ++k) { // the last one is the ACK after the end pair
        const QByteArray sent = f.wire().mid(header, clears.at(k) - header);
        int dataBytes = 0;
        for (int j = 0; j < sent.size(); ++j) {
            ++dataBytes;
            if (sent.at(j) == 3)
                ++j; // its fill byte
        }
        taken.append(dataBytes);
    }
    QCOMPARE(taken, dc4After);
    QCOMPARE(progress.size(), count);
    QCOMPARE(progress.last(), qint64(count - 1));
    QCOMPARE(f.module->memory(0, quint32(count)), data);
}

void TestLink::pacedStreamMissingDc4()
{
    LinkFixture f;
    f.module->faults.noReplyAt = 2; // the ACK of the memory-address frame is reply 1
    QVERIFY(f.m.setupport());
    f.m.sendetx();
    f.m.sendstx();
    f.m.sendbyte(CMD_MEMADDR);
    for (char b : le24(0))
        f.m.sendbyte(quint8(b));
    f.m.sendetx();
    QCOMPARE(f.m.getreply(), ACK);
    f.m.sendstx();
    f.m.sendbyte(CMD_WRITEMEM);
    QVERIFY(!f.m.sendpaced(QByteArray(200, '\x41')));
    // The stream stops at the byte whose DC4 did not come; no end pair follows.
    QVERIFY(!f.wire().endsWith(hex("03 03")));
    QCOMPARE(f.wire().count('\x41'), 65);
}

// All 256 values, twice over, through the escape and the module's unescaping; and each value as
// the address byte, which goes out as it is.
void TestLink::everyByteValueRoundTrips()
{
    LinkFixture f;
    QByteArray data;
    for (int v = 0; v < 256; ++v)
        data.append(char(v));
    QVERIFY(f.m.setupport());
    f.m.sendstx();
    f.m.sendbyte(CMD_WRITEMEM);
    QVERIFY(f.m.sendpaced(data + data));
    f.m.sendetx();
    QCOMPARE(f.m.getreply(), ACK);
    QCOMPARE(f.module->memory(0, 512), data + data);
    // Only the 3s grew a fill byte: two of them.
    QCOMPARE(f.wire().size(), 3 + 512 + 2 + 2);
    QCOMPARE(f.wire().count(QByteArray("\x03\x00", 2)), 2);

    for (int v = 0; v < 256; ++v) {
        f.line.clearWire();
        f.host.address = QString::number(v);
        f.m.sendstx();
        QCOMPARE(f.wire(), QByteArray(1, char(STX)) + char(v));
    }
}

void TestLink::twoByteChunkGivesFirst()
{
    LinkFixture f;
    f.line.setEmpty(1);
    QVERIFY(f.m.setupport());
    f.line.inject(QByteArray{} + char(DC4) + char(ACK));
    QCOMPARE(f.m.getreply(), DC4);
    QCOMPARE(f.m.getreply(), NOREPLY); // the ACK went with its chunk
}

void TestLink::storedChunk_data()
{
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<quint8>("reply");

    // A byte that arrives between two steps of one operation is the next step's reply.
    QTest::newRow("within the operation") << false << NAK;
    // The next operation starts with no reply waiting.
    QTest::newRow("before the next operation") << true << NOREPLY;
}

void TestLink::storedChunk()
{
    QFETCH(bool, reopened);
    QFETCH(quint8, reply);

    LinkFixture f;
    f.line.setEmpty(1);
    QVERIFY(f.m.setupport());
    f.line.inject(QByteArray(1, char(NAK)));
    QTRY_VERIFY(f.m.gotreply); // arrived while nobody waited
    if (reopened)
        QVERIFY(f.m.setupport());
    QCOMPARE(f.m.getreply(), reply);
}

// A transfer times out; its ACK comes late, while the failure message is up. The next exchange,
// a probe against a module that has gone silent, must not take that ACK as its answer.
void TestLink::lateReplyIsNotTheNextExchangesReply()
{
    LinkFixture f;
    f.module->faults.noReplyAt = 1; // the display address frame draws no ACK in time

    class LateReply final : public RecordingReporter {
    public:
        explicit LateReply(LinkFixture &f)
            : m_f(f)
        {
        }
        void message(const QString &text) override
        {
            RecordingReporter::message(text);
            // A message box pumps events while it is up.
            m_f.line.inject(QByteArray(1, char(ACK)));
            QTRY_VERIFY(m_f.m.gotreply);
        }

    private:
        LinkFixture &m_f;
    } reporter(f);

    const ImageBoxes boxes{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4"),
                           QStringLiteral("3"), false};
    QCOMPARE(transferimage(f.m, boxes, reporter), Outcome::Failed);
    QCOMPARE(reporter.messages, QStringList{texts::NoAck});

    f.line.setEmpty(1);
    quint8 reply = 0xFF;
    PortError error;
    QVERIFY(probe(f.m, &reply, &error));
    QCOMPARE(reply, NOREPLY);
}

void TestLink::zeroByteIsAReply()
{
    LinkFixture f;
    f.line.setEmpty(1);
    QVERIFY(f.m.setupport());
    f.line.inject(QByteArray(1, '\0'));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(f.m.getreply(), quint8(0));
    QVERIFY(clock.elapsed() < 300); // taken as it came, not waited out
    QVERIFY(!f.m.gotreply);
}

void TestLink::emptyAndLineNotificationsChangeNothing()
{
    LinkFixture f;
    f.line.setEmpty(1);
    QVERIFY(f.m.setupport());
    f.m.inbuffer = QByteArray("\x06", 1);
    f.m.OnComm(QByteArray());
    QVERIFY(!f.m.gotreply);
    QCOMPARE(f.m.inbuffer, QByteArray("\x06", 1));

    QSignalSpy events(&f.line, &SerialControl::lineEvent);
    f.line.injectLineEvent(1004); // framing error
    QVERIFY(events.wait(1000));
    QVERIFY(!f.m.gotreply);
    QCOMPARE(f.m.getreply(), NOREPLY);
}

void TestLink::waitLengthFollowsVisibility()
{
    LinkFixture f;
    f.line.setEmpty(1);
    f.m.setReplyTimeouts(400ms, 20ms);
    QVERIFY(f.m.setupport());
    QElapsedTimer clock;

    f.host.visible = false;
    clock.start();
    QCOMPARE(f.m.getreply(), NOREPLY);
    QVERIFY2(clock.elapsed() < 400, "a hidden main window shortens the wait");

    f.host.visible = true;
    clock.restart();
    QCOMPARE(f.m.getreply(), NOREPLY);
    QVERIFY(clock.elapsed() >= 400);
}

void TestLink::unpluggedPortEndsWait()
{
    LinkFixture f;
    f.line.setEmpty(1);
    f.m.setReplyTimeouts(5s, 5s);
    QVERIFY(f.m.setupport());
    QTimer::singleShot(20ms, &f.line, [&] { f.line.unplug(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(f.m.getreply(), NOREPLY);
    QVERIFY(clock.elapsed() < 4000);
    QVERIFY(!f.m.portOpen());
    // Later steps of the exchange find the port closed and do not wait either.
    f.m.sendetx();
    clock.restart();
    QCOMPARE(f.m.getreply(), NOREPLY);
    QVERIFY(clock.elapsed() < 4000);
}

void TestLink::abortEndsWaitAndLaterWaits()
{
    LinkFixture f;
    f.line.setEmpty(1);
    f.m.setReplyTimeouts(5s, 5s);
    QVERIFY(f.m.setupport());
    QTimer::singleShot(20ms, &f.m, [&] { f.m.abort(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(f.m.getreply(), NOREPLY);
    QVERIFY(clock.elapsed() < 4000);
    QVERIFY(f.m.aborted());
    QVERIFY(!f.m.portOpen());
}

void TestLink::setupportReopens()
{
    LinkFixture f;
    QVERIFY(f.m.setupport());
    QCOMPARE(f.line.openCount(), 1);
    f.m.baudrate = 9600;
    f.line.setEmpty(2);
    f.line.setPortNumber(2);
    QVERIFY(f.m.setupport()); // still open from the last operation: closed and opened again
    QCOMPARE(f.line.openCount(), 2);
    QCOMPARE(f.line.portNumber(), 2);
    QCOMPARE(f.line.baudRate(), 9600);
    QVERIFY(f.m.portOpen());
    f.m.closeport();
    QVERIFY(!f.m.portOpen());
}

void TestLink::missingPortIsReported()
{
    LinkFixture f;
    f.line.setPortNumber(3); // nothing there
    PortError error;
    QVERIFY(!f.m.setupport(&error));
    QCOMPARE(error.kind, PortError::NotFound);
    QVERIFY(Link::openErrorText(3, error).contains(QStringLiteral("COM3")));

    const PortError denied{PortError::Permission, QStringLiteral("/dev/ttyUSB0"),
                           QStringLiteral("Permission denied")};
    const QString text = Link::openErrorText(2, denied);
    QVERIFY(text.contains(QStringLiteral("COM2")));
    QVERIFY(text.contains(QStringLiteral("/dev/ttyUSB0")));
#ifdef Q_OS_LINUX
    QVERIFY(text.contains(QStringLiteral("\"dialout\" group")));
#endif
}

void TestLink::exchangeGuardRefusesSecond()
{
    LinkFixture f;
    {
        ExchangeSession first(f.m);
        QVERIFY(first.lock());
        QVERIFY(f.m.busy());
        ExchangeSession second(f.m);
        QVERIFY(!second.lock());
        QCOMPARE(f.host.refusals, 1);
    }
    QVERIFY(!f.m.busy());
    ExchangeSession again(f.m);
    QVERIFY(again.lock());
}

void TestLink::addressIsReadAtEveryFrame()
{
    LinkFixture f;
    QVERIFY(f.m.setupport());
    const QStringList texts = {QStringLiteral(" 7"), QStringLiteral("7x"), QStringLiteral("&H07"),
                               QString(), QStringLiteral("2.5")};
    const QByteArray expected = hex("02 07 02 07 02 07 02 00 02 02");
    for (const QString &text : texts) {
        f.host.address = text;
        f.m.sendstx();
    }
    QCOMPARE(f.wire(), expected);
}

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
