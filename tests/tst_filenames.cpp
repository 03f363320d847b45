// File names as bytes: every name the system can store comes back to the same bytes.

#include "common/filenames.h"

#include <QTest>

using namespace tavik;

class TestFileNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
};

void TestFileNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("ASCII") << QByteArray("/tmp/logo.bmp") << QStringLiteral("/tmp/logo.bmp");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.bmp") << QStringLiteral("caf\u00e9.bmp");
    QTest::newRow("four-byte UTF-8")
        << QByteArray("\xf0\x9f\x96\xbc.bmp") << QString::fromUtf8("\xf0\x9f\x96\xbc.bmp");
    // F0 90 82 80 is U+10080, which becomes the surrogate pair D800 DC80; its low half lies in the
    // range used for escaped bytes, so the encoder must read it as part of a pair, not as the
    // escaped byte 0x80.
    QTest::newRow("four-byte with a low half in the escape range")
        << QByteArray("\xf0\x90\x82\x80") << QString::fromUtf8("\xf0\x90\x82\x80");
#ifdef Q_OS_UNIX
    // On Unix, each byte that does not belong to valid UTF-8 decodes on its own to U+DC00 plus the
    // byte, e.g. 0xE9 to U+DCE9.
    const QString e9(QChar(char16_t(0xDCE9)));
    const QString ff(QChar(char16_t(0xDCFF)));
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.bmp")
                                  << QStringLiteral("caf") + e9 + QStringLiteral(".bmp");
    QTest::newRow("byte FF") << QByteArray("a\xff") << QStringLiteral("a") + ff;
    QTest::newRow("sequence cut short") << QByteArray("\xc3") << QString(QChar(char16_t(0xDCC3)));
    // The overlong form of '/' must not decode to a slash; each of its two bytes is escaped
    // instead.
    QTest::newRow("overlong slash")
        << QByteArray("\xc0\xaf") << QString(QChar(char16_t(0xDCC0))) + QChar(char16_t(0xDCAF));
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80")
        << QString(QChar(char16_t(0xDCED))) + QChar(char16_t(0xDCA0)) + QChar(char16_t(0xDC80));
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                    << QString(QChar(char16_t(0xDCF4))) + QChar(char16_t(0xDC90)) +
                                           QChar(char16_t(0xDC80)) + QChar(char16_t(0xDC80));
    // Only the stray E9 is escaped; decoding picks up again at C3, so C3 A9 still comes out as é.
    QTest::newRow("valid after invalid")
        << QByteArray("\xe9\xc3\xa9") << QString(QChar(char16_t(0xDCE9))) + QChar(u'\u00e9');
#endif
}

void TestFileNames::roundTrip()
{
    QFETCH(QByteArray, native);
    QFETCH(QString, decoded);
    // Both directions are checked, so each row must survive the full round trip.
    QCOMPARE(decodeFileName(native), decoded);
    QCOMPARE(encodeFileName(decoded), native);
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
