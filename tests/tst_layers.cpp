// The layers of the source tree: every include of a project header goes from a folder to one of a
// lower layer (or to its own folder), so no folder includes one above it and no two folders
// include each other. The compiler holds each library to the headers of the libraries it links;
// this test holds the folders, which the windows' library spans, to the same order.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {

// Lowest first. Folders of one layer may not include each other either.
const QHash<QString, int> &layers()
{
    static const QHash<QString, int> table = {
        {QStringLiteral("common"), 0},    {QStringLiteral("link"), 1},  {QStringLiteral("kit"), 1},
        {QStringLiteral("registers"), 2}, {QStringLiteral("image"), 3}, {QStringLiteral("text"), 3},
        {QStringLiteral("startup"), 3},   {QStringLiteral("sim"), 4},   {QStringLiteral("cli"), 4},
        {QStringLiteral("app"), 5},
    };
    return table;
}

struct Include {
    QString file; // relative to the source root
    int line = 0;
    QString from; // the including file's folder
    QString to;   // the included header's folder
};

QList<Include> projectIncludes(const QString &root)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([a-z]+)/"));
    QList<Include> found;
    for (const QString &top :
         {QStringLiteral("src"), QStringLiteral("sim"), QStringLiteral("cli")}) {
        QDirIterator it(root + QLatin1Char('/') + top,
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            // src/image/form2.cpp is in folder image, sim/main.cpp in folder sim.
            const QStringList parts = relative.split(QLatin1Char('/'));
            const QString folder = top == QLatin1String("src") ? parts.value(1) : top;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            int line = 0;
            while (!file.atEnd()) {
                ++line;
                const QRegularExpressionMatch m = include.match(QString::fromUtf8(file.readLine()));
                if (m.hasMatch())
                    found.append({relative, line, folder, m.captured(1)});
            }
        }
    }
    return found;
}

// What breaks the order, one line each.
QStringList violations(const QList<Include> &includes)
{
    QStringList wrong;
    for (const Include &i : includes) {
        if (i.to == i.from)
            continue;
        if (!layers().contains(i.from) || !layers().contains(i.to)) {
            wrong << QStringLiteral("%1:%2: %3/ or %4/ is a folder of no layer")
                         .arg(i.file)
                         .arg(i.line)
                         .arg(i.from, i.to);
        } else if (layers().value(i.to) >= layers().value(i.from)) {
            wrong << QStringLiteral("%1:%2: %3/ includes %4/, which is not below it")
                         .arg(i.file)
                         .arg(i.line)
                         .arg(i.from, i.to);
        }
    }
    return wrong;
}

} // namespace

class TestLayers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void includesGoDownOnly();
    void wrongWayIncludesAreCaught();
};

void TestLayers::includesGoDownOnly()
{
    const QList<Include> includes = projectIncludes(QStringLiteral(TAVIK_SOURCE_DIR));
    QVERIFY2(includes.size() > 100, "the scan finds the tree's includes");
    const QStringList wrong = violations(includes);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// The check reports an include that climbs, one between folders of the same layer, and one from
// or to a folder it does not know; it passes one that goes down.
void TestLayers::wrongWayIncludesAreCaught()
{
    const auto at = [](const char *from, const char *to) {
        return Include{QStringLiteral("x.cpp"), 7, QLatin1String(from), QLatin1String(to)};
    };
    QCOMPARE(violations({at("image", "app")}),
             QStringList{QStringLiteral("x.cpp:7: image/ includes app/, which is not below it")});
    QCOMPARE(violations({at("text", "image")}).size(), 1);
    QCOMPARE(violations({at("image", "gui")}).size(), 1);
    QCOMPARE(violations({at("app", "image"), at("image", "image")}), QStringList{});
}

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
