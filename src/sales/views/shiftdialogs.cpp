/*
 * Provides two modal dialogs for the counter's cash shift. StartShiftDialog shows the start time
 * and asks for the opening cash. EndShiftDialog shows the session's date, times and opening cash,
 * then asks for the closing cash and whether the session is closed or paused. In both, the
 * read-only values come from a JSON form, and Save stays disabled until a cash amount is typed.
 * Each dialog emits `submitted` or `cancelled` exactly once, guarded by m_done.
 */
#include "sales/views/shiftdialogs.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {

QLineEdit *moneyInput(QWidget *parent, const char *name) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The validator allows up to nine whole digits and at most two decimals. "1234.5" is accepted,
    // while "12.345" cannot be typed. A partial entry such as "" or "12." is allowed while
    // editing.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{0,2})?$")), edit));
    edit->setMinimumHeight(36);
    return edit;
}

QLineEdit *readOnly(QWidget *parent, const QString &text) {
    auto *edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    // Disabled as well as read only, so these values are greyed out and never take focus.
    edit->setEnabled(false);
    return edit;
}

// Numbers are shown with two decimals, so 500 becomes "500.00". Strings are shown as they are. A
// missing key shows as empty.
QString valueText(const QJsonObject &form, const char *key) {
    const QJsonValue v = form.value(QLatin1String(key));
    return v.isDouble() ? QString::number(v.toDouble(), 'f', 2) : v.toString();
}

} // namespace

StartShiftDialog::StartShiftDialog(const QJsonObject &form, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("posStartShiftDialog"));
    setModal(true);
    setWindowTitle(core::t("Start Shift Session"));
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    auto *title = new QLabel(core::t("Start Shift Session"), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    layout->addWidget(title);
    auto *fields = new QFormLayout;
    fields->addRow(core::t("Start Time"), readOnly(this, valueText(form, "start_time")));
    m_cash = moneyInput(this, "shiftOpeningCash");
    m_cash->setPlaceholderText(core::t("Opening Cash"));
    fields->addRow(core::t("Opening Cash") + QStringLiteral(" *"), m_cash);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(core::t("Cancel"), this);
    cancel->setAutoDefault(false);
    m_save = new QPushButton(core::t("Save"), this);
    m_save->setObjectName(QStringLiteral("shiftSave"));
    m_save->setDefault(true);
    m_save->setEnabled(false);
    core::theme::setRole(m_save, "primary");
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_cash, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_save->setEnabled(!text.trimmed().isEmpty()); });
    connect(cancel, &QPushButton::clicked, this, &StartShiftDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The check is repeated because Enter can press the default button. m_done blocks a second
        // `submitted`.
        if (m_cash->text().trimmed().isEmpty() || m_done)
            return;
        m_done = true;
        // The text is in C-locale form, because the validator allows only digits and a dot. So
        // "12." gives 12.
        Q_EMIT submitted(m_cash->text().toDouble());
        accept();
    });
    // Typing goes straight to the amount once the dialog is shown.
    m_cash->setFocus();
}

// The single exit for Cancel, Esc and closing the window. `cancelled` is skipped when Save already
// emitted.
void StartShiftDialog::reject() {
    if (!m_done) {
        m_done = true;
        Q_EMIT cancelled();
    }
    QDialog::reject();
}

EndShiftDialog::EndShiftDialog(const QJsonObject &form, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("posEndShiftDialog"));
    setModal(true);
    setWindowTitle(core::t("End Shift Session"));
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    auto *title = new QLabel(core::t("End Shift Session"), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    layout->addWidget(title);
    auto *fields = new QFormLayout;
    fields->addRow(core::t("Session Date"), readOnly(this, valueText(form, "session_date")));
    fields->addRow(core::t("Start Time"), readOnly(this, valueText(form, "start_time")));
    fields->addRow(core::t("Opening Cash"), readOnly(this, valueText(form, "opening_cash")));
    fields->addRow(core::t("End Time"), readOnly(this, valueText(form, "end_time")));
    m_cash = moneyInput(this, "shiftClosingCash");
    fields->addRow(core::t("Closing Cash") + QStringLiteral(" *"), m_cash);
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("shiftStatus"));
    // Each item carries a fixed key as its data. That key is emitted, not the translated label.
    m_status->addItem(core::t("Closed"), QStringLiteral("closed"));
    m_status->addItem(core::t("Paused"), QStringLiteral("paused"));
    fields->addRow(core::t("Status"), m_status);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(core::t("Cancel"), this);
    cancel->setAutoDefault(false);
    m_save = new QPushButton(core::t("Save"), this);
    m_save->setObjectName(QStringLiteral("shiftSave"));
    m_save->setDefault(true);
    m_save->setEnabled(false);
    core::theme::setRole(m_save, "primary");
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_cash, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_save->setEnabled(!text.trimmed().isEmpty()); });
    connect(cancel, &QPushButton::clicked, this, &EndShiftDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_cash->text().trimmed().isEmpty() || m_done)
            return;
        m_done = true;
        // Sends the amount together with "closed" or "paused" from the selected item's data.
        Q_EMIT submitted(m_cash->text().toDouble(), m_status->currentData().toString());
        accept();
    });
    m_cash->setFocus();
}

// Works the same way as StartShiftDialog::reject: one signal for each dialog.
void EndShiftDialog::reject() {
    if (!m_done) {
        m_done = true;
        Q_EMIT cancelled();
    }
    QDialog::reject();
}

} // namespace velmo::sales
