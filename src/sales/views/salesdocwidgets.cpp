#include "sales/views/salesdocwidgets.h"

#include "core/api/apiresult.h"
#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "core/views/theme.h"
#include "core/widgets/views/modalalert.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo::sales::docs {

using core::t;

QVBoxLayout *scrollingPage(QWidget *view) {
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(view);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(core::theme::SpaceMd);
    return layout;
}

QString quantityText(double value) {
    QString s = QString::number(core::r2(value), 'f', 2);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s;
}

QString failureText(const core::ApiResult &result) {
    return result.failureText(t("An unexpected error occurred. Please try again."));
}

InfoCard::InfoCard(const QString &title, QWidget *parent)
    : QFrame(parent) {
    setProperty("role", QStringLiteral("card"));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                               core::theme::SpaceMd);
    auto *heading = new QLabel(t(title), this);
    heading->setProperty("role", QStringLiteral("subheading"));
    m_body->addWidget(heading);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(core::theme::SpaceLg);
    m_grid->setVerticalSpacing(core::theme::SpaceXs);
    m_grid->setColumnStretch(1, 1);
    m_body->addLayout(m_grid);
}

void InfoCard::keepRowsAtTop() {
    m_body->addStretch(1);
}

QLabel *InfoCard::addRow(const QString &labelKey, const QString &objectName) {
    auto *label = new QLabel(t(labelKey), this);
    label->setProperty("role", QStringLiteral("muted"));
    auto *value = new QLabel(QStringLiteral("-"), this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    if (!objectName.isEmpty())
        value->setObjectName(objectName);
    m_grid->addWidget(label, m_rows, 0, Qt::AlignLeft | Qt::AlignTop);
    m_grid->addWidget(value, m_rows, 1);
    ++m_rows;
    return value;
}

QFrame *statCard(const QString &caption, const QString &hint, const QString &objectName, QLabel **value,
                 QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setProperty("role", QStringLiteral("card"));
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                            core::theme::SpaceMd);
    auto *label = new QLabel(t(caption), card);
    label->setProperty("role", QStringLiteral("statLabel"));
    *value = new QLabel(QStringLiteral("-"), card);
    (*value)->setObjectName(objectName);
    (*value)->setProperty("role", QStringLiteral("statValue"));
    auto *note = new QLabel(t(hint), card);
    note->setProperty("role", QStringLiteral("muted"));
    note->setWordWrap(true);
    box->addWidget(label);
    box->addWidget(*value);
    box->addWidget(note);
    return card;
}

void setChip(QLabel *label, const QString &text, const QString &colour) {
    const QColor c = widgets::statusColour(colour);
    label->setText(text);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px; "
                       "font-weight: 600; }")
            .arg(c.darker(130).name(), QColor(c.red(), c.green(), c.blue(), 36).name(QColor::HexArgb)));
}

QLabel *chip(const QString &text, const QString &colour, QWidget *parent) {
    auto *label = new QLabel(parent);
    setChip(label, text, colour);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QString invoiceStatusColour(const QString &status) {
    const QString s = status.toLower();
    if (s == u"completed")
        return QStringLiteral("success");
    if (s == u"pending" || s == u"partially_returned")
        return QStringLiteral("warning");
    if (s == u"hold")
        return QStringLiteral("info");
    if (s == u"cancelled" || s == u"returned")
        return QStringLiteral("danger");
    return QStringLiteral("secondary");
}

QString paymentStatusColour(const QString &status) {
    const QString s = status.toLower();
    if (s == u"paid" || s == u"completed")
        return QStringLiteral("success");
    if (s == u"unpaid")
        return QStringLiteral("danger");
    if (s == u"processing")
        return QStringLiteral("warning");
    if (s == u"pending" || s == u"refunded")
        return QStringLiteral("info");
    return QStringLiteral("secondary");
}

QString returnStatusColour(const QString &status) {
    const QString s = status.toLower();
    if (s == u"approved")
        return QStringLiteral("success");
    if (s == u"cancelled")
        return QStringLiteral("danger");
    return QStringLiteral("warning");
}

} // namespace velmo::sales::docs
