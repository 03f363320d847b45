#include "startup/devicesearch.h"

#include "link/exchangesession.h"
#include "link/link.h"
#include "link/serialcontrol.h"

namespace tavik {

bool probe(ExchangeSession &session, quint8 *reply, PortError *error)
{
    if (!session.open(error))
        return false;
    session.link().sendaddress(CMD_DISPADDR, 0, true); // display address 0
    *reply = session.link().getreply();
    return true;
}

bool probe(Link &link, quint8 *reply, PortError *error)
{
    ExchangeSession session(link, ExchangeSession::PortAtEnd::LeftOpen);
    if (!session.lock()) {
        *error = PortError{PortError::Other, QString(),
                           QStringLiteral("another exchange with the module is running")};
        return false;
    }
    return probe(session, reply, error);
}

SearchOutcome runsearch(Link &link, SearchView &view)
{
    // The search closes the port itself once its tries are over; a try that fails to open the
    // port ends it where it stands.
    ExchangeSession session(link, ExchangeSession::PortAtEnd::LeftOpen);
    if (!session.lock())
        return SearchOutcome::Refused;
    if (link.commport < 2 || link.commport > 4)
        link.commport = 1;

    bool found = false;
    for (int i = 0; i < 2 * int(SearchRates.size()) && !found; ++i) {
        link.baudrate = SearchRates[size_t(i / 2)];
        const QString rate = QString::number(link.baudrate);
        view.setStatus(QStringLiteral("Trying ") + rate + QStringLiteral(" Baud"));
        quint8 reply = 0;
        PortError error;
        if (!probe(session, &reply, &error)) {
            view.showError(QString::fromLatin1(SearchErrorText));
            return SearchOutcome::Error;
        }
        if (link.aborted())
            return SearchOutcome::Error;
        if (moduleAnswered(reply)) {
            view.setStatus(QStringLiteral("Found TAVIK on ") + rate + QStringLiteral(" Baud"));
            view.enableModuleButtons();
            found = true;
        }
    }
    if (!found)
        view.setStatus(QString::fromLatin1(NotFoundText));
    link.closeport();
    view.setWaitLine(QString::fromLatin1(WaitLineAfterSearch));
    view.setPortCaption(QStringLiteral("Port at ") + QString::number(link.baudrate) +
                        QStringLiteral(" Baud"));
    return found ? SearchOutcome::Found : SearchOutcome::NotFound;
}

} // namespace tavik
