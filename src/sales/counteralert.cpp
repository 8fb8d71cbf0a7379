#include "sales/counteralert.h"

namespace velmo::sales {

namespace {

QString translated(const CounterAlert::Translate &translate, const QString &key) {
    return translate ? translate(key) : key;
}

QString fill(QString text, const QList<QPair<QString, QString>> &params) {
    for (const auto &[name, value] : params)
        text.replace(QLatin1String("{{") + name + QLatin1String("}}"), value);
    return text;
}

} // namespace

QString CounterAlert::param(const QString &name) const {
    for (const auto &[key, value] : params) {
        if (key == name)
            return value;
    }
    return {};
}

QString CounterAlert::titleText(const Translate &translate) const {
    return fill(translated(translate, title), params);
}

QString CounterAlert::text(const Translate &translate) const {
    if (code == AlertCode::DiscountExceedsProfit) {
        // Three lines: the reason, the profit and what was asked for.
        return translated(translate, message) + u'\n' +
               translated(translate, QString::fromUtf8(texts::TotalProfit)) + QStringLiteral(": ₹") +
               param(QStringLiteral("profit")) + u'\n' +
               translated(translate, QString::fromUtf8(texts::RequestedDiscount)) + QStringLiteral(": ₹") +
               param(QStringLiteral("requested")) + u'.';
    }
    return fill(translated(translate, message), params);
}

} // namespace velmo::sales
