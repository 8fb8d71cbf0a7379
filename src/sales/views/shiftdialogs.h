#pragma once

#include <QDialog>
#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo::sales {

// "Start Shift Session": the start time (read only) and the opening cash (required). Save stays
// disabled until the cash is a number of 0 or more.
class StartShiftDialog : public QDialog {
    Q_OBJECT
public:
    explicit StartShiftDialog(const QJsonObject &form, QWidget *parent = nullptr);
    QLineEdit *openingCash() const { return m_cash; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void submitted(double openingCash);
    void cancelled();

protected:
    void reject() override;

private:
    QLineEdit *m_cash;
    QPushButton *m_save;
    bool m_done = false;
};

// "End Shift Session": the shift's date, start time, opening cash and end time read only; the
// closing cash (required) and the status ("closed" or "paused").
class EndShiftDialog : public QDialog {
    Q_OBJECT
public:
    explicit EndShiftDialog(const QJsonObject &form, QWidget *parent = nullptr);
    QLineEdit *closingCash() const { return m_cash; }
    QComboBox *status() const { return m_status; }

Q_SIGNALS:
    void submitted(double closingCash, const QString &status);
    void cancelled();

protected:
    void reject() override;

private:
    QLineEdit *m_cash;
    QComboBox *m_status;
    QPushButton *m_save;
    bool m_done = false;
};

} // namespace velmo::sales
