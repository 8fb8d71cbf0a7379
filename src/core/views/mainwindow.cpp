#include "core/views/mainwindow.h"

#include "core/views/keyrouting.h"
#include "core/views/toastoverlay.h"

#include <QCloseEvent>
#include <QStackedWidget>

namespace velmo::core {

MainWindow::MainWindow(NotificationCenter *notifications, QWidget *parent)
    : QMainWindow(parent)
    , m_stack(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("main"));
    setCentralWidget(m_stack);
    setAcceptDrops(true);
    if (notifications)
        new ToastOverlay(notifications, this);
}

void MainWindow::showView(QWidget *view, const RouteMatch &match, bool fullWindow) {
    QWidget *page = view;
    if (!fullWindow && m_shellFactory) {
        page = m_shellFactory(view, match, m_shell);
        m_shell = page;
    } else {
        m_shell = nullptr;
    }
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // Pages no longer shown leave the stack; the router deletes the old view itself.
    for (int i = m_stack->count() - 1; i >= 0; --i) {
        QWidget *w = m_stack->widget(i);
        if (w != page) {
            m_stack->removeWidget(w);
            w->deleteLater();
        }
    }
    m_current = page;
    // The view's own first field or list takes the keys at once (unless it placed the focus itself).
    focusDefault(view);
}

void MainWindow::confirmQuit(std::function<void(bool)> decided) {
    if (auto *guard =
            dynamic_cast<LeaveGuard *>(Router::instance() ? Router::instance()->currentView() : nullptr);
        guard && guard->hasUnsavedChanges()) {
        guard->confirmClose(std::move(decided));
        return;
    }
    decided(true);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // A view with unsaved work may keep the window open.
    if (m_forceClose) {
        Q_EMIT closing();
        event->accept();
        return;
    }
    if (auto *guard =
            dynamic_cast<LeaveGuard *>(Router::instance() ? Router::instance()->currentView() : nullptr);
        guard && guard->hasUnsavedChanges()) {
        event->ignore();
        guard->confirmClose([this](bool leave) {
            if (leave) {
                m_forceClose = true;
                close();
            }
        });
        return;
    }
    Q_EMIT closing();
    event->accept();
}

} // namespace velmo::core
