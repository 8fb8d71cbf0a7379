#pragma once

#include "core/views/router.h"

#include <QMainWindow>
#include <QPointer>

class QStackedWidget;

namespace velmo::core {

class NotificationCenter;

// The one application window. Sign-in views and the counter fill it; working views sit inside
// the shell that `setShellFactory` provides.
class MainWindow : public QMainWindow, public ViewHost {
    Q_OBJECT
public:
    // Wraps a working view in the shell (sidebar, header). Without one the view fills the window.
    using ShellFactory =
        std::function<QWidget *(QWidget *view, const RouteMatch &match, QWidget *currentShell)>;

    explicit MainWindow(NotificationCenter *notifications, QWidget *parent = nullptr);

    void showView(QWidget *view, const RouteMatch &match, bool fullWindow) override;
    void setShellFactory(ShellFactory factory) { m_shellFactory = std::move(factory); }
    // Asks the open view, as closing the window would, whether its work may be let go;
    // `decided(true)` when nothing is open or the user agreed to leave it. Nothing closes.
    void confirmQuit(std::function<void(bool)> decided);

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QStackedWidget *m_stack;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_shell;
    ShellFactory m_shellFactory;
    bool m_forceClose = false;
};

} // namespace velmo::core
