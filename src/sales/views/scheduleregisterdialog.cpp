/*
 * Builds the form that records a scheduled drug's sale in the register. It starts from a draft
 * entry and the quantity sold. The cashier fills the patient, doctor and pharmacist fields, while
 * the drug's own columns are shown read only. Save is enabled only while the date is filled and
 * the entry passes its own check against the quantity. Saving emits the edited entry once, with
 * whether it should apply to the remaining items. Closing any other way emits `cancelled` once
 * instead.
 */
#include "sales/views/scheduleregisterdialog.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "sales/numbertext.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {

// Editable field with an object name, so it can be found by that name.
QLineEdit *input(QWidget *parent, const char *name, const QString &text) {
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(32);
    return edit;
}

// Display-only field that the Tab key skips, because it never takes focus.
QLineEdit *readOnly(QWidget *parent, const QString &text) {
    auto *edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// Translates the caption first, then marks it as required: "Date" becomes the translated word
// followed by " *".
QString required(const char *caption) {
    return core::t(QString::fromUtf8(caption)) + QStringLiteral(" *");
}

} // namespace

ScheduleRegisterDialog::ScheduleRegisterDialog(const ScheduleEntry &draft, double quantity, QWidget *parent)
    : QDialog(parent)
    , m_draft(draft)
    , m_quantity(quantity) {
    setObjectName(QStringLiteral("scheduleRegisterDialog"));
    setModal(true);
    setWindowTitle(core::t("Schedule Register Details"));
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);
    auto *title = new QLabel(core::t("Schedule Register Details"), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    layout->addWidget(title);
    auto *schedule = new QLabel(core::t("Schedule") + QStringLiteral(" ") + draft.drug_schedule, this);
    core::theme::setRole(schedule, "muted");
    layout->addWidget(schedule);

    auto *fields = new QFormLayout;
    fields->setHorizontalSpacing(16);
    fields->setVerticalSpacing(8);
    // The date always starts as today, for example "05/03/2024". It is checked for emptiness only
    // and never copied into the submitted entry.
    m_date = input(this, "registerDate", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    m_pharmacist = input(this, "registerPharmacist", draft.pharmacist);
    m_patient = input(this, "registerPatientName", draft.patient_name);
    m_address = input(this, "registerPatientAddress", draft.patient_address);
    m_doctor = input(this, "registerDoctorName", draft.doctor_name);
    m_regNo = input(this, "registerDoctorRegNo", draft.doctor_reg_no);
    fields->addRow(required("Date"), m_date);
    fields->addRow(required("Pharmacist"), m_pharmacist);
    fields->addRow(required("Patient Name"), m_patient);
    fields->addRow(required("Patient Address"), m_address);
    fields->addRow(required("Doctor Name"), m_doctor);
    // The registration number has no " *" and does not appear in the save checks below.
    fields->addRow(core::t("Doctor Reg No"), m_regNo);
    fields->addRow(core::t("Drug Name"), readOnly(this, draft.drug_name));
    fields->addRow(core::t("Batch No"), readOnly(this, draft.batch_no));
    fields->addRow(core::t("Qty Sold"), readOnly(this, plainNumber(quantity)));
    fields->addRow(core::t("Exp. Date"), readOnly(this, draft.exp_date));
    layout->addLayout(fields);

    // "&" in a caption marks a mnemonic; this text means it as written.
    m_same = new QCheckBox(core::t("Use same Patient & Doctor details for all remaining scheduled items")
                               .replace(u'&', QStringLiteral("&&")),
                           this);
    m_same->setObjectName(QStringLiteral("registerSameForRemaining"));
    layout->addWidget(m_same);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(core::t("Cancel") + QStringLiteral(" [Esc]"), this);
    cancel->setAutoDefault(false);
    m_save = new QPushButton(core::t("Save") + QStringLiteral(" [Enter]"), this);
    m_save->setObjectName(QStringLiteral("registerSave"));
    m_save->setDefault(true);
    core::theme::setRole(m_save, "primary");
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // Editing any of these five fields rechecks whether Save can be enabled.
    for (QLineEdit *edit : {m_date, m_pharmacist, m_patient, m_address, m_doctor})
        connect(edit, &QLineEdit::textChanged, this, &ScheduleRegisterDialog::refresh);
    connect(cancel, &QPushButton::clicked, this, &ScheduleRegisterDialog::reject);
    // Checks again on click, because Enter triggers the default button. m_done stops a second
    // submit if the button fires twice before the dialog closes.
    connect(m_save, &QPushButton::clicked, this, [this] {
        const ScheduleEntry e = entry();
        if (m_done || m_date->text().trimmed().isEmpty() || !e.canSave(m_quantity))
            return;
        // Set before emitting, so a reject reached during or after the emit does not also send
        // `cancelled`.
        m_done = true;
        Q_EMIT submitted(e, m_same->isChecked());
        accept();
    });
    // Sets Save's first state, because the draft may already fill every field.
    refresh();
}

// Starts from the draft and copies in the five typed fields, trimmed. An entry of only spaces
// therefore counts as empty.
ScheduleEntry ScheduleRegisterDialog::entry() const {
    ScheduleEntry e = m_draft;
    e.pharmacist = m_pharmacist->text().trimmed();
    e.patient_name = m_patient->text().trimmed();
    e.patient_address = m_address->text().trimmed();
    e.doctor_name = m_doctor->text().trimmed();
    e.doctor_reg_no = m_regNo->text().trimmed();
    return e;
}

void ScheduleRegisterDialog::refresh() {
    // Applies the same test as the save handler.
    m_save->setEnabled(!m_date->text().trimmed().isEmpty() && entry().canSave(m_quantity));
}

void ScheduleRegisterDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The first required field still empty takes the keys; all filled, the patient's name.
    QLineEdit *first = m_patient;
    // The date is not checked here, because it starts filled.
    for (QLineEdit *edit : {m_pharmacist, m_patient, m_address, m_doctor}) {
        if (edit->text().trimmed().isEmpty()) {
            first = edit;
            break;
        }
    }
    // Deferred by one event-loop turn so the focus is set after the dialog is shown. Passing
    // `first` as the context drops the call if that field is gone.
    QTimer::singleShot(0, first, [first] { first->setFocus(Qt::OtherFocusReason); });
}

// Esc, Cancel and closing the window all end here. `cancelled` goes out only if nothing was
// submitted, so each dialog emits exactly one of its two signals.
void ScheduleRegisterDialog::reject() {
    if (!m_done) {
        m_done = true;
        Q_EMIT cancelled();
    }
    QDialog::reject();
}

} // namespace velmo::sales
