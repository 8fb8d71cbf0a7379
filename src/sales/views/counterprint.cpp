#include "sales/views/counterprint.h"

#include "core/appservices.h"
#include "core/clock.h"
#include "core/session/authservice.h"
#include "printing/posprintservice.h"
#include "printing/views/printhost.h"
#include "sales/savedsaleprint.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velmo::sales {

CounterPrintContext appPrintContext() {
    const core::AppServices &app = core::services();
    CounterPrintContext context;
    context.auth = app.auth;
    context.storage = app.storage;
    context.clock = app.clock;
    context.imageUrl = app.environment.imageUrl;
    return context;
}

void printSavedBill(QWidget *parent, const CounterPrintContext &context, const PosPrintRequest &request,
                    std::function<void()> done) {
    SaleScreenState screen;
    screen.selectedCustomer = request.customer;
    screen.selectedDoctor = request.doctor;
    for (const SaleLine &line : request.lines)
        screen.lines.append(line.toJson());
    screen.businessDetails = context.business;
    screen.reprint = request.reprint;
    if (context.auth) {
        const QJsonObject user = context.auth->getUser();
        screen.userName = user.value(QStringLiteral("name")).toString();
    }
    const QDateTime now = context.clock ? context.clock->now() : QDateTime::currentDateTime();
    PrintInput input = printInputFromSavedSale(request.sale, screen, context.storage, now);
    // A server that does not echo the bill type prints as the screen billed it.
    if (!request.sale.contains(QStringLiteral("invoice_type")) && !request.invoiceType.isEmpty())
        input.invoiceType = request.invoiceType;

    // The host keeps a pointer to the service, so the service lives exactly as long as the host.
    auto *service = new printing::PosPrintService(context.auth, context.imageUrl, context.clock);
    const printing::PrintData data = preparePrintData(*service, input);
    const printing::PrintConfig config = service->getPrintConfig();

    auto *host = new printing::PrintHost(service, parent);
    QObject::connect(host, &QObject::destroyed, [service] { delete service; });
    auto finished = std::make_shared<bool>(false);
    QObject::connect(host, &printing::PrintHost::closed, host, [host, finished, done = std::move(done)] {
        if (*finished)
            return;
        *finished = true;
        host->deleteLater();
        if (done)
            done();
    });
    host->setFormat(config.format);
    host->setPrintData(data);
    host->setAutoPrint(true);
    // The "Sale Completed" box has just closed; give the screen a moment to repaint before the
    // host covers it.
    QPointer<printing::PrintHost> guard = host;
    QTimer::singleShot(100, host, [guard] {
        if (guard)
            guard->setOpen(true);
    });
}

} // namespace velmo::sales
