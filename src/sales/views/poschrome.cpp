/*
 * Builds the two bars that frame the point-of-sale screen: a header with the bill's identifiers,
 * the cashier's shift and window buttons, and a bottom bar of cards for actions, customer, doctor,
 * schedule register, bill type, discount and checkout. Both widgets are fed from outside through
 * setState, which keeps a copy of the State and rewrites every text from it, and retranslate
 * re-runs setState so that state-derived strings are translated again. The bottom bar turns clicks
 * into signals without changing its own state; the receiver is expected to answer with a new
 * setState. Every bottom-bar font follows a "barFont" property and one scale factor, which fit
 * recomputes after each resize and state change.
 */
#include "sales/views/poschrome.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "sales/numbertext.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmo::sales {

namespace {

// Restyling a widget is costly under a style sheet: only when its role really changes.
void setRoleOnce(QWidget *widget, const char *role) {
    // A widget whose "role" property already holds this name is left as it is, so repeated
    // setState calls that keep the same bill or discount type do not restyle anything.
    if (widget->property("role").toString() != QLatin1String(role))
        core::theme::setRole(widget, role);
}

// A one-line label that gives way to its neighbours: it shrinks with an ellipsis instead of
// widening the bar, and shows the whole text as its tooltip.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Reports only 60 pixels of minimum width, so layouts may squeeze the label far below its
    // text's width; paintEvent then elides.
    QSize minimumSizeHint() const override { return QSize(60, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override {
        // Caps the preferred width at 220 pixels, so a long name never asks for more than that.
        return QSize(qMin(QLabel::sizeHint().width(), 220), QLabel::sizeHint().height());
    }

protected:
    // Draws the text itself instead of calling QLabel::paintEvent: one line, left-aligned,
    // vertically centred, cut with an ellipsis to the contents width and painted in the palette's
    // WindowText colour.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Prefixes the rupee sign to twoDecimals' text for the amount.
QString money(double amount) {
    return QStringLiteral("₹") + twoDecimals(amount);
}

// Positive amounts get a minus sign (U+2212) before the rupee sign. Zero and negative amounts both
// show "₹0.00", so a negative value is never shown as such.
QString minus(double amount) {
    return amount > 0 ? QStringLiteral("−₹") + twoDecimals(amount) : QStringLiteral("₹0.00");
}

// Every card carries the object name "posCard", and its ID selector is set on the frame itself. A
// later setStyleSheet on one card, as the checkout card does, replaces this look completely.
QFrame *card(QWidget *parent) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("posCard"));
    frame->setStyleSheet(
        QStringLiteral("#posCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(core::theme::Surface.name(), core::theme::Border.name()));
    return frame;
}

// The "caption" value of barFont is what applyFonts turns into a smaller font.
QLabel *caption(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setProperty("barFont", QStringLiteral("caption"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(core::theme::TextMuted.name()));
    return label;
}

// Returns an ElidedLabel, so card titles and names shrink instead of widening the bar.
QLabel *strong(QWidget *parent, const char *name = nullptr) {
    auto *label = new ElidedLabel(parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setProperty("barFont", QStringLiteral("strong"));
    return label;
}

// Buttons never take keyboard focus, so a click leaves focus where it was, and with autoDefault
// off they never become the button that Return presses in a dialog.
QPushButton *smallButton(QWidget *parent, const char *name) {
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// ---- Header ----------------------------------------------------------------------------------------

PosHeader::PosHeader(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("posHeader"));
    // A plain QWidget paints its style-sheet background only with this attribute; without it the
    // header's background colour would not appear.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#posHeader { background: %1; } #posHeader QLabel { color: %2; }")
                      .arg(core::theme::SidebarBackground.name(), core::theme::SidebarText.name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 12, 8);
    layout->setSpacing(18);
    m_brand = new QLabel(QStringLiteral("Velmo POS"), this);
    m_brand->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: white;"));
    layout->addWidget(m_brand);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("posHeaderCounter"));
    layout->addWidget(m_counter);
    // The order of these names matches retranslate's caption order and the fields setState fills:
    // 0 invoice, 1 token, 2 status, 3 payment.
    const char *names[4] = {"posHeaderInvoice", "posHeaderToken", "posHeaderStatus", "posHeaderPayment"};
    for (int i = 0; i < 4; ++i) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        m_captions[i] = new QLabel(this);
        m_captions[i]->setStyleSheet(
            QStringLiteral("font-size: 10px; color: %1;").arg(core::theme::SidebarMuted.name()));
        m_fields[i] = new QLabel(this);
        m_fields[i]->setObjectName(QString::fromLatin1(names[i]));
        m_fields[i]->setStyleSheet(QStringLiteral("font-weight: 600; color: white;"));
        box->addWidget(m_captions[i]);
        box->addWidget(m_fields[i]);
        layout->addLayout(box);
    }
    // The stretch pushes the cashier block and the three buttons to the right edge.
    layout->addStretch();
    auto *shiftBox = new QVBoxLayout;
    shiftBox->setSpacing(0);
    m_cashier = new QLabel(this);
    m_cashier->setObjectName(QStringLiteral("posHeaderCashier"));
    m_cashier->setStyleSheet(QStringLiteral("font-weight: 600; color: white;"));
    m_shift = new QLabel(this);
    m_shift->setObjectName(QStringLiteral("posHeaderShift"));
    m_shift->setStyleSheet(
        QStringLiteral("font-size: 11px; color: %1;").arg(core::theme::SidebarMuted.name()));
    shiftBox->addWidget(m_cashier, 0, Qt::AlignRight);
    shiftBox->addWidget(m_shift, 0, Qt::AlignRight);
    layout->addLayout(shiftBox);
    m_pin = smallButton(this, "posHeaderPin");
    m_fullScreen = smallButton(this, "posHeaderFullScreen");
    m_endShift = smallButton(this, "posHeaderEndShift");
    setRoleOnce(m_endShift, "danger");
    for (QPushButton *b : {m_pin, m_fullScreen, m_endShift})
        layout->addWidget(b);
    connect(m_pin, &QPushButton::clicked, this, &PosHeader::pinToggled);
    connect(m_fullScreen, &QPushButton::clicked, this, &PosHeader::fullScreenToggled);
    connect(m_endShift, &QPushButton::clicked, this, &PosHeader::endShiftRequested);
    // Fills every text once from the default State, so the header never shows empty buttons before
    // the first setState.
    retranslate();
}

// Captions are upper-cased after translation, so the upper-casing applies to each language's
// translated text.
void PosHeader::retranslate() {
    const char *captions[4] = {"Invoice No", "Token", "Status", "Payment"};
    for (int i = 0; i < 4; ++i)
        m_captions[i]->setText(core::t(captions[i]).toUpper());
    m_endShift->setText(core::t("End Shift"));
    // Status, payment and the pin and full-screen labels are translated inside setState, so
    // re-applying the stored state is what translates them again.
    setState(m_state);
}

// status and payment are stored as untranslated keys and go through core::t here; counter,
// invoiceNo, token, cashier and shiftCode are shown as given.
void PosHeader::setState(const State &s) {
    m_state = s;
    m_counter->setText(s.counter);
    // An empty counter name hides the label, so it does not leave a gap in the row.
    m_counter->setVisible(!s.counter.isEmpty());
    m_fields[0]->setText(s.invoiceNo);
    m_fields[1]->setText(s.token);
    m_fields[2]->setText(core::t(s.status));
    m_fields[3]->setText(core::t(s.payment));
    m_cashier->setText(s.cashier);
    QString shift =
        core::t("Login") + QStringLiteral(" ") + s.loginTime.toString(QStringLiteral("dd/MM/yy HH:mm"));
    if (!s.shiftCode.isEmpty())
        shift += QStringLiteral("  ·  ") + s.shiftCode;
    m_shift->setText(shift);
    m_pin->setText(s.pinned ? core::t("Unpin") : core::t("Pin"));
    m_pin->setToolTip(QStringLiteral("F2 / Alt+H"));
    m_fullScreen->setText(s.fullScreen ? core::t("Exit Full Screen") : core::t("Full Screen"));
    m_fullScreen->setToolTip(QStringLiteral("Shift+F11"));
}

// ---- Bottom bar ------------------------------------------------------------------------------------

PosBottomBar::PosBottomBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("posBottomBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // Actions.
    auto *actions = card(this);
    // The actions card stacks its title and sync chip, then New Bill, Pending Bills and the More
    // menu button.
    auto *a = new QVBoxLayout(actions);
    a->setContentsMargins(8, 6, 8, 6);
    auto *aTop = new QVBoxLayout;
    aTop->setSpacing(2);
    m_actionsTitle = strong(actions);
    m_chip = new QLabel(actions);
    m_chip->setObjectName(QStringLiteral("posSyncChip"));
    m_chip->setProperty("barFont", QStringLiteral("caption"));
    m_chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 1px 8px;")
                              .arg(core::theme::PrimarySoft.name(), core::theme::PrimaryDark.name()));
    // A fixed size policy keeps the chip as wide as its text instead of stretching across the
    // card.
    m_chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    aTop->addWidget(m_actionsTitle);
    aTop->addWidget(m_chip, 0, Qt::AlignLeft);
    a->addLayout(aTop);
    m_newBill = smallButton(actions, "posNewBill");
    m_pending = smallButton(actions, "posPendingBills");
    m_more = new QToolButton(actions);
    m_more->setObjectName(QStringLiteral("posMoreMenu"));
    m_more->setFocusPolicy(Qt::NoFocus);
    // InstantPopup opens the menu on any click on the button; the menu's entries are filled later
    // by rebuildMenu.
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_more);
    m_more->setMenu(m_menu);
    a->setSpacing(4);
    a->addWidget(m_newBill);
    a->addWidget(m_pending);
    a->addWidget(m_more);
    m_more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_newBill, &QPushButton::clicked, this, &PosBottomBar::newBill);
    connect(m_pending, &QPushButton::clicked, this, &PosBottomBar::pendingBills);
    layout->addWidget(actions);

    // Customer.
    auto *customer = card(this);
    auto *c = new QGridLayout(customer);
    c->setContentsMargins(8, 6, 8, 6);
    c->setVerticalSpacing(0);
    m_customerCaption = caption(customer);
    m_customer = strong(customer, "posCustomerName");
    m_loyaltyCaption = caption(customer);
    m_loyalty = new ElidedLabel(customer);
    m_loyalty->setObjectName(QStringLiteral("posCustomerLoyalty"));
    m_customerButton = smallButton(customer, "posChooseCustomer");
    c->addWidget(m_customerCaption, 0, 0);
    c->addWidget(m_customer, 1, 0);
    c->addWidget(m_loyaltyCaption, 2, 0);
    c->addWidget(m_loyalty, 3, 0);
    c->addWidget(m_customerButton, 4, 0);
    connect(m_customerButton, &QPushButton::clicked, this, &PosBottomBar::chooseCustomer);
    // Customer, doctor and register cards get stretch 1 and share the spare width; the other cards
    // keep their natural width.
    layout->addWidget(customer, 1);

    // Doctor.
    auto *doctor = card(this);
    auto *d = new QGridLayout(doctor);
    d->setContentsMargins(8, 6, 8, 6);
    d->setVerticalSpacing(0);
    m_doctorCaption = caption(doctor);
    m_doctor = strong(doctor, "posDoctorName");
    m_specialityCaption = caption(doctor);
    m_speciality = new ElidedLabel(doctor);
    m_doctorButton = smallButton(doctor, "posChooseDoctor");
    d->addWidget(m_doctorCaption, 0, 0);
    d->addWidget(m_doctor, 1, 0);
    d->addWidget(m_specialityCaption, 2, 0);
    d->addWidget(m_speciality, 3, 0);
    d->addWidget(m_doctorButton, 4, 0);
    connect(m_doctorButton, &QPushButton::clicked, this, &PosBottomBar::chooseDoctor);
    layout->addWidget(doctor, 1);

    // Schedule register.
    auto *reg = card(this);
    auto *r = new QGridLayout(reg);
    r->setContentsMargins(8, 6, 8, 6);
    r->setVerticalSpacing(0);
    m_registerTitle = strong(reg);
    m_patientCaption = caption(reg);
    m_patient = new ElidedLabel(reg);
    m_rxCaption = caption(reg);
    m_rx = new ElidedLabel(reg);
    m_rx->setObjectName(QStringLiteral("posRxHint"));
    m_rxUpload = smallButton(reg, "posRxUpload");
    r->addWidget(m_registerTitle, 0, 0);
    r->addWidget(m_patientCaption, 1, 0);
    r->addWidget(m_patient, 2, 0);
    r->addWidget(m_rxCaption, 3, 0);
    r->addWidget(m_rx, 4, 0);
    r->addWidget(m_rxUpload, 5, 0);
    connect(m_rxUpload, &QPushButton::clicked, this, &PosBottomBar::attachPrescription);
    layout->addWidget(reg, 1);

    // Date, bill type and summary.
    auto *meta = card(this);
    auto *m = new QGridLayout(meta);
    m->setContentsMargins(8, 6, 8, 6);
    m->setVerticalSpacing(2);
    m_dateCaption = caption(meta);
    m_date = strong(meta, "posBillDate");
    m_typeCaption = caption(meta);
    m_gst = smallButton(meta, "posBillTypeGst");
    m_nonGst = smallButton(meta, "posBillTypeNonGst");
    m_gst->setCheckable(true);
    m_nonGst->setCheckable(true);
    m_summaryLoyalty = new QLabel(meta);
    m_summaryGst = new QLabel(meta);
    m_summaryGst->setObjectName(QStringLiteral("posSummaryGst"));
    m_summaryProfit = new QLabel(meta);
    m_summaryProfit->setObjectName(QStringLiteral("posSummaryProfit"));
    m->addWidget(m_dateCaption, 0, 0);
    m->addWidget(m_date, 1, 0);
    // The bill-type caption spans the two button columns, and the three summary rows below span
    // all three columns.
    m->addWidget(m_typeCaption, 0, 1, 1, 2);
    m->addWidget(m_gst, 1, 1);
    m->addWidget(m_nonGst, 1, 2);
    m->addWidget(m_summaryLoyalty, 2, 0, 1, 3);
    m->addWidget(m_summaryGst, 3, 0, 1, 3);
    m->addWidget(m_summaryProfit, 4, 0, 1, 3);
    // Clicking the type that is already active emits nothing. Either way setState(m_state)
    // re-applies the stored state, so a checkable button that toggled itself on the click is reset
    // to what m_state says. If a receiver called setState synchronously inside the signal, this
    // repeats that new state.
    connect(m_gst, &QPushButton::clicked, this, [this] {
        if (!m_state.gst)
            Q_EMIT toggleInvoiceType();
        setState(m_state);
    });
    connect(m_nonGst, &QPushButton::clicked, this, [this] {
        if (m_state.gst)
            Q_EMIT toggleInvoiceType();
        setState(m_state);
    });
    layout->addWidget(meta);

    // Bill discount.
    auto *discount = card(this);
    auto *g = new QGridLayout(discount);
    g->setContentsMargins(8, 6, 8, 6);
    g->setVerticalSpacing(2);
    m_discountTitle = strong(discount);
    m_percent = smallButton(discount, "posDiscountPercent");
    m_amount = smallButton(discount, "posDiscountAmount");
    m_percent->setCheckable(true);
    m_amount->setCheckable(true);
    m_discount = new QLineEdit(discount);
    m_discount->setObjectName(QStringLiteral("posBillDiscount"));
    m_discount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,7}(\\.[0-9]{0,2})?$")), m_discount));
    m_discount->setMaximumWidth(110);
    m_productDisc = new QLabel(discount);
    m_productDisc->setObjectName(QStringLiteral("posProductDisc"));
    m_billDisc = new QLabel(discount);
    m_billDisc->setObjectName(QStringLiteral("posBillDisc"));
    g->addWidget(m_discountTitle, 0, 0, 1, 2);
    g->addWidget(m_percent, 1, 0);
    g->addWidget(m_amount, 1, 1);
    g->addWidget(m_discount, 2, 0, 1, 2);
    g->addWidget(m_productDisc, 3, 0, 1, 2);
    g->addWidget(m_billDisc, 4, 0, 1, 2);
    connect(m_percent, &QPushButton::clicked, this, [this] {
        if (!m_state.percentDiscount)
            Q_EMIT toggleDiscountType();
        setState(m_state);
    });
    connect(m_amount, &QPushButton::clicked, this, [this] {
        if (m_state.percentDiscount)
            Q_EMIT toggleDiscountType();
        setState(m_state);
    });
    // editingFinished fires on Return or focus loss and always reports the typed value, even if it
    // is unchanged; commitDiscount is the variant that reports only a change.
    connect(m_discount, &QLineEdit::editingFinished, this, [this] {
        if (!m_updating)
            Q_EMIT discountEdited(m_discount->text().toDouble());
    });
    layout->addWidget(discount);

    // Checkout.
    auto *checkout = card(this);
    // Replaces the look card() gave: a dark background without the border, and white text for
    // every label inside.
    checkout->setStyleSheet(
        QStringLiteral("#posCard { background: %1; border-radius: 10px; } #posCard QLabel { color: "
                       "white; }")
            .arg(core::theme::SidebarBackground.name()));
    auto *k = new QVBoxLayout(checkout);
    k->setContentsMargins(12, 8, 12, 8);
    m_items = new QLabel(checkout);
    m_items->setObjectName(QStringLiteral("posItemCount"));
    m_payable = new QLabel(checkout);
    m_payable->setObjectName(QStringLiteral("posPayable"));
    m_payable->setProperty("barFont", QStringLiteral("total"));
    m_checkout = new QPushButton(checkout);
    m_checkout->setObjectName(QStringLiteral("posCheckout"));
    m_checkout->setFocusPolicy(Qt::NoFocus);
    m_checkout->setProperty("barFont", QStringLiteral("strong"));
    m_checkout->setMinimumHeight(40);
    // The button is greyed while disabled, which setStateTexts does while a save is in progress.
    m_checkout->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: #1f2937; "
                       "border-radius: 8px; padding: 6px 18px; } QPushButton:disabled { "
                       "background: #94a3b8; }")
            .arg(core::theme::Accent.name()));
    k->addWidget(m_items);
    k->addWidget(m_payable);
    k->addWidget(m_checkout);
    connect(m_checkout, &QPushButton::clicked, this, &PosBottomBar::checkout);
    layout->addWidget(checkout);
    // The bar takes the width it is given and scales its content down to fit it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Fonts go first, at scale 1.0, so that retranslate's texts and the first fit measure with the
    // bar's fonts.
    applyFonts();
    retranslate();
}

// Gives every descendant an explicit font derived from the application font times m_scale. With a
// 10 pt application font and scale 0.8, the base is 8 pt, captions 6.56 pt, strong texts 8 pt
// demi-bold, and the total 16 pt bold. The menu is reached too, because it is a child of the More
// button.
void PosBottomBar::applyFonts() {
    QFont base = QApplication::font();
    base.setPointSizeF(base.pointSizeF() * m_scale);
    setFont(base);
    const auto fontFor = [&base](const QString &kind) {
        QFont f = base;
        if (kind == QLatin1String("caption"))
            f.setPointSizeF(base.pointSizeF() * 0.82);
        else if (kind == QLatin1String("strong"))
            f.setWeight(QFont::DemiBold);
        else if (kind == QLatin1String("total")) {
            f.setPointSizeF(base.pointSizeF() * 2.0);
            f.setWeight(QFont::Bold);
        }
        return f;
    };
    for (QWidget *w : findChildren<QWidget *>()) {
        const QString kind = w->property("barFont").toString();
        // Widgets without a barFont property get the scaled base font, so buttons and plain labels
        // shrink along with the rest.
        w->setFont(kind.isEmpty() ? base : fontFor(kind));
    }
}

// Example: 900 available for 1300 of content gives 0.692307… and is stored as 0.6923; 500 for 1200
// gives 0.4167 and is clamped up to MinScale 0.62; 1500 for 1200 is clamped down to 1.0. A zero or
// negative width or content means no scaling, 1.0.
double PosBottomBar::scaleFor(double available, double content) {
    if (content <= 0 || available <= 0)
        return 1.0;
    const double scale = std::clamp(available / content, MinScale, 1.0);
    return std::round(scale * 10000.0) / 10000.0;
}

void PosBottomBar::fit() {
    // The width the content wants at full size; the current size hint is at the current scale.
    const double content = layout()->sizeHint().width() / m_scale;
    const double scale = scaleFor(width(), content);
    // Changes under half a percent are dropped. This stops refits from chasing tiny differences,
    // since every font change alters the layout again.
    if (std::abs(scale - m_scale) < 0.005)
        return;
    m_scale = scale;
    applyFonts();
    // The height hint changes with the fonts, and the parent layout must be told. The width hint
    // is ignored because of the Ignored horizontal policy.
    updateGeometry();
}

void PosBottomBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Queued so the refit runs after the resize has been handled, not while it is being handled.
    // Several quick resizes queue several calls, and fit's threshold lets the extra ones return
    // early.
    QMetaObject::invokeMethod(this, &PosBottomBar::fit, Qt::QueuedConnection);
}

// Used when the bill must take the discount before the box has lost focus. Unlike the
// editingFinished handler, it emits only when the value differs from the state's: text "" against
// an entry of 0, or "10" against 10, emits nothing.
void PosBottomBar::commitDiscount() {
    if (m_updating)
        return;
    const double typed = m_discount->text().toDouble();
    if (typed != m_state.discountEntry)
        Q_EMIT discountEdited(typed);
}

void PosBottomBar::retranslate() {
    m_actionsTitle->setText(core::t("Actions"));
    // Shortcut hints are appended after translation and never translated themselves.
    m_newBill->setText(core::t("New Bill") + QStringLiteral(" [F3]"));
    m_pending->setText(core::t("Pending Bills") + QStringLiteral(" [F7]"));
    m_more->setText(core::t("More"));
    m_customerCaption->setText(core::t("Customer"));
    m_loyaltyCaption->setText(core::t("Loyalty"));
    m_customerButton->setText(core::t("Search / Add") + QStringLiteral(" [Alt+C]"));
    m_doctorCaption->setText(core::t("Doctor"));
    m_specialityCaption->setText(core::t("Speciality"));
    m_doctorButton->setText(core::t("Search / Add") + QStringLiteral(" [Alt+D]"));
    m_registerTitle->setText(core::t("Sch. Register"));
    m_patientCaption->setText(core::t("Patient Name"));
    m_rxCaption->setText(core::t("Doctor Name"));
    m_rxUpload->setText(core::t("Rx Upload") + QStringLiteral(" [Ctrl+F]"));
    m_dateCaption->setText(core::t("Date"));
    m_typeCaption->setText(core::t("Bill Type") + QStringLiteral(" [Ctrl+G]"));
    m_gst->setText(core::t("GST"));
    m_nonGst->setText(core::t("No-GST"));
    m_discountTitle->setText(core::t("Global Discount") + QStringLiteral(" [Alt+B]"));
    m_percent->setText(core::t("Percent"));
    m_amount->setText(core::t("Amount"));
    m_amount->setToolTip(QStringLiteral("Alt+T / Ctrl+D"));
    m_percent->setToolTip(QStringLiteral("Alt+T / Ctrl+D"));
    m_checkout->setText(core::t("CHECKOUT") + QStringLiteral("  [F12]"));
    // setState builds its menu key from the translated "Refill", so after a language change the
    // key differs and the menu is rebuilt in the new language.
    setState(m_state);
}

void PosBottomBar::setState(const State &s) {
    m_state = s;
    // An empty syncChip shows the translated "Synced".
    m_chip->setText(s.syncChip.isEmpty() ? core::t("Synced") : s.syncChip);
    // The key joins the translated "Refill", a 1 or 0 for refill and the sync entry text. The menu
    // is rebuilt only when the key changes, so ordinary state updates do not clear and recreate
    // its actions.
    const QString menuKey = core::t("Refill") + (s.refill ? u'1' : u'0') + s.syncEntry;
    if (m_menu->property("builtFor").toString() != menuKey)
        rebuildMenu(s.refill, menuKey);
    setStateTexts(s);
}

// The key is stored before the menu is filled. rebuildMenu reads m_state.syncEntry, so setState
// must have stored the new state first. clear() deletes the actions the menu owns, and their
// connections go with them.
void PosBottomBar::rebuildMenu(bool refill, const QString &key) {
    m_menu->setProperty("builtFor", key);
    m_menu->clear();
    connect(m_menu->addAction(core::t("Bill History") + QStringLiteral(" [Alt+I]")), &QAction::triggered,
            this, &PosBottomBar::billHistory);
    connect(m_menu->addAction(core::t("Wanted Items") + QStringLiteral(" [Alt+W]")), &QAction::triggered,
            this, &PosBottomBar::wantedItems);
    // A non-empty sync entry is shown exactly as given, untranslated and with its own shortcut
    // text; only the empty case gets the translated "Synced [Alt+Y]".
    connect(m_menu->addAction(m_state.syncEntry.isEmpty() ? core::t("Synced") + QStringLiteral(" [Alt+Y]")
                                                          : m_state.syncEntry),
            &QAction::triggered, this, &PosBottomBar::syncPanelRequested);
    // The refill entry shows its current state, for example "Refill On [Alt+F]", and clicking it
    // only emits toggleRefill; the label changes when a new state arrives.
    connect(m_menu->addAction(core::t("Refill") + u' ' + (refill ? core::t("On") : core::t("Off")) +
                              QStringLiteral(" [Alt+F]")),
            &QAction::triggered, this, &PosBottomBar::toggleRefill);
    connect(m_menu->addAction(core::t("Prescriptions") + QStringLiteral(" [Alt+R]")), &QAction::triggered,
            this, &PosBottomBar::prescriptions);
}

void PosBottomBar::setStateTexts(const State &s) {

    // Each empty field gets a translated placeholder instead of a blank line.
    m_customer->setText(s.customerName.isEmpty() ? core::t("Walk-in customer") : s.customerName);
    m_loyalty->setText(s.loyaltyText.isEmpty() ? core::t("No account linked") : s.loyaltyText);
    m_doctor->setText(s.doctorName.isEmpty() ? core::t("No doctor selected") : s.doctorName);
    m_speciality->setText(s.doctorSpeciality.isEmpty() ? core::t("Not available") : s.doctorSpeciality);
    m_patient->setText(s.patientName.isEmpty() ? core::t("Not available") : s.patientName);
    // Joins the register's prescriber and the prescription hint with a middle dot, each with its
    // own placeholder, so the line always has both halves.
    m_rx->setText((s.registerDoctorName.isEmpty() ? core::t("Not available") : s.registerDoctorName) +
                  QStringLiteral(" · ") +
                  (s.prescriptionHint.isEmpty() ? core::t("No prescription attached") : s.prescriptionHint));
    m_date->setText(s.date);
    m_gst->setChecked(s.gst);
    m_nonGst->setChecked(!s.gst);
    // The active bill type gets the "primary" role and the other "secondary"; the discount buttons
    // below follow the same rule.
    setRoleOnce(m_gst, s.gst ? "primary" : "secondary");
    setRoleOnce(m_nonGst, s.gst ? "secondary" : "primary");
    m_summaryLoyalty->setText(core::t("Loyalty:") + u' ' + minus(s.loyaltyDiscount));
    // The loyalty line is hidden unless there is a positive loyalty discount. Its text is still
    // set, and minus would show "₹0.00" for it.
    m_summaryLoyalty->setVisible(s.loyaltyDiscount > 0);
    m_summaryGst->setText(core::t("GST:") + u' ' + money(s.gstAmount));
    m_summaryProfit->setText(core::t("Bill Profit:") + u' ' + money(s.profit));
    m_percent->setChecked(s.percentDiscount);
    m_amount->setChecked(!s.percentDiscount);
    setRoleOnce(m_percent, s.percentDiscount ? "primary" : "secondary");
    setRoleOnce(m_amount, s.percentDiscount ? "secondary" : "primary");
    // The box is not overwritten while it has focus, so a state update does not replace a discount
    // still being typed.
    if (!m_discount->hasFocus()) {
        // The flag is raised during the programmatic setText, so the editingFinished handler and
        // commitDiscount ignore anything it triggers.
        m_updating = true;
        // A zero entry leaves the box empty, so the placeholder shows "%" or "₹" for the current
        // discount type.
        m_discount->setText(s.discountEntry > 0 ? plainNumber(s.discountEntry) : QString());
        m_updating = false;
    }
    m_discount->setPlaceholderText(s.percentDiscount ? QStringLiteral("%") : QStringLiteral("₹"));
    m_productDisc->setText(core::t("Product Disc") + QStringLiteral(": ") + minus(s.productDiscount));
    m_billDisc->setText(core::t("Bill Disc") + QStringLiteral(": ") + minus(s.billDiscount));
    m_items->setText(QString::number(s.items) + u' ' + core::t("Items"));
    m_payable->setText(money(s.payable));
    // Checkout is disabled while saving, so a second click cannot start another save.
    m_checkout->setEnabled(!s.saving);
    // A hidden bar is not refitted here; it waits for its next resizeEvent.
    if (isVisible())
        QMetaObject::invokeMethod(this, &PosBottomBar::fit, Qt::QueuedConnection);
}

// Returns the displayed text, as money formats it, not the number.
QString PosBottomBar::payableText() const {
    return m_payable->text();
}

} // namespace velmo::sales
