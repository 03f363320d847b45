#include "startup/devicesearch.h"

#include "link/link.h"

namespace tavik {

bool probe(Link &link, quint8 *reply, PortError *error)
{
    if (!link.setupport(error))
        return false;
    link.sendaddress(CMD_DISPADDR, 0, true); // display address 0
    *reply = link.getreply();
    return true;
}

const QStringList &searchRates()
{
    static const QStringList rates = {QStringLiteral("19200"), QStringLiteral("115200"),
                                      QStringLiteral("9600"), QStringLiteral("38400"),
                                      QStringLiteral("57600")};
    return rates;
}

SearchOutcome runsearch(Link &link, SearchView &view)
{
    if (link.commport < 2 || link.commport > 4)
        link.commport = 1;

    bool found = false;
    for (int i = 0; i < 10 && !found; ++i) {
        link.baudrate = searchRates().at(i / 2);
        view.setStatus(QStringLiteral("Trying ") + link.baudrate + QStringLiteral(" Baud"));
        quint8 reply = 0;
        PortError error;
        if (!probe(link, &reply, &error)) {
            view.showError(QString::fromLatin1(SearchErrorText));
            return SearchOutcome::Error;
        }
        if (link.aborted())
            return SearchOutcome::Error;
        if (moduleAnswered(reply)) {
            view.setStatus(QStringLiteral("Found TAVIK on ") + link.baudrate +
                           QStringLiteral(" Baud"));
            view.enableModuleButtons();
            found = true;
        }
    }
    if (!found)
        view.setStatus(QString::fromLatin1(NotFoundText));
    link.closeport();
    view.setWaitLine(QString::fromLatin1(WaitLineAfterSearch));
    view.setPortCaption(QStringLiteral("Port at ") + link.baudrate + QStringLiteral(" Baud"));
    return found ? SearchOutcome::Found : SearchOutcome::NotFound;
}

} // namespace tavik
