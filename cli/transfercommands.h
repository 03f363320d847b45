#pragma once

#include <QStringList>

namespace tavik {

struct CtlOptions;

// tavikctl upload FILE.bmp [--mem TEXT] [--compressed] [--progress]: loads the file as the
// bitmap chooser's OK does, compresses it when asked, and stores it in the module's memory from
// the address TEXT (read as the "EEprom Add" box is; default "0").
int ctlUpload(const CtlOptions &options, const QStringList &args);

// tavikctl show [--mem TEXT] [--disp TEXT] --width TEXT --height TEXT [--compressed]: has the
// module copy a stored block to its display, as "Transfer image to display" does.
int ctlShow(const CtlOptions &options, const QStringList &args);

} // namespace tavik
