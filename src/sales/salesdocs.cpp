/*
 * Reads saved bills and their items when the same figure can arrive under several keys or inside
 * nested objects. Each reader tries its keys in a fixed order and returns the first usable value.
 * Unit price and line amount fall back on each other when one is missing. The rest turns server
 * answers and bill figures into what the sales screens need: the amount due, whether a bill can
 * take a return, downloaded document bytes, a WhatsApp share link, and list query settings.
 */
#include "sales/salesdocs.h"

#include "core/money.h"
#include "sales/wirejson.h"

#include <QRegularExpression>
#include <QUrl>

namespace velmo::sales {

namespace {

// Each value is trimmed before the test, so a key holding only spaces is skipped. The result is
// empty when no key has text.
QString firstText(const QJsonObject &o, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QString v = wire::text(o, QLatin1String(key)).trimmed();
        if (!v.isEmpty())
            return v;
    }
    return {};
}

// Anything that is not an object, such as null, a string or a missing key, gives an empty name.
QString nameOf(const QJsonValue &v) {
    return v.isObject() ? v.toObject().value(QStringLiteral("name")).toString().trimmed() : QString();
}

} // namespace

QString saleCustomerName(const QJsonObject &sale) {
    const QString name = wire::text(sale, QLatin1String("customer_name")).trimmed();
    if (!name.isEmpty())
        return name;
    return nameOf(sale.value(QStringLiteral("customer")));
}

// The lookup order is staff_name, created_by_name, the staff object's name, then the user object's
// name.
QString saleStaffName(const QJsonObject &sale) {
    const QString name = firstText(sale, {"staff_name", "created_by_name"});
    if (!name.isEmpty())
        return name;
    const QString staff = nameOf(sale.value(QStringLiteral("staff")));
    return staff.isEmpty() ? nameOf(sale.value(QStringLiteral("user"))) : staff;
}

QString saleDate(const QJsonObject &sale) {
    return firstText(sale, {"date", "invoice_date"});
}

// A bare "name" is tried last, so it is used only when no item or product name is found.
QString saleItemName(const QJsonObject &item) {
    const QString name = firstText(item, {"item_name", "product_name"});
    if (!name.isEmpty())
        return name;
    const QJsonValue product = item.value(QStringLiteral("product"));
    if (product.isObject()) {
        const QString p = firstText(product.toObject(), {"product_name", "name"});
        if (!p.isEmpty())
            return p;
    }
    return firstText(item, {"name"});
}

// For example, with no price keys, quantity 3 and subtotal 100, the price is r2(33.333…) = 33.33.
// A missing subtotal or a quantity of 0 or less gives 0.
double saleItemUnitPrice(const QJsonObject &item) {
    // A price of 0 is a field the server left at its default, not a free item.
    for (const char *key : {"final_price", "unit_price", "price", "selling_price", "sale_price"}) {
        if (const auto v = wire::nonZero(item, QLatin1String(key)))
            return *v;
    }
    const double quantity = wire::number(item, QLatin1String("quantity"));
    const auto amount = wire::optNumber(item, QLatin1String("subtotal"));
    return amount && quantity > 0 ? core::r2(*amount / quantity) : 0.0;
}

// The first stored amount is returned as it stands. Only when none of the three keys gives a value
// is it rebuilt, for example 33.33 × 3 = 99.99.
double saleItemAmount(const QJsonObject &item) {
    for (const char *key : {"subtotal", "total", "amount"}) {
        if (const auto v = wire::optNumber(item, QLatin1String(key)))
            return *v;
    }
    return core::r2(saleItemUnitPrice(item) * wire::number(item, QLatin1String("quantity")));
}

// A bill without paid_amount counts as fully paid, so saleRemainingDue gives 0 for it.
double salePaidAmount(const QJsonObject &sale) {
    if (const auto paid = wire::optNumber(sale, QLatin1String("paid_amount")))
        return *paid;
    return wire::number(sale, QLatin1String("net_amount"));
}

// For example, net 500 and paid 320 give 180. An overpayment gives 0, never a negative due.
double saleRemainingDue(const QJsonObject &sale) {
    const double due = wire::number(sale, QLatin1String("net_amount")) - salePaidAmount(sale);
    return due > 0 ? core::r2(due) : 0.0;
}

// The status is trimmed and lower-cased before the comparison, so " Returned" also blocks a
// return. A missing status allows one.
bool canReturnSale(const QJsonObject &row) {
    const QString status = row.value(QStringLiteral("invoice_status")).toString().trimmed().toLower();
    return status != QLatin1String("returned") && status != QLatin1String("cancelled");
}

QByteArray downloadedDocument(const core::ApiResult &result) {
    if (result.status < 200 || result.status >= 300 || result.raw.isEmpty())
        return {};
    // An envelope where a file was expected is the server's refusal, not a document.
    if (result.body.isObject())
        return {};
    return result.raw;
}

QString whatsappInvoiceText(const QString &customerName, const QString &invoiceNo, double netAmount) {
    return QStringLiteral("Hello ") + customerName + QStringLiteral(",\nHere is your invoice #") + invoiceNo +
           QStringLiteral(" for ") + QString::number(core::r2(netAmount), 'f', 2) +
           QStringLiteral(".\nThank you for choosing us!");
}

// The phone "+1 (555) 010-2000" becomes "15550102000". The text is percent-encoded so that spaces,
// newlines and "#" stay inside the query. The base gets exactly one trailing slash.
QString whatsappShareUrl(const QString &serviceUrl, const QString &phone, const QString &text) {
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
    QString digits = phone;
    digits.remove(nonDigits);
    QString base = serviceUrl.isEmpty() ? QStringLiteral("https://wa.me/") : serviceUrl;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + digits + QStringLiteral("?text=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// These values are the ones the header promises: 10 rows a page, a 1000 ms pause, and at least 4
// characters.
widgets::ListQueryOptions salesListQueryOptions(const QSet<QString> &searchKeys) {
    widgets::ListQueryOptions options;
    options.pageSize = 10;
    options.searchPauseMs = 1000;
    options.minSearchLength = 4;
    options.searchKeys = searchKeys;
    return options;
}

} // namespace velmo::sales
