#pragma once

#include "sales/saleprint.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmo::core {
class LocalStorageService;
}

namespace velmo::sales {

// What the screen that saved the sale still holds; everything may be empty (a sale reopened from
// the sales list has no screen lines and no selection).
struct SaleScreenState {
    QJsonObject selectedCustomer;
    QJsonObject selectedDoctor;
    QString headerDoctorName;    // the doctor typed in the bill header
    QList<QJsonObject> lines;    // SaleLine::toJson() of the lines on screen
    QJsonObject businessDetails; // business_details of the counter's bulk data
    QString userName;            // the signed-in user
    // A copy printed again from the sales area: marked "DUPLICATE" ("CANCELLED" for a deactivated
    // bill), and the cashier is the one who made the bill, never the one reprinting it.
    bool reprint = false;
};

// The print input for a sale the server has answered with (the `data` of a create, update or get
// of /pos/sales): the business from the stored records (active_company, branch, selectedCompany,
// else the bulk data's business), the tax split from whichever names the server used, each saved
// item merged with the screen line of the same product and batch, and the net amount after any
// loyalty deduction as the total. `storage` may be null; `now` dates a sale saved without a date.
PrintInput printInputFromSavedSale(const QJsonObject &sale, const SaleScreenState &screen,
                                   const core::LocalStorageService *storage, const QDateTime &now);

} // namespace velmo::sales
