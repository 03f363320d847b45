// The two number rules: the windows' boxes read a leading number, the command line an exact one.

#include "common/leadingnumber.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace tavik;

class TestLeadingNumber : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void value_data();
    void value();
    void whole_data();
    void whole();
    void exact_data();
    void exact();
};

void TestLeadingNumber::value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("blank before") << QStringLiteral(" 12") << 12.0;
    QTest::newRow("plain") << QStringLiteral("12") << 12.0;
    QTest::newRow("word after") << QStringLiteral("12 bytes") << 12.0;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << 12.0;
    QTest::newRow("tab and line feed") << QStringLiteral("\t1\n2") << 12.0;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("hex") << QStringLiteral("&H1F") << 31.0;
    QTest::newRow("hex lower case") << QStringLiteral("&h1f") << 31.0;
    QTest::newRow("hex 400") << QStringLiteral("&H400") << 1024.0;
    QTest::newRow("hex with leading zero") << QStringLiteral("&H07") << 7.0;
    QTest::newRow("hex stops at non-digit") << QStringLiteral("&H1G5") << 1.0;
    QTest::newRow("hex prefix alone") << QStringLiteral("&H") << 0.0;
    QTest::newRow("hex 24-bit top") << QStringLiteral("&HFFFFFF") << 16777215.0;
    QTest::newRow("octal") << QStringLiteral("&O17") << 15.0;
    QTest::newRow("octal stops at 8") << QStringLiteral("&O78") << 7.0;
    QTest::newRow("octal without digits") << QStringLiteral("&O9") << 0.0;
    QTest::newRow("half") << QStringLiteral("2.5") << 2.5;
    QTest::newRow("fraction only") << QStringLiteral(".5") << 0.5;
    QTest::newRow("minus") << QStringLiteral("-5") << -5.0;
    QTest::newRow("plus") << QStringLiteral("+7") << 7.0;
    QTest::newRow("sign alone") << QStringLiteral("-") << 0.0;
    QTest::newRow("point alone") << QStringLiteral(".") << 0.0;
    QTest::newRow("exponent E") << QStringLiteral("1E3") << 1000.0;
    QTest::newRow("exponent D") << QStringLiteral("1D2") << 100.0;
    QTest::newRow("exponent signed") << QStringLiteral("1.5e+1") << 15.0;
    QTest::newRow("exponent negative") << QStringLiteral("25e-1") << 2.5;
    QTest::newRow("exponent without digits") << QStringLiteral("12e") << 12.0;
    QTest::newRow("exponent sign without digits") << QStringLiteral("12e+x") << 12.0;
    QTest::newRow("overflow") << QStringLiteral("1e999") << inf;
    QTest::newRow("negative overflow") << QStringLiteral("-1e999") << -inf;
    QTest::newRow("underflow") << QStringLiteral("1e-999") << 0.0;
    // Out of range without an exponent, or with one pointing the other way: the place of the
    // first significant digit decides.
    const QString zeros(400, u'0');
    QTest::newRow("fraction underflow") << QStringLiteral("0.") + zeros + u'1' << 0.0;
    QTest::newRow("negative fraction underflow") << QStringLiteral("-0.") + zeros + u'1' << -0.0;
    QTest::newRow("fraction underflow, small exponent")
        << QStringLiteral("0.") + zeros + QStringLiteral("1e+5") << 0.0;
    QTest::newRow("integer overflow") << QStringLiteral("1") + zeros << inf;
    QTest::newRow("integer overflow, small negative exponent")
        << QStringLiteral("1") + zeros + QStringLiteral("e-5") << inf;
    QTest::newRow("exponent beyond 64 bits") << QStringLiteral("1e-99999999999999999999999") << 0.0;
    QTest::newRow("letters after digits") << QStringLiteral("7x") << 7.0;
    QTest::newRow("comma stops") << QStringLiteral("1,5") << 1.0;
    QTest::newRow("garbage") << QStringLiteral("abc") << 0.0;
    QTest::newRow("garbage then digits") << QStringLiteral("x12") << 0.0;
    QTest::newRow("ampersand alone") << QStringLiteral("&12") << 0.0;
}

void TestLeadingNumber::value()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(leadingNumber(text), expected);
}

void TestLeadingNumber::whole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<bool>("inRange");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("2.5 to even") << QStringLiteral("2.5") << 0LL << 255LL << true << 2LL;
    QTest::newRow("3.5 to even") << QStringLiteral("3.5") << 0LL << 255LL << true << 4LL;
    QTest::newRow("0.5 to even") << QStringLiteral("0.5") << 0LL << 255LL << true << 0LL;
    QTest::newRow("1.5 to even") << QStringLiteral("1.5") << 0LL << 255LL << true << 2LL;
    QTest::newRow("-2.5 to even") << QStringLiteral("-2.5") << -9LL << 9LL << true << -2LL;
    QTest::newRow("2.6 up") << QStringLiteral("2.6") << 0LL << 255LL << true << 3LL;
    QTest::newRow("top of range") << QStringLiteral("255") << 0LL << 255LL << true << 255LL;
    QTest::newRow("above range") << QStringLiteral("256") << 0LL << 255LL << false << 0LL;
    QTest::newRow("rounds into range") << QStringLiteral("254.5") << 0LL << 255LL << true << 254LL;
    QTest::newRow("rounds out of range") << QStringLiteral("255.5") << 0LL << 255LL << false << 0LL;
    QTest::newRow("negative") << QStringLiteral("-1") << 0LL << 255LL << false << 0LL;
    QTest::newRow("-0.4 is zero") << QStringLiteral("-0.4") << 0LL << 255LL << true << 0LL;
    QTest::newRow("infinite") << QStringLiteral("1e999") << 0LL << 255LL << false << 0LL;
    QTest::newRow("underflow reads 0")
        << QStringLiteral("0.") + QString(400, u'0') + u'1' << 0LL << 255LL << true << 0LL;
    QTest::newRow("24-bit top") << QStringLiteral("16777215") << 0LL << 16777215LL << true
                                << 16777215LL;
    QTest::newRow("24-bit over") << QStringLiteral("&H1000000") << 0LL << 16777215LL << false
                                 << 0LL;
    QTest::newRow("address 7 text") << QStringLiteral("7x") << 0LL << 255LL << true << 7LL;
    QTest::newRow("empty reads 0") << QString() << 0LL << 255LL << true << 0LL;
}

void TestLeadingNumber::whole()
{
    QFETCH(QString, text);
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(bool, inRange);
    QFETCH(qint64, expected);
    const auto v = readWhole(text, min, max);
    QCOMPARE(v.has_value(), inRange);
    if (inRange)
        QCOMPARE(*v, expected);
}

void TestLeadingNumber::exact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("decimal") << QStringLiteral("16") << true << 16LL;
    QTest::newRow("leading zeros are decimal") << QStringLiteral("010") << true << 10LL;
    QTest::newRow("0x") << QStringLiteral("0x10") << true << 16LL;
    QTest::newRow("0X, upper-case digits") << QStringLiteral("0XfF") << true << 255LL;
    QTest::newRow("&H") << QStringLiteral("&H0F") << true << 15LL;
    QTest::newRow("&h") << QStringLiteral("&hc") << true << 12LL;
    QTest::newRow("blanks and tabs around") << QStringLiteral(" \t12 \t") << true << 12LL;
    QTest::newRow("largest 64-bit value")
        << QStringLiteral("0x7FFFFFFFFFFFFFFF") << true << std::numeric_limits<qint64>::max();
    // What the leading-number rule reads as some number, refused here.
    QTest::newRow("empty") << QString() << false << 0LL;
    QTest::newRow("blanks only") << QStringLiteral("  ") << false << 0LL;
    QTest::newRow("trailing text") << QStringLiteral("12 bytes") << false << 0LL;
    QTest::newRow("trailing letter") << QStringLiteral("7x") << false << 0LL;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << false << 0LL;
    QTest::newRow("fraction") << QStringLiteral("2.5") << false << 0LL;
    QTest::newRow("exponent") << QStringLiteral("1E3") << false << 0LL;
    QTest::newRow("sign") << QStringLiteral("+7") << false << 0LL;
    QTest::newRow("negative") << QStringLiteral("-1") << false << 0LL;
    QTest::newRow("0x alone") << QStringLiteral("0x") << false << 0LL;
    QTest::newRow("&H alone") << QStringLiteral("&H") << false << 0LL;
    QTest::newRow("hex digit after 0x that is none") << QStringLiteral("0x1G") << false << 0LL;
    QTest::newRow("hex digits without a prefix") << QStringLiteral("1F") << false << 0LL;
    QTest::newRow("octal") << QStringLiteral("&O17") << false << 0LL;
    QTest::newRow("line feed after") << QStringLiteral("12\n") << false << 0LL;
    QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << false << 0LL;
    QTest::newRow("one beyond 64 bits") << QStringLiteral("9223372036854775808") << false << 0LL;
    QTest::newRow("far beyond 64 bits") << QStringLiteral("1") + QString(400, u'0') << false << 0LL;
}

void TestLeadingNumber::exact()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(qint64, expected);
    const std::optional<qint64> value = exactWhole(text);
    QCOMPARE(value.has_value(), taken);
    if (taken)
        QCOMPARE(*value, expected);
}

QTEST_GUILESS_MAIN(TestLeadingNumber)
#include "tst_leadingnumber.moc"
