#include "link/portmap.h"

#include <QSerialPortInfo>
#include <QtGlobal>
#include <algorithm>

namespace tavik {

namespace {

bool isUsbAdapter(const QString &name)
{
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM")) ||
           name.startsWith(QLatin1String("cu.usb"));
}

} // namespace

QString portName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

QStringList systemSerialPorts()
{
    QStringList usb;
    QStringList other;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        (isUsbAdapter(info.portName()) ? usb : other).append(info.systemLocation());
    }
    std::sort(usb.begin(), usb.end());
    std::sort(other.begin(), other.end());
    return usb + other;
}

bool readSerialPortList(QStringList *ports)
{
    *ports = systemSerialPorts();
    return true;
}

QString deviceForPort(int n)
{
    if (n < 1 || n > 4)
        return QString();
#ifdef Q_OS_WIN
    return portName(n);
#else
    const QByteArray variable = "TAVIK_COM" + QByteArray::number(n);
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    const QStringList ports = systemSerialPorts();
    return n <= ports.size() ? ports.at(n - 1) : QString();
#endif
}

} // namespace tavik
