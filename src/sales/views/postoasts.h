#pragma once

#include "sales/posmessage.h"

#include <QWidget>

class QVBoxLayout;

namespace velmo::sales {

// Short notices stacked at the top right of the counter; each closes itself after its seconds.
// A notice identical to one still showing is not shown again.
class PosToasts : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxVisible = 3;

    explicit PosToasts(QWidget *host);

    void show(const PosMessage &message);
    QStringList visibleTitles() const;
    void place();

private:
    QList<QWidget *> toasts() const;
    void remove(QWidget *toast);

public:
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_host;
    QVBoxLayout *m_layout;
};

} // namespace velmo::sales
