#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmo::widgets {
class BaseTable;
} // namespace velmo::widgets

namespace velmo::core {
class AuthService;
class SessionContextService;
} // namespace velmo::core

namespace velmo::organisation {

class CounterAdminService;

// "Counters": the counters of the working company, added, edited and removed in place. Reached from
// the settings menu, or from the working-context dialog when a branch has no counter yet: then a
// banner leads back to choosing the counter just added.
class CounterListView : public QWidget {
    Q_OBJECT
public:
    CounterListView(CounterAdminService *service, core::AuthService *auth,
                    core::SessionContextService *context, QWidget *parent = nullptr);

    widgets::BaseTable *table() const { return m_table; }

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    void retranslate();

    CounterAdminService *m_service;
    core::AuthService *m_auth;
    core::SessionContextService *m_context;
    widgets::BaseTable *m_table = nullptr;
    QLabel *m_bannerText = nullptr;
    QPushButton *m_choose = nullptr;
    QLabel *m_noCompanyTitle = nullptr;
    QLabel *m_noCompanyText = nullptr;
    QPushButton *m_goToCompanies = nullptr;
};

} // namespace velmo::organisation
