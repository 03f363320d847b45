// The character-mode commands of tavikctl end to end: tavikctl on tavik-sim's pseudo-terminal,
// checked against the character-mode output the simulator reports in its state.

#include "ctlrun.h"
#include "simprocess.h"
#include "text/textexchange.h"
#include "texts.h"

#include <QJsonArray>
#include <QTest>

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
    QCOMPARE(QByteArray::fromHex(text.value(QStringLiteral("hex")).toString().toLatin1()),
             QByteArray("caf\xE9\r\nA") + characterSet);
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
    QTest::addColumn<QString>("message");

    QTest::newRow("text outside code page 1252")
        << QStringList{QStringLiteral("text"), QStringLiteral("ok\n\u2192")} << QByteArray()
        << "\"\u2192\" (U+2192) at line 2, column 1";
    QTest::newRow("standard input not UTF-8")
        << QStringList{QStringLiteral("text"), QStringLiteral("-")} << QByteArray("caf\xE9")
        << "not UTF-8";
    QTest::newRow("X 81") << QStringList{QStringLiteral("pos"), QStringLiteral("81"),
                                         QStringLiteral("0")}
                          << QByteArray() << "column X";
    QTest::newRow("Y -1") << QStringList{QStringLiteral("pos"), QStringLiteral("0"),
                                         QStringLiteral("-1")}
                          << QByteArray() << "row Y";
    QTest::newRow("foreground 16")
        << QStringList{QStringLiteral("attr"), QStringLiteral("--fg"), QStringLiteral("16")}
        << QByteArray() << "foreground colour";
    QTest::newRow("size 2") << QStringList{QStringLiteral("attr"), QStringLiteral("--size"),
                                           QStringLiteral("2")}
                            << QByteArray() << "character size";
    QTest::newRow("not a number") << QStringList{QStringLiteral("attr"), QStringLiteral("--bg"),
                                                 QStringLiteral("&HF")}
                                  << QByteArray() << "--bg takes a whole number";
}

void TestTextPty::refusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);

    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    // No --baud: not even the search may run.
    const Run run = tavikctl(sim, arguments, input);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    const QJsonObject state = sim.stop();
    QVERIFY(state.value(QStringLiteral("frames")).toArray().isEmpty());
}

void TestTextPty::moduleFailure()
{
    SimProcess sim({QStringLiteral("--nak-at"), QStringLiteral("3")});
    QVERIFY(!sim.device().isEmpty());
    const Run run = tavikctl(sim, baud({QStringLiteral("text"), QStringLiteral("ABCD")}));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, texts::NoDc4CharacterMode);
    const QJsonObject text = sim.stop().value(QStringLiteral("text")).toObject();
    QCOMPARE(text.value(QStringLiteral("text")).toString(), QStringLiteral("ABC"));
}

QTEST_GUILESS_MAIN(TestTextPty)
#include "tst_textpty.moc"
