#pragma once

#include <QString>
#include <QStringList>

namespace tavik {

// Which device the port number n (1..4, COM1..COM4) names on this machine.
//
// On Windows COMn is "COMn". Elsewhere the environment variable TAVIK_COMn names the device when
// it is set (this is also how the simulator and the tests attach); otherwise COM1..COM4 are the
// first four serial ports that the system lists, USB adapters (ttyUSB*, ttyACM*, cu.usb*) first,
// then the others, each group sorted by name. Empty when nothing maps to n.
QString deviceForPort(int n);

// Every serial port the system lists, as full device paths, in the order used for COM1..COM4.
QStringList systemSerialPorts();

// Reads the system's list of serial ports, as the port options do before every search. False when
// the list cannot be read (on this platform it always can).
bool readSerialPortList(QStringList *ports);

// "COM1".."COM4".
QString portName(int n);

} // namespace tavik
