// The character-mode commands of tavikctl end to end: tavikctl on tavik-sim's pseudo-terminal,
// checked against the character-mode output the simulator reports in its state.

#include "ctlrun.h"
#include "simprocess.h"
#include "text/textexchange.h"
#include "texts.h"

#include <QJsonArray>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace tavik;
using namespace tavik::test;

namespace {

Run tavikctl(const SimProcess &sim, const QStringList &arguments, const QByteArray &input = {})
{
    Run run = tavikctlOn(sim.device(), arguments, input);
    run.err = run.err.trimmed();
    return run;
}

QStringList baud(const QStringList &arguments)
{
    return QStringList{QStringLiteral("--baud"), QStringLiteral("19200")} + arguments;
}

} // namespace

class TestTextPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsReachTheModule();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void hexadecimalNumbersReachTheModule();
    void moduleFailure();
};

void TestTextPty::commandsReachTheModule()
{
    SimProcess sim({QStringLiteral("--baud-code"), QStringLiteral("4")});
    QVERIFY(!sim.device().isEmpty());

    // The first command has no --baud: it finds the module at 115200 first.
    const QString first = QStringLiteral("Gr\u00FC\u00DFe\n5 \u20AC");
    QCOMPARE(tavikctl(sim, {QStringLiteral("text"), first}).status, 0);
    const QStringList at115200{QStringLiteral("--baud"), QStringLiteral("115200")};
    QCOMPARE(tavikctl(sim, at115200 + QStringList{QStringLiteral("clear")}).status, 0);
    QCOMPARE(tavikctl(sim, at115200 + QStringList{QStringLiteral("attr"), QStringLiteral("--size"),
                                                  QStringLiteral("1"), QStringLiteral("--fg"),
                                                  QStringLiteral("3"), QStringLiteral("--bg"),
                                                  QStringLiteral("12")})
                 .status,
             0);
    QCOMPARE(tavikctl(sim, at115200 + QStringList{QStringLiteral("pos"), QStringLiteral("3"),
                                                  QStringLiteral("60")})
                 .status,
             0);
    QCOMPARE(tavikctl(sim, at115200 + QStringList{QStringLiteral("text"), QStringLiteral("-")},
                      QByteArray("caf\xC3\xA9\r\nA"))
                 .status,
             0);
    QCOMPARE(tavikctl(sim, at115200 + QStringList{QStringLiteral("charset")}).status, 0);

    const QJsonObject text = sim.stop().value(QStringLiteral("text")).toObject();
    QByteArray characterSet;
    for (int c = FirstCharacterSetCode; c <= LastCharacterSetCode; ++c)
        characterSet.append(char(c));
    // Everything written since the clear.
    QCOMPARE(hexOf(text), QByteArray("caf\xE9\r\nA") + characterSet);
    QCOMPARE(text.value(QStringLiteral("clears")).toInt(), 1);
    QCOMPARE(text.value(QStringLiteral("size")).toInt(), 1);
    QCOMPARE(text.value(QStringLiteral("foreground")).toInt(), 3);
    QCOMPARE(text.value(QStringLiteral("background")).toInt(), 12);
    QCOMPARE(text.value(QStringLiteral("x")).toInt(), 3);
    QCOMPARE(text.value(QStringLiteral("y")).toInt(), 60);
}

void TestTextPty::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("standardInput"); // "closed", "directory" or as given
    QTest::addColumn<QString>("message");

    const auto row = [](const char *name, const QStringList &arguments, const QString &message) {
        QTest::newRow(name) << arguments << QByteArray() << QString() << message;
    };
    QTest::newRow("text outside code page 1252")
        << QStringList{QStringLiteral("text"), QStringLiteral("ok\n\u2192")} << QByteArray()
        << QString() << "\"\u2192\" (U+2192) at line 2, column 1";
    QTest::newRow("standard input not UTF-8")
        << QStringList{QStringLiteral("text"), QStringLiteral("-")} << QByteArray("caf\xE9")
        << QString() << "tavikctl: text: standard input is not UTF-8 text";
    // Read as an empty text before.
    QTest::newRow("standard input closed")
        << QStringList{QStringLiteral("text"), QStringLiteral("-")} << QByteArray() << "closed"
        << "tavikctl: text: standard input cannot be read: Bad file descriptor";
    QTest::newRow("standard input a directory")
        << QStringList{QStringLiteral("text"), QStringLiteral("-")} << QByteArray() << "directory"
        << "tavikctl: text: standard input cannot be read: Is a directory";

    // Every number is exactly a whole number in its range; the message names the option, its
    // range and the value. The leading-number rule of the windows read the first three as 12,
    // 16 and 1.
    row("address with trailing text",
        {QStringLiteral("--address"), QStringLiteral("12 bytes"), QStringLiteral("clear")},
        "tavikctl: --address takes a whole number from 0 to 255, not \"12 bytes\"");
    row("address in hexadecimal with trailing text",
        {QStringLiteral("--address"), QStringLiteral("0x10h"), QStringLiteral("clear")},
        "tavikctl: --address takes a whole number from 0 to 255, not \"0x10h\"");
    row("background colour a fraction",
        {QStringLiteral("attr"), QStringLiteral("--bg"), QStringLiteral("1.5")},
        "tavikctl: attr: --bg takes a whole number from 0 to 15, not \"1.5\"");
    row("rate a fraction",
        {QStringLiteral("--baud"), QStringLiteral("19200.0"), QStringLiteral("clear")},
        "tavikctl: --baud takes 19200, 115200, 9600, 38400 or 57600, not \"19200.0\"");
    row("foreground colour empty", {QStringLiteral("attr"), QStringLiteral("--fg"), QString()},
        "tavikctl: attr: --fg takes a whole number from 0 to 15, not \"\"");
    row("foreground 16", {QStringLiteral("attr"), QStringLiteral("--fg"), QStringLiteral("16")},
        "tavikctl: attr: --fg takes a whole number from 0 to 15, not \"16\"");
    row("size 2", {QStringLiteral("attr"), QStringLiteral("--size"), QStringLiteral("2")},
        "tavikctl: attr: --size takes a whole number from 0 to 1, not \"2\"");
    row("X 81", {QStringLiteral("pos"), QStringLiteral("81"), QStringLiteral("0")},
        "tavikctl: pos: the column X takes a whole number from 0 to 80, not \"81\"");
    row("Y -1", {QStringLiteral("pos"), QStringLiteral("0"), QStringLiteral("-1")},
        "tavikctl: pos: the row Y takes a whole number from 0 to 60, not \"-1\"");
    // A runaway argument is not echoed whole.
    const QString longValue(131000, u'7');
    row("address of 131000 digits",
        {QStringLiteral("--address"), longValue, QStringLiteral("clear")},
        QStringLiteral("tavikctl: --address takes a whole number from 0 to 255, not \"%1...\" "
                       "(131000 characters)")
            .arg(QString(80, u'7')));
}

void TestTextPty::refusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, standardInput);
    QFETCH(QString, message);

    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    RunSetup setup{input, {}, {}};
    if (standardInput == QLatin1String("closed"))
        setup.inChild = [] {
            ::close(STDIN_FILENO);
        };
    if (standardInput == QLatin1String("directory")) {
        setup.inChild = [] {
            const int folder = ::open("/", O_RDONLY | O_DIRECTORY);
            ::dup2(folder, STDIN_FILENO);
        };
    }
    // No --baud: not even the search may run.
    Run run = runProgram(QStringLiteral(TAVIK_CTL_BIN),
                         QStringList{QStringLiteral("--port"), sim.device()} + arguments, setup);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err.left(400)));
    QVERIFY2(run.err.size() < 400, "a message that long is no message");
    const QJsonObject state = sim.stop();
    QVERIFY(state.value(QStringLiteral("frames")).toArray().isEmpty());
}

// Numbers in hexadecimal, with blanks around, mean what they say: a module at address 16 answers
// --address 0x10, which used to read as 0.
void TestTextPty::hexadecimalNumbersReachTheModule()
{
    SimProcess sim({QStringLiteral("--address"), QStringLiteral("16")});
    QVERIFY(!sim.device().isEmpty());
    const QStringList at16 = {QStringLiteral("--address"), QStringLiteral("0x10"),
                              QStringLiteral("--baud"), QStringLiteral("19200")};
    const Run attr =
        tavikctl(sim, at16 + QStringList{QStringLiteral("attr"), QStringLiteral("--size"),
                                         QStringLiteral(" 1 "), QStringLiteral("--fg"),
                                         QStringLiteral("0x0E"), QStringLiteral("--bg"),
                                         QStringLiteral("&h3")});
    QCOMPARE(attr.status, 0);
    const Run pos = tavikctl(sim, at16 + QStringList{QStringLiteral("pos"), QStringLiteral("0X4"),
                                                     QStringLiteral("&H07")});
    QCOMPARE(pos.status, 0);

    const QJsonObject text = sim.stop().value(QStringLiteral("text")).toObject();
    QCOMPARE(text.value(QStringLiteral("size")).toInt(), 1);
    QCOMPARE(text.value(QStringLiteral("foreground")).toInt(), 14);
    QCOMPARE(text.value(QStringLiteral("background")).toInt(), 3);
    QCOMPARE(text.value(QStringLiteral("x")).toInt(), 4);
    QCOMPARE(text.value(QStringLiteral("y")).toInt(), 7);
}

void TestTextPty::moduleFailure()
{
    SimProcess sim({QStringLiteral("--nak-at"), QStringLiteral("3")});
    QVERIFY(!sim.device().isEmpty());
    const Run run = tavikctl(sim, baud({QStringLiteral("text"), QStringLiteral("ABCD")}));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QStringLiteral("tavikctl: ") + texts::NoDc4CharacterMode);
    const QJsonObject text = sim.stop().value(QStringLiteral("text")).toObject();
    QCOMPARE(text.value(QStringLiteral("text")).toString(), QStringLiteral("ABC"));
}

QTEST_GUILESS_MAIN(TestTextPty)
#include "tst_textpty.moc"
