/*
 * A modal dialog that mirrors a CompanyCounterSelector, which holds the company, branch and
 * counter lists, the choices and the loading state, in three combo boxes. A user's pick in a box
 * goes to the selector's choose methods, shifted by one for the placeholder row. Each `changed`
 * signal from the selector calls refresh, which rebuilds every box, their enabled states, the
 * no-counter warning, the status line and Confirm, and then moves the keyboard focus. Confirm only
 * asks the selector to confirm; the dialog accepts once the selector emits `confirmed`. A
 * must-choose callback can make reject a no-op, and closeNow gets past it.
 */
#include "core/views/companycounterdialog.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::core {

namespace {
// Stacks label, hint and box in one frame styled as a card. The buddy link makes a mnemonic in the
// label text move the focus to the box.
QFrame *card(QWidget *parent, QLabel *label, QLabel *hint, QComboBox *box) {
    auto *frame = new QFrame(parent);
    frame->setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(4);
    label->setStyleSheet(QStringLiteral("font-weight:600;"));
    hint->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(label);
    layout->addWidget(hint);
    layout->addWidget(box);
    label->setBuddy(box);
    return frame;
}
} // namespace

// The selector is built in the initializer list so every later connection can use it. Its start()
// runs last, after all connections exist, so its first `changed` signal already reaches refresh.
CompanyCounterDialog::CompanyCounterDialog(AuthService *auth, int width, QWidget *parent)
    : QDialog(parent)
    , m_selector(new CompanyCounterSelector(auth, this)) {
    setObjectName(QStringLiteral("companyCounterDialog"));
    setModal(true);
    // The dialog may grow to 120 pixels past the requested width: a width of 480 allows 480 to
    // 600.
    setMinimumWidth(width);
    setMaximumWidth(width + 120);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);

    m_title = new QLabel(this);
    m_title->setProperty("role", QStringLiteral("subheading"));
    m_subtitle = new QLabel(this);
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    m_info = new QLabel(this);
    m_info->setProperty("role", QStringLiteral("info"));
    m_info->setWordWrap(true);
    m_info->setTextFormat(Qt::RichText);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_info);

    m_companyLabel = new QLabel(this);
    m_companyHint = new QLabel(this);
    m_company = new QComboBox(this);
    m_company->setObjectName(QStringLiteral("companyBox"));
    m_branchLabel = new QLabel(this);
    m_branchHint = new QLabel(this);
    m_branch = new QComboBox(this);
    m_branch->setObjectName(QStringLiteral("branchBox"));
    m_counterLabel = new QLabel(this);
    m_counterHint = new QLabel(this);
    m_counter = new QComboBox(this);
    m_counter->setObjectName(QStringLiteral("counterBox"));
    layout->addWidget(card(this, m_companyLabel, m_companyHint, m_company));
    layout->addWidget(card(this, m_branchLabel, m_branchHint, m_branch));
    layout->addWidget(card(this, m_counterLabel, m_counterHint, m_counter));

    m_warning = new QLabel(this);
    m_warning->setProperty("role", QStringLiteral("warning"));
    m_warning->setWordWrap(true);
    m_warning->setTextFormat(Qt::RichText);
    // Stays hidden until refresh finds that the chosen branch has no counters.
    m_warning->hide();
    m_status = new QLabel(this);
    m_status->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_warning);
    m_counterSettings = new QPushButton(this);
    m_counterSettings->setObjectName(QStringLiteral("counterSettings"));
    // It is never auto-default, so having the focus does not make Enter press it; Enter keeps
    // going to Confirm.
    m_counterSettings->setAutoDefault(false);
    m_counterSettings->hide();
    auto *settingsRow = new QHBoxLayout;
    settingsRow->addWidget(m_counterSettings);
    settingsRow->addStretch();
    layout->addLayout(settingsRow);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    m_logout = new QPushButton(this);
    m_logout->setObjectName(QStringLiteral("contextLogout"));
    m_logout->setAutoDefault(false);
    buttons->addWidget(m_logout);
    buttons->addStretch();
    m_cancel = new QPushButton(this);
    m_cancel->setAutoDefault(false);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmSelection"));
    m_confirm->setProperty("role", QStringLiteral("primary"));
    // As the default button, Confirm takes Enter anywhere in the dialog where no focused
    // auto-default button takes it first.
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    // The choices first, then Confirm; the ways out come last.
    setFocusPolicy(Qt::StrongFocus);
    setTabOrder(m_company, m_branch);
    setTabOrder(m_branch, m_counter);
    setTabOrder(m_counter, m_confirm);
    setTabOrder(m_confirm, m_cancel);
    setTabOrder(m_cancel, m_logout);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_logout, &QPushButton::clicked, this, &CompanyCounterDialog::logoutRequested);
    // The selector is told to keep the company and branch before the signal goes out, so whoever
    // handles the signal finds them already kept.
    connect(m_counterSettings, &QPushButton::clicked, this, [this] {
        m_selector->keepCompanyAndBranch();
        Q_EMIT counterSettingsRequested();
    });
    // Confirm does not close the dialog itself; it closes only when the selector answers with
    // `confirmed`.
    connect(m_confirm, &QPushButton::clicked, m_selector, &CompanyCounterSelector::confirm);
    // Row 0 is the placeholder and is never forwarded. Row n stands for selector item n-1, so
    // activating row 2 calls chooseCompany(1). Activations that arrive while refresh is refilling
    // are dropped.
    connect(m_company, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!m_filling && index > 0)
            m_selector->chooseCompany(index - 1);
    });
    connect(m_branch, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!m_filling && index > 0)
            m_selector->chooseBranch(index - 1);
    });
    connect(m_counter, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!m_filling && index > 0)
            m_selector->chooseCounter(index - 1);
    });
    // Every change in the selector rebuilds the whole dialog, not only the box that changed.
    connect(m_selector, &CompanyCounterSelector::changed, this, &CompanyCounterDialog::refresh);
    connect(m_selector, &CompanyCounterSelector::confirmed, this, [this](const QJsonObject &result) {
        m_result = result;
        accept();
    });
    // With no language service, the texts stay in the language that was active when the dialog was
    // built.
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &CompanyCounterDialog::retranslate);
    // retranslate also runs refresh, so the boxes already hold their placeholders before the
    // selector starts loading.
    retranslate();
    m_selector->start();
}

// While any callback is set, Cancel is hidden and Escape goes through the check in reject. Passing
// a null callback shows Cancel again.
void CompanyCounterDialog::setMustChoose(std::function<bool()> needed) {
    m_mustChoose = std::move(needed);
    m_cancel->setVisible(!m_mustChoose);
}

void CompanyCounterDialog::setCounterSettingsAllowed(std::function<bool()> allowed) {
    m_counterSettingsAllowed = std::move(allowed);
    // Refreshes at once, so the Counter Settings button follows the new rule without waiting for a
    // change in the selector.
    refresh();
}

// m_closing is set before the base reject runs, so the check in reject lets this close through.
// The flag is never cleared afterwards.
void CompanyCounterDialog::closeNow() {
    m_closing = true;
    QDialog::reject();
}

void CompanyCounterDialog::reject() {
    // Closing and reopening would start the choice over; the dialog simply stays.
    if (m_mustChoose && !m_closing && m_mustChoose())
        return;
    // Reached when no callback is set, when closeNow is running, or when the callback reports that
    // no choice is needed.
    QDialog::reject();
}

// Rebuilds a box from scratch: the placeholder at row 0, then one row per item. An item whose
// `nameKey` text is empty falls back to its "name" text. The row whose "id" equals the chosen id
// becomes current, so a match on item i=2 selects row 3. With no match, or an empty chosen object,
// the placeholder stays current. If two items share the chosen id, the later one wins.
void CompanyCounterDialog::fill(QComboBox *box, const QJsonArray &items, const QJsonObject &chosen,
                                const QString &placeholder, const QString &nameKey) {
    box->clear();
    box->addItem(placeholder);
    int current = 0;
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        QString name = item.value(nameKey).toString();
        if (name.isEmpty())
            name = item.value(QLatin1String("name")).toString();
        box->addItem(name);
        if (!chosen.isEmpty() && item.value(QLatin1String("id")) == chosen.value(QLatin1String("id")))
            current = i + 1;
    }
    box->setCurrentIndex(current);
}

// Reads every text again through t(). The info and warning labels render rich text, so each
// translated piece is HTML-escaped before it goes into the markup.
void CompanyCounterDialog::retranslate() {
    setWindowTitle(t("Session Setup Required"));
    m_title->setText(t("Session Setup Required"));
    m_subtitle->setText(t("Select your working context to continue"));
    m_info->setText(QStringLiteral("<b>%1</b><br>%2")
                        .arg(t("Employee Authorization Required").toHtmlEscaped(),
                             t("Only authorized employees can access the system. Please select your company, "
                               "branch, and counter to proceed with your operations.")
                                 .toHtmlEscaped()));
    m_companyLabel->setText(t("Company Location"));
    m_companyHint->setText(t("Choose your working company"));
    m_branchLabel->setText(t("Branch Location"));
    m_branchHint->setText(t("Choose your working branch"));
    m_counterLabel->setText(t("Counter"));
    m_counterHint->setText(t("Select your POS counter"));
    m_confirm->setText(t("Confirm Selection"));
    m_cancel->setText(t("Cancel"));
    m_logout->setText(t("Logout"));
    m_counterSettings->setText(t("Counter Settings"));
    refresh();
}

void CompanyCounterDialog::refresh() {
    // Held true for the whole rebuild so that box changes made here are not read as user choices.
    m_filling = true;
    const CompanyCounterSelector &s = *m_selector;
    const bool loading = s.isLoading();

    // "No companies available" appears only once loading has finished with an empty list. While
    // loading it still says "Select a company...".
    QString companyText =
        s.companies().isEmpty() && !loading ? t("No companies available") : t("Select a company...");
    fill(m_company, s.companies(), s.company(), companyText, QStringLiteral("name"));

    // Three cases: no company chosen yet; a company chosen but loading ended with no branches; or
    // branches to pick from, or still loading.
    QString branchText =
        s.company().isEmpty()
            ? t("Select company first")
            : (s.branches().isEmpty() && !loading ? t("No branches found") : t("Select a branch..."));
    fill(m_branch, s.branches(), s.branch(), branchText, QStringLiteral("name"));

    QString counterText = s.branch().isEmpty() ? t("Select branch first")
                                               : (s.counters().isEmpty() && !loading
                                                      ? t("No counter found, please contact admin")
                                                      : t("Select a terminal..."));
    fill(m_counter, s.counters(), s.counter(), counterText, QStringLiteral("name"));

    // A card's choice is fixed while it has one entry or while the card above has no choice.
    m_company->setEnabled(s.companies().size() > 1);
    m_branch->setEnabled(!s.company().isEmpty() && s.branches().size() > 1);
    m_counter->setEnabled(!s.branch().isEmpty() && s.counters().size() > 1);

    // The warning follows noCounters alone. The button also needs a callback that exists and
    // returns true, and the warning text changes with that: it points to Counter Settings or to an
    // administrator.
    m_warning->setVisible(s.noCounters());
    const bool canAdd = s.noCounters() && m_counterSettingsAllowed && m_counterSettingsAllowed();
    m_counterSettings->setVisible(canAdd);
    m_warning->setText(
        QStringLiteral("<b>%1</b><br>%2<br>%3")
            .arg(t("No counter found!").toHtmlEscaped(),
                 (canAdd ? t("Add a counter for this branch in Counter Settings, then choose it here.")
                         : t("Please contact your administrator to configure counters for this branch."))
                     .toHtmlEscaped(),
                 t("You can choose another branch or sign out with Logout.").toHtmlEscaped()));
    // The status line takes up space only while data is loading.
    m_status->setText(loading ? t("Loading data...") : QString());
    m_status->setVisible(loading);
    m_confirm->setEnabled(s.canConfirm());
    m_filling = false;
    // Focus is placed after the refill because the boxes' enabled states and current rows may have
    // just changed.
    placeFocus();
}

// placeFocus does nothing while the dialog is hidden, so the first placement happens here, once
// the dialog is visible.
void CompanyCounterDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    placeFocus();
}

void CompanyCounterDialog::placeFocus() {
    if (!isVisible())
        return;
    QWidget *now = QApplication::focusWidget();
    // The focus counts as the user's own only when it sits on an enabled child of the dialog and
    // this method has already placed it once. Before that, it is moved regardless.
    const bool held = now && now != this && isAncestorOf(now) && now->isEnabled();
    if (held && m_focusPlaced)
        return; // the user's own place
    QWidget *wanted = nullptr;
    // Finds the first enabled box still on its placeholder. An index of -1, for an empty box,
    // counts too.
    for (QComboBox *box : {m_company, m_branch, m_counter}) {
        if (box->isEnabled() && box->currentIndex() <= 0) {
            wanted = box;
            break;
        }
    }
    // When every enabled box has a choice, Confirm takes the focus, but only if the selector
    // allows confirming.
    if (!wanted && m_confirm->isEnabled())
        wanted = m_confirm;
    if (wanted) {
        wanted->setFocus(Qt::OtherFocusReason);
        m_focusPlaced = true;
    } else if (!m_focusPlaced) {
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace velmo::core
