#include "common/imagewarnings.h"

#include <QString>
#include <QtGlobal>

namespace tavik {

namespace {

QtMessageHandler previousHandler = nullptr;

void dropHarmlessImageWarnings(QtMsgType type, const QMessageLogContext &context,
                               const QString &text)
{
    if (text.startsWith(QLatin1String("libpng warning: iCCP: known incorrect sRGB profile")))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

void silenceHarmlessImageWarnings()
{
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(dropHarmlessImageWarnings);
}

} // namespace tavik
