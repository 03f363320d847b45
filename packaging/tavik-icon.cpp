// tavik-icon: draws the application icon from the start-up window's logo, for the desktop entry.
//
//   tavik-icon SIZE FILE.png
//
// The logo is a wide band: the module on its left, the name to its right. The icon keeps the
// module: the logo drawn just wide enough to hold it (the band's rounded ends on both sides, the
// name falling outside), centred on a transparent square.

#include "startup/splashlogo.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstdio>

namespace {

// Where the logo's module ends, in units of the logo's height: its bezel reaches 1.08 and the
// band leaves the same margin on the right as the 0.16 on the left.
constexpr double ModuleWidth = 1.24;

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    bool ok = false;
    const int size = argc == 3 ? QString::fromLocal8Bit(argv[1]).toInt(&ok) : 0;
    if (!ok || size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: tavik-icon SIZE FILE.png (SIZE 16..1024)\n");
        return 2;
    }
    const int height = qRound(size / ModuleWidth);
    const QPixmap logo = tavik::splashLogo(QSize(size, height), 1.0);

    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.drawPixmap(0, (size - height) / 2, logo);
    painter.end();
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "tavik-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
