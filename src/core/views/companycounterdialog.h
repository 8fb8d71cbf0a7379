#pragma once

#include "core/session/companycounterselector.h"

#include <QDialog>
#include <QJsonObject>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmo::core {

// "Session Setup Required": the working context (company, branch, counter).
class CompanyCounterDialog : public QDialog {
    Q_OBJECT
public:
    CompanyCounterDialog(AuthService *auth, int width, QWidget *parent = nullptr);

    CompanyCounterSelector *selector() const { return m_selector; }
    QJsonObject result() const { return m_result; }

    // The session cannot go on without a context: while `needed` says so, Escape and Cancel keep
    // the dialog with the choices made so far; Logout is the way out. Null: closes as usual.
    void setMustChoose(std::function<bool()> needed);
    // Closes it whatever the context (the session was reset).
    void closeNow();
    void reject() override;

    // Offers "Counter Settings" when the chosen branch has no counter and `allowed` says the user may
    // manage counters. Null: never offered.
    void setCounterSettingsAllowed(std::function<bool()> allowed);

Q_SIGNALS:
    void logoutRequested();
    // The company and branch are stored; the user goes to add a counter.
    void counterSettingsRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    // The keys go to the first choice still to make (else Confirm); while the choices load, the
    // dialog itself holds them, so an early Enter or typing never reaches Logout or Cancel.
    void placeFocus();
    void retranslate();
    static void fill(QComboBox *box, const QJsonArray &items, const QJsonObject &chosen,
                     const QString &placeholder, const QString &nameKey);

    CompanyCounterSelector *m_selector;
    QLabel *m_title, *m_subtitle, *m_info, *m_companyLabel, *m_companyHint, *m_branchLabel, *m_branchHint;
    QLabel *m_counterLabel, *m_counterHint, *m_status, *m_warning;
    QComboBox *m_company, *m_branch, *m_counter;
    QPushButton *m_confirm, *m_cancel, *m_logout, *m_counterSettings;
    std::function<bool()> m_mustChoose;
    std::function<bool()> m_counterSettingsAllowed;
    bool m_closing = false;
    QJsonObject m_result;
    bool m_filling = false;
    bool m_focusPlaced = false;
};

} // namespace velmo::core
