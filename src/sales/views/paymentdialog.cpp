/*
 * Payment step of a sale: it shows totals, loyalty, payment mode, cash and change that its owner
 * pushes in, and reports each cashier action as a signal without computing any amount itself. The
 * owner fills it through setTotals, setLoyalty, setMode, setCashReceived, setBalance and
 * setQuickCash, and answers the signals (cashEdited, loyaltyPointsEdited, modeChosen,
 * quickCashTaken, complete, save, cancel) by calling those setters again. m_updating is raised
 * while the dialog writes into its own line edits so that writing them emits nothing back. Every
 * child widget is filtered by the dialog so the shortcuts work whichever widget has focus, and
 * reject only asks the owner to cancel.
 */
#include "sales/views/paymentdialog.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "sales/numbertext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace velmo::sales {

namespace {

// Restyling a widget is costly under a style sheet: only when its role really changes.
void setRoleOnce(QWidget *widget, const char *role) {
    // The role is compared as a string against the widget's current role property.
    if (widget->property("role").toString() != QLatin1String(role))
        core::theme::setRole(widget, role);
}

// A positive amount prints as "−₹" followed by its two decimals; zero or a negative amount prints
// as rupees(0), so a discount never shows a double sign.
QString negative(double amount) {
    return amount > 0 ? QStringLiteral("−₹") + twoDecimals(amount) : rupees(0);
}

QFrame *card(QWidget *parent, const char *name) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    // The #name selector limits the border and background to the frame itself, not to the labels
    // inside it.
    frame->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
            .arg(QString::fromLatin1(name), core::theme::Surface.name(), core::theme::Border.name()));
    return frame;
}

} // namespace

PaymentDialog::PaymentDialog(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("posPaymentDialog"));
    setModal(true);
    setMinimumWidth(760);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(core::theme::SpaceMd);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 700;"));
    m_subtitle = new QLabel(this);
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(core::theme::SpaceLg);

    // Left: the totals.
    auto *left = card(this, "paymentTotals");
    auto *leftLayout = new QGridLayout(left);
    leftLayout->setContentsMargins(16, 14, 16, 14);
    leftLayout->setVerticalSpacing(8);
    // The order is fixed: retranslate's captions and setTotals' indexes both rely on it, with row
    // 3 as the loyalty discount and row 5 as the profit.
    const char *names[] = {"paymentNet",         "paymentProductDisc", "paymentBillDisc",
                           "paymentLoyaltyDisc", "paymentTax",         "paymentProfit"};
    for (int i = 0; i < 6; ++i) {
        auto *caption = new QLabel(left);
        auto *value = valueLabel(QString::fromLatin1(names[i]));
        // valueLabel parents the label to the dialog; it is moved into the card here.
        value->setParent(left);
        leftLayout->addWidget(caption, i, 0);
        leftLayout->addWidget(value, i, 1, Qt::AlignRight);
        m_rows.append(qMakePair(caption, value));
    }
    m_loyaltyRow = nullptr;
    auto *line = new QFrame(left);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(core::theme::Border.name()));
    // Grid rows: 0–5 totals, 6 the rule, 7 the payable amount, 8 the loyalty card, and 9 stretches
    // so the rows stay at the top.
    leftLayout->addWidget(line, 6, 0, 1, 2);
    m_payableCaption = new QLabel(left);
    m_payableCaption->setWordWrap(true);
    m_payableCaption->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    m_payable = valueLabel(QStringLiteral("paymentPayable"));
    m_payable->setParent(left);
    m_payable->setStyleSheet(
        QStringLiteral("font-size: 24px; font-weight: 700; color: %1;").arg(core::theme::Primary.name()));
    leftLayout->addWidget(m_payableCaption, 7, 0);
    leftLayout->addWidget(m_payable, 7, 1, Qt::AlignRight);

    m_loyaltyCard = new QFrame(left);
    m_loyaltyCard->setObjectName(QStringLiteral("paymentLoyalty"));
    auto *loyalty = new QVBoxLayout(m_loyaltyCard);
    loyalty->setContentsMargins(0, 8, 0, 0);
    m_loyaltyTitle = new QLabel(m_loyaltyCard);
    m_loyaltyTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_loyaltyBalance = new QLabel(m_loyaltyCard);
    m_points = new QLineEdit(m_loyaltyCard);
    m_points->setObjectName(QStringLiteral("paymentPoints"));
    // Whole points only: up to seven digits, with no sign or decimal point.
    m_points->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,7}$")), m_points));
    m_pointsValue = new QLabel(m_loyaltyCard);
    m_pointsValue->setProperty("role", QStringLiteral("muted"));
    loyalty->addWidget(m_loyaltyTitle);
    loyalty->addWidget(m_loyaltyBalance);
    loyalty->addWidget(m_points);
    loyalty->addWidget(m_pointsValue);
    leftLayout->addWidget(m_loyaltyCard, 8, 0, 1, 2);
    leftLayout->setRowStretch(9, 1);
    columns->addWidget(left, 1);

    // Right: mode, cash, quick amounts, change.
    auto *right = card(this, "paymentMode");
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(16, 14, 16, 14);
    rightLayout->setSpacing(10);
    m_modeCaption = new QLabel(right);
    m_modeCaption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    rightLayout->addWidget(m_modeCaption);
    auto *modes = new QHBoxLayout;
    const PaymentMode modeOf[3] = {PaymentMode::Cash, PaymentMode::Card, PaymentMode::Upi};
    const char *modeNames[3] = {"paymentCash", "paymentCard", "paymentUpi"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(right);
        button->setObjectName(QString::fromLatin1(modeNames[i]));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setMinimumHeight(40);
        const PaymentMode mode = modeOf[i];
        // A click does not change the mode here; it emits modeChosen and the owner calls setMode,
        // which sets every button's checked state again.
        connect(button, &QPushButton::clicked, this, [this, mode] { Q_EMIT modeChosen(mode); });
        modes->addWidget(button);
        m_modeButtons[i] = button;
    }
    rightLayout->addLayout(modes);

    m_cashPanel = new QWidget(right);
    auto *cash = new QVBoxLayout(m_cashPanel);
    cash->setContentsMargins(0, 4, 0, 0);
    cash->setSpacing(8);
    m_cashCaption = new QLabel(m_cashPanel);
    m_cash = new QLineEdit(m_cashPanel);
    m_cash->setObjectName(QStringLiteral("paymentCashInput"));
    m_cash->setMinimumHeight(40);
    m_cash->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    // Money: digits and two decimals; "-", "e" and "E" never get in.
    m_cash->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,8}(\\.[0-9]{0,2})?$")), m_cash));
    // textEdited fires for the cashier's typing only, and m_updating covers the rest. Example:
    // "12." reads as 12, and an empty box reads as 0.
    connect(m_cash, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_updating)
            Q_EMIT cashEdited(text.toDouble());
    });
    m_quickCaption = new QLabel(m_cashPanel);
    m_quickCaption->setProperty("role", QStringLiteral("muted"));
    // Empty until setQuickCash fills its grid.
    m_quickRow = new QWidget(m_cashPanel);
    auto *quick = new QGridLayout(m_quickRow);
    quick->setContentsMargins(0, 0, 0, 0);
    quick->setSpacing(6);
    cash->addWidget(m_cashCaption);
    cash->addWidget(m_cash);
    cash->addWidget(m_quickCaption);
    cash->addWidget(m_quickRow);
    rightLayout->addWidget(m_cashPanel);

    auto *balance = new QHBoxLayout;
    m_balanceCaption = new QLabel(right);
    m_balanceCaption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_balance = valueLabel(QStringLiteral("paymentBalance"));
    m_balance->setParent(right);
    m_balance->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    balance->addWidget(m_balanceCaption);
    balance->addStretch();
    balance->addWidget(m_balance);
    rightLayout->addLayout(balance);
    rightLayout->addStretch();
    columns->addWidget(right, 1);
    layout->addLayout(columns);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("paymentCancel"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("paymentSave"));
    m_complete = new QPushButton(this);
    m_complete->setObjectName(QStringLiteral("paymentComplete"));
    setRoleOnce(m_complete, "primary");
    // With auto-default off, Enter in a line edit presses none of these buttons.
    for (QPushButton *b : {m_cancel, m_save, m_complete}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(38);
        buttons->addWidget(b);
    }
    connect(m_complete, &QPushButton::clicked, this, &PaymentDialog::completeRequested);
    connect(m_save, &QPushButton::clicked, this, &PaymentDialog::saveRequested);
    connect(m_cancel, &QPushButton::clicked, this, &PaymentDialog::cancelRequested);
    layout->addLayout(buttons);

    connect(m_points, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_updating)
            Q_EMIT loyaltyPointsEdited(text.toDouble());
    });
    // Covers every child that exists now; quick cash buttons are created later and get the filter
    // in setQuickCash. Because the filter sees a key first, Left and Right inside the cash box
    // change the mode instead of moving the cursor.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The setters that follow use m_totals and m_loyalty as they stand, so the dialog starts in
    // cash mode with an empty loyalty state.
    retranslate();
    setMode(PaymentMode::Cash);
    setLoyalty({});
}

QLabel *PaymentDialog::valueLabel(const QString &name) {
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void PaymentDialog::retranslate() {
    setWindowTitle(core::t("Payment & Checkout"));
    m_title->setText(core::t("Payment & Checkout"));
    m_subtitle->setText(core::t("Review totals and complete the sale"));
    const char *captions[] = {"Net Amount",   "Product Disc", "Bill Disc",
                              "Loyalty Disc", "Tax",          "Bill Profit"};
    // Bounded by m_rows, which holds the same six rows as the captions array.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].first->setText(core::t(captions[i]));
    m_payableCaption->setText(core::t("Price to Pay"));
    m_loyaltyTitle->setText(core::t("Loyalty Points"));
    m_modeCaption->setText(core::t("Payment Mode"));
    m_modeButtons[0]->setText(core::t("CASH"));
    m_modeButtons[1]->setText(core::t("CARD"));
    m_modeButtons[2]->setText(core::t("UPI"));
    m_cashCaption->setText(core::t("Cash Received"));
    m_quickCaption->setText(core::t("Quick Cash (Hotkeys [Ctrl+1] - [Ctrl+5]):"));
    m_balanceCaption->setText(core::t("Balance to Return"));
    m_complete->setText(core::t("Complete Sale") + QStringLiteral("  [F12]"));
    m_save->setText(core::t("Save") + QStringLiteral("  [F6]"));
    m_cancel->setText(core::t("Cancel") + QStringLiteral("  [Esc]"));
    // The loyalty caption and the loyalty texts embed translated words, so both are rebuilt.
    setTotals(m_totals);
    setLoyalty(m_loyalty);
}

void PaymentDialog::setTotals(const Totals &t) {
    m_totals = t;
    m_rows[0].second->setText(rupees(t.netAmount));
    m_rows[1].second->setText(negative(t.productDiscount));
    m_rows[2].second->setText(negative(t.billDiscount));
    // The caption carries the points that were redeemed, and the whole row is hidden while the
    // loyalty discount is zero.
    m_rows[3].first->setText(core::t("Loyalty Disc") + QStringLiteral(" (") + plainNumber(t.loyaltyPoints) +
                             u' ' + core::t("pts") + u')');
    m_rows[3].second->setText(negative(t.loyaltyDiscount));
    m_rows[3].first->setVisible(t.loyaltyDiscount > 0);
    m_rows[3].second->setVisible(t.loyaltyDiscount > 0);
    m_rows[4].second->setText(rupees(t.tax));
    m_rows[5].second->setText(rupees(t.profit));
    m_payable->setText(rupees(t.payable));
}

void PaymentDialog::setLoyalty(const Loyalty &l) {
    m_loyalty = l;
    // When hidden, the rest is skipped but still stored in m_loyalty for the next retranslate.
    m_loyaltyCard->setVisible(l.visible);
    if (!l.visible)
        return;
    // With no balance the input and its value are hidden whatever canRedeem says.
    if (l.balance <= 0) {
        m_loyaltyBalance->setText(core::t("No loyalty points available"));
        m_points->hide();
        m_pointsValue->hide();
        return;
    }
    m_loyaltyBalance->setText(plainNumber(l.balance) + u' ' + core::t("pts"));
    m_points->setVisible(l.canRedeem);
    m_pointsValue->setVisible(l.canRedeem);
    m_points->setPlaceholderText(core::t("Max redeemable: ") + plainNumber(l.maxPoints));
    // The points are not rewritten while the cashier is typing them; m_updating keeps the write
    // from emitting loyaltyPointsEdited.
    if (!m_points->hasFocus()) {
        m_updating = true;
        m_points->setText(l.points > 0 ? plainNumber(l.points) : QString());
        m_updating = false;
    }
    m_pointsValue->setText(negative(l.discount) + QStringLiteral("   ") + core::t("Value: ") +
                           rupees(l.maxDiscount));
}

void PaymentDialog::setMode(PaymentMode mode) {
    m_mode = mode;
    m_modeButtons[0]->setChecked(mode == PaymentMode::Cash);
    m_modeButtons[1]->setChecked(mode == PaymentMode::Card);
    m_modeButtons[2]->setChecked(mode == PaymentMode::Upi);
    for (QPushButton *b : m_modeButtons)
        setRoleOnce(b, b->isChecked() ? "primary" : "secondary");
    // The cash input, quick amounts and their caption live in this panel, so they exist only in
    // cash mode.
    m_cashPanel->setVisible(mode == PaymentMode::Cash);
}

void PaymentDialog::setCashReceived(double amount) {
    // Example: the cashier has typed "50" and the owner echoes 50.004; the difference is under
    // 0.005, so the box is left alone. An echo of 50.1 replaces the text even while the box has
    // focus.
    if (m_cash->hasFocus() && std::abs(m_cash->text().toDouble() - amount) < 0.005)
        return; // the cashier is typing it
    m_updating = true;
    // Zero or less leaves the box empty so the placeholder state shows instead of "0".
    m_cash->setText(amount > 0 ? plainNumber(amount) : QString());
    m_updating = false;
}

void PaymentDialog::setBalance(double balance) {
    // A negative balance means the cash falls short: it shows with a minus sign in the danger
    // colour, while zero or more shows in the success colour.
    m_balance->setText(balance < 0 ? QStringLiteral("−₹") + twoDecimals(-balance) : rupees(balance));
    m_balance->setStyleSheet(
        QStringLiteral("font-size: 20px; font-weight: 700; color: %1;")
            .arg(balance < 0 ? core::theme::Danger.name() : core::theme::Success.name()));
}

void PaymentDialog::setQuickCash(const QList<double> &amounts) {
    // The buttons are rebuilt on every call, so an index always matches the current list of
    // amounts.
    qDeleteAll(m_quick);
    m_quick.clear();
    auto *grid = static_cast<QGridLayout *>(m_quickRow->layout());
    for (int i = 0; i < amounts.size(); ++i) {
        auto *button = new QPushButton(QStringLiteral("Ctrl+") + QString::number(i + 1) +
                                           QStringLiteral("\n₹") + plainNumber(amounts.at(i)),
                                       m_quickRow);
        button->setObjectName(QStringLiteral("paymentQuick") + QString::number(i + 1));
        button->setAutoDefault(false);
        // Two lines (the key and the amount) with room for the padding, so neither is cut.
        button->setMinimumHeight(button->fontMetrics().lineSpacing() * 2 + 18);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, i] { Q_EMIT quickCashTaken(i); });
        // Three per row. Example: index 3 goes to row 1, column 0.
        grid->addWidget(button, i / 3, i % 3);
        m_quick.append(button);
    }
    // The caption names only Ctrl+1 to Ctrl+5, and handleKey maps only those; a sixth or later
    // amount can only be clicked.
    m_quickCaption->setVisible(!amounts.isEmpty());
}

void PaymentDialog::focusCash() {
    if (m_mode == PaymentMode::Cash) {
        m_cash->setFocus(Qt::OtherFocusReason);
        m_cash->selectAll();
    } else {
        m_modeButtons[int(m_mode) - 1]->setFocus(Qt::OtherFocusReason);
    }
}

QString PaymentDialog::payableText() const {
    return m_payable->text();
}

QString PaymentDialog::balanceText() const {
    return m_balance->text();
}

bool PaymentDialog::handleKey(QKeyEvent *event) {
    // Keypad is ignored, so Ctrl with a keypad digit also counts.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Ctrl+3 gives index 2, the third quick button. Outside cash mode the key is still consumed so
    // it never reaches the focused widget.
    if (mods == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_5) {
        if (m_mode == PaymentMode::Cash)
            Q_EMIT quickCashTaken(key - Qt::Key_1);
        return true;
    }
    // Any other modifier combination is left to the focused widget or QDialog.
    if (mods != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Escape:
        Q_EMIT cancelRequested();
        return true;
    case Qt::Key_F12:
        Q_EMIT completeRequested();
        return true;
    case Qt::Key_F6:
        Q_EMIT saveRequested();
        return true;
    // The mode is not changed here; the owner answers modeChosen with setMode.
    case Qt::Key_Right:
        Q_EMIT modeChosen(nextPaymentMode(m_mode));
        return true;
    case Qt::Key_Left:
        Q_EMIT modeChosen(previousPaymentMode(m_mode));
        return true;
    default:
        return false;
    }
}

bool PaymentDialog::eventFilter(QObject *watched, QEvent *event) {
    // Only key presses are intercepted, and only the ones handleKey claims.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void PaymentDialog::keyPressEvent(QKeyEvent *event) {
    // Keys that reach the dialog itself go through the same shortcuts before QDialog's own
    // handling.
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

// QDialog::reject is not called, so Esc and the window's close button do not hide the dialog; the
// owner decides on cancelRequested.
void PaymentDialog::reject() {
    Q_EMIT cancelRequested();
}

} // namespace velmo::sales
