/*
 * Shared helpers for the sales screens: turning quantities and failed calls into display text,
 * building titled cards of label/value rows, and registering the colour tables for bill, payment
 * and return states. An InfoCard puts its heading and a grid in one vertical layout; each addRow
 * call fills the next grid row and hands back the value label for the caller to fill. Each status
 * function registers its table once and then only returns its name.
 */
#include "sales/views/salesdocwidgets.h"

#include "core/api/apiresult.h"
#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "core/views/theme.h"
#include "core/widgets/statustones.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmo::sales::docs {

using core::t;

QString quantityText(double value) {
    // The figure is first written with exactly two decimals, then the loop trims it. Checking for
    // the dot first protects whole numbers: "10.00" becomes "10.0", then "10.", then "10", and
    // stops there because no dot is left, so the zero of 10 survives. "2.50" ends as "2.5".
    QString s = QString::number(core::r2(value), 'f', 2);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s;
}

QString failureText(const core::ApiResult &result) {
    // The fallback sentence goes through t() before it is handed over, so it appears in the user's
    // language.
    return result.failureText(t("An unexpected error occurred. Please try again."));
}

InfoCard::InfoCard(const QString &title, QWidget *parent)
    : QFrame(parent) {
    // The "role" property is what the theme's style rules pick up, here and on the labels below.
    setProperty("role", QStringLiteral("card"));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                               core::theme::SpaceMd);
    // The title is a translation key. It is translated once, when the card is built.
    auto *heading = new QLabel(t(title), this);
    heading->setProperty("role", QStringLiteral("subheading"));
    m_body->addWidget(heading);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(core::theme::SpaceLg);
    m_grid->setVerticalSpacing(core::theme::SpaceXs);
    // Only the value column stretches, so labels keep their natural width and the values take the
    // spare space.
    m_grid->setColumnStretch(1, 1);
    m_body->addLayout(m_grid);
}

void InfoCard::keepRowsAtTop() {
    // The stretch goes below whatever the body holds at the time of the call. Anything added
    // through body() afterwards lands beneath the stretch.
    m_body->addStretch(1);
}

QLabel *InfoCard::addRow(const QString &labelKey, const QString &objectName) {
    auto *label = new QLabel(t(labelKey), this);
    label->setProperty("role", QStringLiteral("muted"));
    // Every value starts as "-" until the caller sets its text.
    auto *value = new QLabel(QStringLiteral("-"), this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    // The value label is named only when a name is given; otherwise it keeps the default name.
    if (!objectName.isEmpty())
        value->setObjectName(objectName);
    // Labels are aligned to the top so they stay beside the first line of a value that wraps.
    m_grid->addWidget(label, m_rows, 0, Qt::AlignLeft | Qt::AlignTop);
    m_grid->addWidget(value, m_rows, 1);
    // m_rows is the next free grid row. Rows are only ever appended, never removed.
    ++m_rows;
    return value;
}

QString invoiceStatuses() {
    // The lambda runs only on the first call, as a function-local static is initialised once.
    // Later calls skip statustones::add and just return the table name.
    static const QString table = [] {
        const QString name = QStringLiteral("sales.invoice");
        widgets::statustones::add(name, {{QStringLiteral("completed"), QStringLiteral("success")},
                                         {QStringLiteral("pending"), QStringLiteral("warning")},
                                         {QStringLiteral("partially_returned"), QStringLiteral("warning")},
                                         {QStringLiteral("hold"), QStringLiteral("info")},
                                         {QStringLiteral("cancelled"), QStringLiteral("danger")},
                                         {QStringLiteral("returned"), QStringLiteral("danger")}});
        return name;
    }();
    return table;
}

QString paymentStatuses() {
    static const QString table = [] {
        const QString name = QStringLiteral("sales.payment");
        widgets::statustones::add(name, {{QStringLiteral("paid"), QStringLiteral("success")},
                                         {QStringLiteral("completed"), QStringLiteral("success")},
                                         {QStringLiteral("unpaid"), QStringLiteral("danger")},
                                         {QStringLiteral("processing"), QStringLiteral("warning")},
                                         {QStringLiteral("pending"), QStringLiteral("info")},
                                         {QStringLiteral("refunded"), QStringLiteral("info")}});
        return name;
    }();
    return table;
}

QString returnStatuses() {
    static const QString table = [] {
        const QString name = QStringLiteral("sales.return");
        widgets::statustones::add(name, {{QStringLiteral("approved"), QStringLiteral("success")},
                                         {QStringLiteral("cancelled"), QStringLiteral("danger")},
                                         {QStringLiteral("_default"), QStringLiteral("warning")}});
        return name;
    }();
    return table;
}

} // namespace velmo::sales::docs
