/*
 * Reads the session's counter and branch from the auth service. It turns them into what an invoice
 * prints around the bill: the brand header, the print configuration and empty default print data.
 * Each value is looked up in order of preference, counter before branch and listed keys in order,
 * with a fixed fallback when none is set. Every image path goes through resolveImage, and now()
 * reads the given clock, or the system clock when none was passed.
 */
#include "printing/posprintservice.h"

#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "core/session/authservice.h"
#include "core/wirejson.h"
#include "printing/printtext.h"

#include <QJsonArray>
#include <QMap>

#include <initializer_list>
#include <optional>

namespace velmo::printing {

using core::r2;
namespace wire = core::wire;
using wire::firstText;

namespace {

QLatin1String k(const char *key) {
    return QLatin1String(key);
}

} // namespace

// An empty branch or company object is skipped, so a record holding only empty wrappers is
// returned whole.
QJsonObject unwrapCompany(const QJsonObject &stored) {
    const QJsonValue branch = stored.value(k("branch"));
    if (branch.isObject() && !branch.toObject().isEmpty())
        return branch.toObject();
    const QJsonValue company = stored.value(k("company"));
    if (company.isObject() && !company.toObject().isEmpty())
        return company.toObject();
    return stored;
}

PosPrintService::PosPrintService(const core::AuthService *auth, QString imageUrl, const core::Clock *clock)
    : m_auth(auth)
    , m_imageUrl(std::move(imageUrl))
    , m_clock(clock ? clock : core::SystemClock::instance()) {}

QString PosPrintService::imageBase() const {
    // The slash is added only when missing, so a base of "files" or "files/" both give one slash
    // before "storage/".
    return m_imageUrl.endsWith(QLatin1Char('/')) ? m_imageUrl : m_imageUrl + QLatin1Char('/');
}

QString PosPrintService::resolveImage(const QString &path) const {
    if (path.isEmpty())
        return {};
    // A data: URL joined to the file server would name nothing; it is used as it is, whichever
    // field it came from.
    if (path.startsWith(QLatin1String("data:image")) || path.startsWith(QLatin1String("http")))
        return path;
    return imageBase() + QStringLiteral("storage/") + path;
}

QJsonObject PosPrintService::currentCounter() const {
    return m_auth ? m_auth->getCounter() : QJsonObject();
}

QJsonObject PosPrintService::currentBranch() const {
    if (!m_auth)
        return {};
    // getBranch() falls back to the stored active company, which may be kept wrapped.
    return unwrapCompany(m_auth->getBranch());
}

BrandInfo PosPrintService::prepareBrandInfo(const QJsonObject &company, const QJsonObject &counter) const {
    BrandInfo b;
    const QJsonObject metadata = company.value(k("metadata")).toObject();
    b.name = firstText(company, {"shop_name", "name"}, QStringLiteral("Velmo Pharmacy"));
    b.address = firstText(company, {"address"});
    b.phone = firstText(company, {"contact_number", "phone"});
    b.email = firstText(company, {"email"});
    b.website = firstText(company, {"website"});
    b.jurisdiction = firstText(company, {"jurisdiction"});
    // The logo comes from the counter's print_logo, else the company's print_logo, else the
    // company's logo_url or logo.
    const QString printLogo = firstText(counter, {"print_logo"}, firstText(company, {"print_logo"}));
    b.logo = resolveImage(printLogo.isEmpty() ? firstText(company, {"logo_url", "logo"}) : printLogo);
    b.gstin = firstText(company, {"tax_id", "gstin"});
    // The licence and registration numbers come from the metadata object first; the company's
    // top-level fields are only a fallback.
    b.fssai = firstText(metadata, {"fssai_number"}, firstText(company, {"fssai"}));
    b.dlNo = firstText(metadata, {"drug_license_number"}, firstText(company, {"dl_number"}));
    b.regNo = firstText(metadata, {"pan_number"});
    return b;
}

PrintConfig PosPrintService::getPrintConfig() const {
    const QJsonObject counter = currentCounter();
    const QJsonObject branch = currentBranch();
    // Each lookup takes the counter's value when it has text, and the branch's value otherwise.
    const auto either = [&](const char *key) { return firstText(counter, {key}, firstText(branch, {key})); };

    PrintConfig c;
    c.format = normalizePrintFormat(either("default_print_format"));
    c.variant = either("print_template_variant");
    if (c.variant.isEmpty())
        c.variant = DefaultVariant;
    c.primaryColor = either("print_primary_color");
    if (c.primaryColor.isEmpty())
        c.primaryColor = QStringLiteral("#000000");
    c.footerNote = either("footer_note");
    if (c.footerNote.isEmpty())
        c.footerNote = core::t("Thank you for your company!");
    // GST is set only by the branch and is off when the branch does not say.
    c.gstEnabled = wire::boolean(branch, k("tax_enabled"), false);
    // A print_header the counter holds wins even when false. When neither record holds one, the
    // PrintConfig default of true stays.
    if (wire::present(counter, k("print_header")))
        c.showHeader = wire::boolean(counter, k("print_header"), true);
    else if (wire::present(branch, k("print_header")))
        c.showHeader = wire::boolean(branch, k("print_header"), true);
    const QString printLogo = either("print_logo");
    // Unlike prepareBrandInfo, the last logo fallback here is the branch's logo_url or logo.
    c.logo = resolveImage(printLogo.isEmpty() ? firstText(branch, {"logo_url", "logo"}) : printLogo);
    return c;
}

PrintData PosPrintService::getDefaultPrintData() {
    PrintData d;
    d.billInfo.paymentMode = QStringLiteral("CASH");
    d.taxInfo.enabled = true;
    d.taxInfo.taxType = QStringLiteral("GST");
    d.settings.showLogo = true;
    d.settings.showFooter = true;
    return d;
}

QDateTime PosPrintService::now() const {
    return m_clock->now();
}

} // namespace velmo::printing
