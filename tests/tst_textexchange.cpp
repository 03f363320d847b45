// The character-mode exchanges on the in-process simulated line: their frames, where they wait,
// their messages, and what they refuse before sending anything.

#include "link/exchangesession.h"
#include "link/link.h"
#include "linkfixture.h"
#include "text/textexchange.h"
#include "texts.h"

#include <QTest>
#include <functional>

using namespace tavik;
using namespace tavik::test;

namespace {

using Command = std::function<Outcome(Link &, Reporter &)>;

Command attribute(int size, int foreground, int background)
{
    return [=](Link &l, Reporter &r) {
        return setattribute(l, TextAttribute{size, foreground, background}, r);
    };
}

Command position(int x, int y)
{
    return [=](Link &l, Reporter &r) {
        return setposition(l, x, y, r);
    };
}

Command text(const QString &t)
{
    return [=](Link &l, Reporter &r) {
        return sendtext(l, t, r);
    };
}

const Command clear = [](Link &l, Reporter &r) {
    return cleardisplay(l, r);
};
const Command characterSet = [](Link &l, Reporter &r) {
    return displaycharset(l, r);
};

QByteArray characterSetCodes()
{
    QByteArray codes;
    for (int c = FirstCharacterSetCode; c <= LastCharacterSetCode; ++c)
        codes.append(char(c));
    return codes;
}

} // namespace

Q_DECLARE_METATYPE(Command)

class TestTextExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frames_data();
    void frames();
    void characterSetIsEveryCodeFrom30();
    void failures_data();
    void failures();
    void clickAfterFailureStartsAgain();
    void refusals_data();
    void refusals();
    void refusedWhileAnotherExchangeRuns();
};

void TestTextExchange::frames_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("wire");
    // Offsets in the wire at which the host took a reply (0 is the port's opening).
    QTest::addColumn<QList<qsizetype>>("repliesAt");

    QTest::newRow("position 0 0, no lead pair")
        << position(0, 0) << hex("02 00 19 00 00 03 03") << QList<qsizetype>{0, 7};
    QTest::newRow("position with X 3 escaped")
        << position(3, 60) << hex("02 00 19 03 00 3c 03 03") << QList<qsizetype>{0, 8};
    QTest::newRow("attribute 8x16, 15, 0")
        << attribute(1, 15, 0) << hex("02 00 1a 01 0f 00 03 03") << QList<qsizetype>{0, 8};
    QTest::newRow("attribute with colour 3 escaped")
        << attribute(0, 3, 3) << hex("02 00 1a 00 03 00 03 00 03 03") << QList<qsizetype>{0, 10};
    QTest::newRow("clear: DC4 before the end pair")
        << clear << hex("02 00 1b 03 03") << QList<qsizetype>{0, 3, 5};
    QTest::newRow("empty text: the end pair at once")
        << text(QString()) << hex("03 03 02 00 18 03 03") << QList<qsizetype>{0, 7};
    QTest::newRow("AB, line break, C: a DC4 after each code")
        << text(QStringLiteral("AB\nC")) << hex("03 03 02 00 18 41 42 0d 0a 43 03 03")
        << QList<qsizetype>{0, 6, 7, 8, 9, 10, 12};
}

void TestTextExchange::frames()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, wire);
    QFETCH(QList<qsizetype>, repliesAt);

    LinkFixture f;
    QCOMPARE(command(f.m, f.reporter), Outcome::Done);
    QVERIFY2(f.reporter.messages.isEmpty(), qPrintable(f.reporter.messages.join('\n')));
    QCOMPARE(f.wire(), wire);
    QCOMPARE(f.line.inputClears(), repliesAt);
    // Character-mode commands leave the port open.
    QVERIFY(f.m.portOpen());
}

void TestTextExchange::characterSetIsEveryCodeFrom30()
{
    LinkFixture f;
    QCOMPARE(displaycharset(f.m, f.reporter), Outcome::Done);
    QVERIFY(f.reporter.messages.isEmpty());
    const QByteArray codes = characterSetCodes();
    QCOMPARE(codes.size(), 226);
    QCOMPARE(f.wire(), hex("03 03 02 00 18") + codes + hex("03 03"));
    QCOMPARE(f.module->text().codes, codes);
    // The opening, 226 DC4s and the ACK.
    QCOMPARE(f.line.inputClears().size(), 1 + 227);
    QVERIFY(f.m.portOpen());
}

void TestTextExchange::failures_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("nak"); // NAK, or no reply at all
    QTest::addColumn<int>("faultAt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("text: NAK after the fifth character")
        << text(QStringLiteral("ABCDEFG")) << true << 5 << texts::NoDc4CharacterMode
        << hex("03 03 02 00 18 41 42 43 44 45");
    QTest::newRow("text: no DC4 after the first character")
        << text(QStringLiteral("AB")) << false << 1 << texts::NoDc4CharacterMode
        << hex("03 03 02 00 18 41");
    QTest::newRow("text: no ACK after the end pair")
        << text(QStringLiteral("AB")) << true << 3 << texts::NoAck
        << hex("03 03 02 00 18 41 42 03 03");
    QTest::newRow("character set: NAK after code 34")
        << characterSet << true << 5 << texts::NoDc4CharacterMode
        << hex("03 03 02 00 18 1e 1f 20 21 22");
    QTest::newRow("clear: NAK instead of DC4, no end pair")
        << clear << true << 1 << texts::NoDc4CharacterMode << hex("02 00 1b");
    QTest::newRow("clear: no ACK") << clear << false << 2 << texts::NoAck << hex("02 00 1b 03 03");
    QTest::newRow("attribute: NAK")
        << attribute(0, 15, 0) << true << 1 << texts::NoAck << hex("02 00 1a 00 0f 00 03 03");
    QTest::newRow("position: no reply")
        << position(80, 60) << false << 1 << texts::NoAck << hex("02 00 19 50 3c 03 03");
}

void TestTextExchange::failures()
{
    QFETCH(Command, command);
    QFETCH(bool, nak);
    QFETCH(int, faultAt);
    QFETCH(QString, message);
    QFETCH(QByteArray, wire);

    LinkFixture f;
    (nak ? f.module->faults.nakAt : f.module->faults.noReplyAt) = faultAt;
    QCOMPARE(command(f.m, f.reporter), Outcome::Failed);
    QCOMPARE(f.reporter.messages, QStringList{message});
    QCOMPARE(f.wire(), wire);
    QVERIFY(f.m.portOpen());
}

void TestTextExchange::clickAfterFailureStartsAgain()
{
    LinkFixture f;
    f.module->faults.nakAt = 5;
    const QString t = QStringLiteral("ABCDEFG");
    QCOMPARE(sendtext(f.m, t, f.reporter), Outcome::Failed);
    QCOMPARE(f.reporter.messages, QStringList{texts::NoDc4CharacterMode});

    // The module's answer to the lead pair that ends the frame left open is its own business;
    // a fresh module shows what the host sends.
    sim::ModuleModel &fresh = f.line.attachModule(1);
    f.line.clearWire();
    f.reporter.messages.clear();
    QCOMPARE(sendtext(f.m, t, f.reporter), Outcome::Done);
    QVERIFY(f.reporter.messages.isEmpty());
    QCOMPARE(f.wire(), hex("03 03 02 00 18 41 42 43 44 45 46 47 03 03"));
    QCOMPARE(fresh.text().codes, QByteArray("ABCDEFG"));
}

void TestTextExchange::refusals_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("named");

    QTest::newRow("size 2") << attribute(2, 15, 0) << "0"
                            << "character size";
    QTest::newRow("foreground 16") << attribute(0, 16, 0) << "0"
                                   << "foreground colour";
    QTest::newRow("background -1") << attribute(0, 15, -1) << "0"
                                   << "background colour";
    QTest::newRow("X 81") << position(81, 0) << "0"
                          << "column X";
    QTest::newRow("Y 61") << position(0, 61) << "0"
                          << "row Y";
    QTest::newRow("Y -1") << position(0, -1) << "0"
                          << "row Y";
    QTest::newRow("text outside code page 1252") << text(QStringLiteral("AB\n\u2192")) << "0"
                                                 << "(U+2192) at line 2, column 1";
    QTest::newRow("clear at address 256") << clear << "256"
                                          << "\"Address\"";
    QTest::newRow("character set at address -1") << characterSet << "-1"
                                                 << "\"Address\"";
    QTest::newRow("position at address &H100") << position(0, 0) << "&H100"
                                               << "\"Address\"";
}

void TestTextExchange::refusals()
{
    QFETCH(Command, command);
    QFETCH(QString, address);
    QFETCH(QString, named);

    LinkFixture f;
    f.host.address = address;
    QCOMPARE(command(f.m, f.reporter), Outcome::NotStarted);
    QCOMPARE(f.reporter.messages.size(), 1);
    QVERIFY2(f.reporter.messages.first().contains(named), qPrintable(f.reporter.messages.first()));
    QCOMPARE(f.line.openCount(), 0);
    QVERIFY(f.wire().isEmpty());
}

void TestTextExchange::refusedWhileAnotherExchangeRuns()
{
    LinkFixture f;
    ExchangeSession running(f.m);
    QVERIFY(running.lock());
    QCOMPARE(sendtext(f.m, QStringLiteral("A"), f.reporter), Outcome::NotStarted);
    QCOMPARE(setposition(f.m, 0, 0, f.reporter), Outcome::NotStarted);
    QCOMPARE(f.host.refusals, 2);
    QVERIFY(f.reporter.messages.isEmpty());
    QVERIFY(f.wire().isEmpty());
}

QTEST_GUILESS_MAIN(TestTextExchange)
#include "tst_textexchange.moc"
