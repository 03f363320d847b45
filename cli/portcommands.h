#pragma once

#include <QStringList>

namespace tavik {

struct CtlOptions;

// The port commands: the COM1..COM4 mapping, one probe at a rate, the start-up search.
int ctlPorts(const CtlOptions &options, const QStringList &args);
int ctlProbe(const CtlOptions &options, const QStringList &args);
int ctlSearch(const CtlOptions &options, const QStringList &args);

} // namespace tavik
