// The display's geometry from its size registers, where a picture lands on it and in memory, and
// the read of the three size registers on the simulated line.

#include "image/displaygeometry.h"
#include "linkfixture.h"
#include "registers/registermap.h"
#include "texts.h"

#include <QTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

// Each slot takes its rows from the matching _data function, and the link tests build a fresh
// LinkFixture in each row, so no state carries from one row to the next.
class TestDisplayGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizeFromRegisters_data();
    void sizeFromRegisters();
    void placement_data();
    void placement();
    void roomFrom();
    void memory_data();
    void memory();
    void readSendsOneRunOfThreeIndexes_data();
    void readSendsOneRunOfThreeIndexes();
    void readFailures_data();
    void readFailures();
};

void TestDisplayGeometry::sizeFromRegisters_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QSize>("size");
    // Width is (horizontal + 1) times 8 and height is high times 256 plus low plus 1: 0x27 is 39,
    // so 40 times 8 is 320, and 0xEF is 239, so 240 rows.
    QTest::newRow("27 EF 0") << 0x27 << 0xEF << 0 << QSize(320, 240);
    QTest::newRow("all 0") << 0 << 0 << 0 << QSize(8, 1);
    // High 1 and low 0xDF give 256 + 223 + 1 = 480; with every byte FF the width tops out at 2048
    // and the height at 65536.
    QTest::newRow("4F DF 1") << 0x4F << 0xDF << 1 << QSize(640, 480);
    QTest::newRow("all FF") << 0xFF << 0xFF << 0xFF << QSize(2048, 65536);
}

void TestDisplayGeometry::sizeFromRegisters()
{
    QFETCH(int, horizontal);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QSize, size);
    // The int columns are narrowed to the single bytes the registers hold.
    QCOMPARE(displaySize(quint8(horizontal), quint8(low), quint8(high)), size);
}

void TestDisplayGeometry::placement_data()
{
    QTest::addColumn<QSize>("display");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("blockWidth");
    QTest::addColumn<int>("blockHeight");
    QTest::addColumn<QString>("refusal");

    // Refused rows carry zeros for address and block, which placement never reads because it
    // returns first.
    const QSize qvga(320, 240);
    // 160 bytes a row at 4 bits: 16 rows down and 60 pixels in.
    QTest::newRow("4 bits") << qvga << 4 << QSize(200, 120) << QPoint(60, 16) << 2590 << 100 << 120
                            << QString();
    // Block width is in bytes: 320 pixels at 4 bits are 160 bytes, so the whole display is a 160
    // by 240 block from address 0.
    QTest::newRow("the whole display")
        << qvga << 4 << qvga << QPoint(0, 0) << 0 << 160 << 240 << QString();
    // Row 239 times 160 bytes plus 318 / 2 is 38240 + 159 = 38399, the display's last byte; 2
    // pixels at 4 bits fill one byte.
    QTest::newRow("the last byte")
        << qvga << 4 << QSize(2, 1) << QPoint(318, 239) << 38399 << 1 << 1 << QString();
    // 13 pixels at 1 bit take 2 bytes, the second ending inside; 40 bytes a row.
    QTest::newRow("1 bit, a row ending inside a byte")
        << qvga << 1 << QSize(13, 3) << QPoint(8, 2) << 81 << 2 << 3 << QString();
    // 80 bytes a row at 2 bits: one row plus 4 / 4 gives 81, and 7 pixels are 14 bits, so 2 bytes.
    QTest::newRow("2 bits") << qvga << 2 << QSize(7, 5) << QPoint(4, 1) << 81 << 2 << 5
                            << QString();
    // At 8 bits each pixel is one byte, so x needs no alignment and (3, 1) lands at 320 + 3.
    QTest::newRow("8 bits, any x")
        << qvga << 8 << QSize(10, 10) << QPoint(3, 1) << 323 << 10 << 10 << QString();
    // 8191 rows of 2048 bytes plus 2047 is 16777215, the highest 24-bit address.
    QTest::newRow("the largest display's last address")
        << QSize(2048, 65536) << 8 << QSize(1, 1) << QPoint(2047, 8191) << 16777215 << 1 << 1
        << QString();

    // The nearest allowed x values are the multiples of 8 / depth just below and just above.
    QTest::newRow("x between bytes at 4 bits")
        << qvga << 4 << QSize(10, 10) << QPoint(5, 0) << 0 << 0 << 0
        << "The picture cannot start at x 5: at 4 bits per pixel x must fall on a byte, a "
           "multiple of 2. The nearest are 4 and 6.";
    QTest::newRow("x between bytes at 2 bits")
        << qvga << 2 << QSize(10, 10) << QPoint(6, 0) << 0 << 0 << 0
        << "The picture cannot start at x 6: at 2 bits per pixel x must fall on a byte, a "
           "multiple of 4. The nearest are 4 and 8.";
    // The upper neighbour, 320, is offered even though it lies past the last column.
    QTest::newRow("x between bytes at 1 bit")
        << qvga << 1 << QSize(10, 10) << QPoint(319, 0) << 0 << 0 << 0
        << "The picture cannot start at x 319: at 1 bit per pixel x must fall on a byte, a "
           "multiple of 8. The nearest are 312 and 320.";
    // The last column reached is x + width - 1: 200 + 200 - 1 = 399; in the next row 122 gives
    // 321, and 121 + 120 - 1 gives row 240.
    QTest::newRow("past the last column")
        << qvga << 4 << QSize(200, 120) << QPoint(200, 0) << 0 << 0 << 0
        << "A 200 x 120 picture does not fit the 320 x 240 display from (200, 0): it would reach "
           "column 399, beyond the last column 319.";
    QTest::newRow("past the last column and row")
        << qvga << 4 << QSize(200, 120) << QPoint(122, 121) << 0 << 0 << 0
        << "A 200 x 120 picture does not fit the 320 x 240 display from (122, 121): it would "
           "reach column 321, beyond the last column 319 and row 240, beyond the last row 239.";
    // Points off the display, to the right or above it, get the range message instead of a fit
    // message.
    QTest::newRow("outside") << qvga << 4 << QSize(1, 1) << QPoint(320, 0) << 0 << 0 << 0
                             << "The point (320, 0) lies outside the 320 x 240 display: x runs "
                                "from 0 to 319, y from 0 to 239.";
    QTest::newRow("above") << qvga << 4 << QSize(1, 1) << QPoint(0, -1) << 0 << 0 << 0
                           << "The point (0, -1) lies outside the 320 x 240 display: x runs "
                              "from 0 to 319, y from 0 to 239.";
    // Row 8192 at 2048 bytes a row is 2^24, one past the last address.
    QTest::newRow("beyond 24-bit display addresses")
        << QSize(2048, 65536) << 8 << QSize(1, 1) << QPoint(0, 8192) << 0 << 0 << 0
        << "The display address of (0, 8192) would be 16777216, beyond the last address "
           "16777215.";
}

void TestDisplayGeometry::placement()
{
    QFETCH(QSize, display);
    QFETCH(int, depth);
    QFETCH(QSize, picture);
    QFETCH(QPoint, at);
    QFETCH(int, address);
    QFETCH(int, blockWidth);
    QFETCH(int, blockHeight);
    QFETCH(QString, refusal);

    const PlacementResult placed =
        placePicture({display.width(), display.height(), depth}, picture, at);
    // The refusal text is compared word for word, and ok() must hold exactly when it is empty.
    QCOMPARE(placed.refusal, refusal);
    QCOMPARE(placed.ok(), refusal.isEmpty());
    if (!placed.ok()) {
        // The refusal about the byte needs no display: it can come before anything is sent.
        if (refusal.startsWith(QLatin1String("The picture cannot start")))
            QCOMPARE(byteRefusal(at.x(), depth), refusal);
        return;
    }
    // When a placement succeeds, the byte check on its own must not object either.
    QCOMPARE(byteRefusal(at.x(), depth), QString());
    QCOMPARE(placed.placement.displayAddress, quint32(address));
    QCOMPARE(placed.placement.blockWidth, blockWidth);
    QCOMPARE(placed.placement.blockHeight, blockHeight);
}

// The largest picture that fits from a point: up to the last column and row, none outside.
void TestDisplayGeometry::roomFrom()
{
    const DisplayGeometry display{320, 240, 4};
    QCOMPARE(display.roomFrom(QPoint(0, 0)), QSize(320, 240));
    // The room is the width and height left from the point: 320 - 60 = 260 and 240 - 16 = 224.
    QCOMPARE(display.roomFrom(QPoint(60, 16)), QSize(260, 224));
    QCOMPARE(display.roomFrom(QPoint(319, 239)), QSize(1, 1));
    QVERIFY(display.roomFrom(QPoint(320, 0)).isEmpty());
    const QSize room = display.roomFrom(QPoint(60, 16));
    // The room fits exactly, and one more row is refused.
    QVERIFY(placePicture(display, room, QPoint(60, 16)).ok());
    QVERIFY(!placePicture(display, room + QSize(0, 1), QPoint(60, 16)).ok());
}

void TestDisplayGeometry::memory_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("refusal");
    // The last address is address plus bytes minus 1, so a 38400-byte screen from 0 ends at 38399.
    QTest::newRow("a screen from 0") << 0 << 38400 << 38399 << QString();
    QTest::newRow("one byte at the last address") << 16777215 << 1 << 16777215 << QString();
    QTest::newRow("up to the last address") << 16777116 << 100 << 16777215 << QString();
    // 16777116 + 101 would end at 16777216; the last column in this row is never read.
    QTest::newRow("one byte too many")
        << 16777116 << 101 << 0
        << "The image does not fit in the module's memory: 101 bytes from address 16777116 "
           "would end at 16777216, beyond the last address 16777215.";
}

void TestDisplayGeometry::memory()
{
    QFETCH(int, address);
    QFETCH(int, bytes);
    QFETCH(int, last);
    QFETCH(QString, refusal);

    const MemoryRange range = memoryRange(quint32(address), bytes);
    QCOMPARE(range.refusal, refusal);
    // The bounds are checked only when the range is accepted.
    if (range.ok()) {
        QCOMPARE(range.first, quint32(address));
        QCOMPARE(range.last, quint32(last));
    }
}

void TestDisplayGeometry::readSendsOneRunOfThreeIndexes_data()
{
    QTest::addColumn<QByteArray>("registers"); // 3, 4 and 5
    QTest::addColumn<QSize>("size");
    // With no bytes given, the module keeps its own registers, which read back as 320 by 240;
    // bytes 3, 6 and 21 give width 4 times 8 = 32 and height 21 times 256 + 6 + 1 = 5383.
    QTest::newRow("the simulator's start") << QByteArray() << QSize(320, 240);
    // Values that look like the escape, ACK and NAK are values all the same.
    QTest::newRow("3, ACK, NAK") << QByteArray("\x03\x06\x15", 3) << QSize(32, 5383);
    // Zeros give the smallest display, 8 by 1.
    QTest::newRow("all 0") << QByteArray(3, '\0') << QSize(8, 1);
}

// Lead pair, STX, address, 21, then 3 (escaped), 4 and 5 each answered by its value, the end pair
// and ACK: one run on a port opened for it and closed after.
void TestDisplayGeometry::readSendsOneRunOfThreeIndexes()
{
    QFETCH(QByteArray, registers);
    QFETCH(QSize, size);

    LinkFixture f;
    f.host.address = QStringLiteral("7");
    // Only as many registers as the row gives are set, counting up from index 3.
    for (qsizetype i = 0; i < registers.size(); ++i)
        f.module->reg(3 + int(i)) = quint8(registers.at(i));
    // The module's address register gets the same 7 the host uses, which shows as 07 on the wire.
    f.module->reg(ModuleAddressIndex) = 7;

    const DisplaySizeRead read = readDisplaySize(f.m, f.reporter);
    QCOMPARE(read.outcome, Outcome::Done);
    QCOMPARE(read.size, size);
    QVERIFY(f.reporter.messages.isEmpty());
    // The 11 bytes are the lead pair, STX, address 07, 15 hex for 21, 03 00 for index 3, then 04,
    // 05 and the end pair; the input clears fall at 0, after the 7 bytes up to index 3, at 8 and 9
    // after indexes 4 and 5, and at 11 after the end pair.
    QCOMPARE(f.wire(), hex("03 03 02 07 15 03 00 04 05 03 03"));
    // Each index waits for its value before the next goes out: the input is dropped as each
    // reply is taken, after the opening.
    QCOMPARE(f.line.inputClears(), (QList<qsizetype>{0, 7, 8, 9, 11}));
    // One open, and the port closed afterwards: the read opens and closes the port itself.
    QCOMPARE(f.line.openCount(), 1);
    QVERIFY(!f.m.portOpen());
}

void TestDisplayGeometry::readFailures_data()
{
    QTest::addColumn<QString>("fault");
    // at picks a reply by number: with 2 the wire stops after index 04, and 4 comes only after the
    // whole exchange has been sent.
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QStringList>("messages");
    // A module that failed, or one never reached: tavikctl put exits 1 for the first, 2 for the
    // second.
    QTest::addColumn<Outcome>("outcome");

    // The address byte is 00 in these rows, as none of them sets a host address.
    const QByteArray whole = hex("03 03 02 00 15 03 00 04 05 03 03");
    const QStringList commError{texts::CommError};
    // Replies: the three values, then ACK.
    QTest::newRow("register 4's value missing")
        << "no reply" << 2 << hex("03 03 02 00 15 03 00 04") << commError << Outcome::Failed;
    QTest::newRow("no ACK") << "no reply" << 4 << whole << commError << Outcome::Failed;
    QTest::newRow("NAK for ACK") << "nak" << 4 << whole << commError << Outcome::Failed;
    // With no module on the line, the host sends index 3 and waits in vain for its value.
    QTest::newRow("no module") << "empty" << 0 << hex("03 03 02 00 15 03 00") << commError
                               << Outcome::Failed;
    // 300 is past 255, so nothing is sent and the outcome is NotStarted.
    QTest::newRow("address box out of range")
        << "address" << 0 << QByteArray()
        << QStringList{QStringLiteral("The \"Address\" box must hold a whole "
                                      "number from 0 to 255; it holds \"300\".")}
        << Outcome::NotStarted;
    QTest::newRow("port that does not open")
        << "no port" << 0 << QByteArray()
        << QStringList{QStringLiteral("Cannot open COM1: no serial port is mapped to it.")}
        << Outcome::NotStarted;
}

// A failed read gives no size, says why once, sends nothing after the step that failed and
// leaves the port closed.
void TestDisplayGeometry::readFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(QByteArray, wire);
    QFETCH(QStringList, messages);
    QFETCH(Outcome, outcome);

    LinkFixture f;
    // Short reply timeouts keep the no-reply rows from waiting long.
    f.m.setReplyTimeouts(20ms, 20ms);
    if (fault == QLatin1String("no reply"))
        f.module->faults.noReplyAt = at;
    else if (fault == QLatin1String("nak"))
        f.module->faults.nakAt = at;
    else if (fault == QLatin1String("empty"))
        f.line.setEmpty(1);
    else if (fault == QLatin1String("no port"))
        f.line.setAbsent(1);
    else
        f.host.address = QStringLiteral("300");

    const DisplaySizeRead read = readDisplaySize(f.m, f.reporter);
    QCOMPARE(read.outcome, outcome);
    // The message list is compared whole, so the reason must appear exactly once.
    QCOMPARE(f.reporter.messages, messages);
    QCOMPARE(f.wire(), wire);
    // The port is left closed whichever step failed.
    QVERIFY(!f.m.portOpen());
}

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestDisplayGeometry)
#include "tst_displaygeometry.moc"
