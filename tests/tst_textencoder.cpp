// Text as the module receives it: code page 1252 from a fixed table, and line breaks as 13 10.

#include "text/textencoder.h"

#include <QTest>

using namespace tavik;

class TestTextEncoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyByteRoundTrips();
    void characters_data();
    void characters();
    void lineBreaks_data();
    void lineBreaks();
    void refusalNamesCharacterAndPlace_data();
    void refusalNamesCharacterAndPlace();
};

void TestTextEncoder::everyByteRoundTrips()
{
    const QList<int> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int b = 0; b < 256; ++b) {
        const auto c = cp1252Char(quint8(b));
        if (undefined.contains(b)) {
            QVERIFY(!c);
            // The C1 control of the same number is no way to reach the byte either.
            QVERIFY2(!cp1252Code(char32_t(b)), qPrintable(QString::number(b, 16)));
            continue;
        }
        QVERIFY2(c, qPrintable(QString::number(b, 16)));
        const auto code = cp1252Code(*c);
        QVERIFY2(code, qPrintable(QString::number(b, 16)));
        QCOMPARE(int(*code), b);
    }
}

void TestTextEncoder::characters_data()
{
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("code"); // -1: not in the code page

    QTest::newRow("NUL") << 0x0000u << 0x00;
    QTest::newRow("tab") << 0x0009u << 0x09;
    QTest::newRow("A") << 0x0041u << 0x41;
    QTest::newRow("DEL") << 0x007Fu << 0x7F;
    QTest::newRow("euro sign") << 0x20ACu << 0x80;
    QTest::newRow("low quote") << 0x201Au << 0x82;
    QTest::newRow("S caron") << 0x0160u << 0x8A;
    QTest::newRow("left single quote") << 0x2018u << 0x91;
    QTest::newRow("trade mark") << 0x2122u << 0x99;
    QTest::newRow("Y diaeresis") << 0x0178u << 0x9F;
    QTest::newRow("no-break space") << 0x00A0u << 0xA0;
    QTest::newRow("e acute") << 0x00E9u << 0xE9;
    QTest::newRow("y diaeresis") << 0x00FFu << 0xFF;
    QTest::newRow("C1 control 80") << 0x0080u << -1;
    QTest::newRow("C1 control 9F") << 0x009Fu << -1;
    QTest::newRow("A macron") << 0x0100u << -1;
    QTest::newRow("arrow") << 0x2192u << -1;
    QTest::newRow("emoji") << 0x1F600u << -1;
}

void TestTextEncoder::characters()
{
    QFETCH(uint, character);
    QFETCH(int, code);
    const auto encoded = cp1252Code(char32_t(character));
    if (code < 0) {
        QVERIFY(!encoded);
        return;
    }
    QVERIFY(encoded);
    QCOMPARE(int(*encoded), code);
}

void TestTextEncoder::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("codes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("lone 10") << QStringLiteral("AB\nC") << QByteArray("AB\r\nC");
    QTest::newRow("13 10 pair") << QStringLiteral("AB\r\nC") << QByteArray("AB\r\nC");
    QTest::newRow("lone 13") << QStringLiteral("AB\rC") << QByteArray("AB\r\nC");
    QTest::newRow("paragraph separator")
        << (QStringLiteral("AB") + QChar(0x2029) + QStringLiteral("C")) << QByteArray("AB\r\nC");
    QTest::newRow("line separator")
        << (QStringLiteral("AB") + QChar(0x2028) + QStringLiteral("C")) << QByteArray("AB\r\nC");
    QTest::newRow("10 13 is two breaks") << QStringLiteral("A\n\rB") << QByteArray("A\r\n\r\nB");
    QTest::newRow("13 13 10 is two breaks")
        << QStringLiteral("A\r\r\nB") << QByteArray("A\r\n\r\nB");
    QTest::newRow("break at the end") << QStringLiteral("A\n") << QByteArray("A\r\n");
    QTest::newRow("code page 1252")
        << QStringLiteral("5 \u20AC, caf\u00E9") << QByteArray("5 \x80, caf\xE9");
}

void TestTextEncoder::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, codes);
    const EncodedText encoded = encodeText(text);
    QVERIFY2(encoded.ok(), qPrintable(encoded.refusal));
    QCOMPARE(encoded.codes, codes);
}

void TestTextEncoder::refusalNamesCharacterAndPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");

    QTest::newRow("first line") << QStringLiteral("ab\u2192")
                                << "\"\u2192\" (U+2192) at line 1, column 3";
    QTest::newRow("after 13 10") << QStringLiteral("ab\r\ncd\u0100e")
                                 << "\"\u0100\" (U+0100) at line 2, column 3";
    // Named by its code point, not by its two UTF-16 halves.
    QTest::newRow("outside the basic plane")
        << QStringLiteral("x\U0001F600\u2192") << "\"\U0001F600\" (U+1F600) at line 1, column 2";
    QTest::newRow("C1 control") << QStringLiteral("\u0081") << "(U+0081) at line 1, column 1";
}

void TestTextEncoder::refusalNamesCharacterAndPlace()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    const EncodedText encoded = encodeText(text);
    QVERIFY(!encoded.ok());
    QVERIFY2(encoded.refusal.contains(named), qPrintable(encoded.refusal));
    QVERIFY(encoded.codes.isEmpty());
}

QTEST_GUILESS_MAIN(TestTextEncoder)
#include "tst_textencoder.moc"
