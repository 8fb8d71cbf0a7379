/*
 * Turns a CounterAlert into the text shown. Keys are looked up through a caller-given translate
 * function, whose result is then interpolated, or else through core::t. The
 * discount-exceeds-profit alert is built from three separate keys instead of its one message.
 */
#include "sales/counteralert.h"

#include "core/i18n/languageservice.h"

namespace velmo::sales {

namespace {

QString shown(const CounterAlert::Translate &translate, const QString &key, const QVariantMap &params = {}) {
    // A supplied translate only maps the key; the {{placeholders}} are filled in here from params.
    if (translate)
        return core::LanguageService::interpolate(translate(key), params);
    return core::t(key, params);
}

} // namespace

QString CounterAlert::param(const QString &name) const {
    return params.value(name).toString();
}

QString CounterAlert::titleText(const Translate &translate) const {
    return shown(translate, title, params);
}

QString CounterAlert::text(const Translate &translate) const {
    // Its params are not interpolated: profit and requested are appended as raw text after a rupee
    // sign, one per line.
    if (code == AlertCode::DiscountExceedsProfit) {
        // Three lines: the reason, the profit and what was asked for.
        return shown(translate, message) + u'\n' + shown(translate, QString::fromUtf8(texts::TotalProfit)) +
               QStringLiteral(": ₹") + param(QStringLiteral("profit")) + u'\n' +
               shown(translate, QString::fromUtf8(texts::RequestedDiscount)) + QStringLiteral(": ₹") +
               param(QStringLiteral("requested")) + u'.';
    }
    return shown(translate, message, params);
}

} // namespace velmo::sales
