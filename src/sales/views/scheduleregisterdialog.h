#pragma once

#include "sales/scheduleregister.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velmo::sales {

// "Schedule Register Details": who the scheduled drug is for, who prescribed it and who dispenses
// it, above the drug's own columns (read only). Save stays disabled while a required field is
// empty; the focus starts in the first field still to fill, so a cashier types straight away.
class ScheduleRegisterDialog : public QDialog {
    Q_OBJECT
public:
    ScheduleRegisterDialog(const ScheduleEntry &draft, double quantity, QWidget *parent = nullptr);

    QLineEdit *patientName() const { return m_patient; }
    QPushButton *saveButton() const { return m_save; }
    ScheduleEntry entry() const;

Q_SIGNALS:
    void submitted(const velmo::sales::ScheduleEntry &entry, bool sameForRemaining);
    void cancelled();

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    ScheduleEntry m_draft;
    double m_quantity;
    QLineEdit *m_date;
    QLineEdit *m_pharmacist;
    QLineEdit *m_patient;
    QLineEdit *m_address;
    QLineEdit *m_doctor;
    QLineEdit *m_regNo;
    QCheckBox *m_same;
    QPushButton *m_save;
    bool m_done = false;
};

} // namespace velmo::sales
