#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace velmo::widgets {

class BusyState;

// The one window-wide busy indicator: a veil over the window with a turning ring and the current
// message, shown while BusyState holds any call.
class LoadingSpinner : public QWidget {
    Q_OBJECT
public:
    // The spinner of `anyWidget`'s window, made on first use.
    static LoadingSpinner *ensureFor(QWidget *anyWidget, BusyState *state = nullptr);

    LoadingSpinner(BusyState *state, QWidget *window);

    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();

    QPointer<BusyState> m_state;
    QTimer m_turn;
    int m_angle = 0;
    QString m_message;
};

} // namespace velmo::widgets
