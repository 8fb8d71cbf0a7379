#pragma once

#include "sales/poscontroller.h"

#include <QJsonObject>

#include <functional>

class QWidget;

namespace velmo::core {
class AuthService;
class Clock;
class LocalStorageService;
} // namespace velmo::core

namespace velmo::sales {

// What the counter's printing needs from the application.
struct CounterPrintContext {
    const core::AuthService *auth = nullptr;
    const core::LocalStorageService *storage = nullptr;
    const core::Clock *clock = nullptr;
    QString imageUrl;
    QJsonObject business; // the counter's business (PosController::business())
};

// The application's services as the printing needs them (no business: the stored records give it).
CounterPrintContext appPrintContext();

// Prints a saved bill from the billing screen: the invoice print host opens over `parent` in the
// counter's configured format, prints by itself (the cashier asked for it, or used express
// checkout) and `done` runs once it has closed, whatever the print dialog answered.
void printSavedBill(QWidget *parent, const CounterPrintContext &context, const PosPrintRequest &request,
                    std::function<void()> done);

} // namespace velmo::sales
