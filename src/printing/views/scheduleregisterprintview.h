#pragma once

#include <QJsonObject>
#include <QWidget>

#include <memory>
#include <optional>

namespace velmo::core {
class Router;
}

namespace velmo::printing {

class Delays;
class InvoicePreview;
class ScheduleRegisterLayout;
class ScheduleRegisterPrintStore;

// The schedule register print page ("app-schedule-register-print", route
// /print/schedule-register): the register drawn as it prints, in the section
// "schedule-register-print-section", and the print dialog opened by itself 2 s after the page
// shows. Without data it says so and offers to go back instead.
class ScheduleRegisterPrintView : public QWidget {
    Q_OBJECT
public:
    // `data` given: printed as is; otherwise read from the session store (unreadable text counts
    // as none). `store` null: the session's own.
    explicit ScheduleRegisterPrintView(std::optional<QJsonObject> data = std::nullopt,
                                       QWidget *parent = nullptr,
                                       ScheduleRegisterPrintStore *store = nullptr);
    ~ScheduleRegisterPrintView() override;

    // On by default; the register views that embed the page turn it off.
    void setAutoPrint(bool on) { m_autoPrint = on; }
    void setDelays(Delays *delays);
    bool hasData() const { return m_layout != nullptr; }
    const ScheduleRegisterLayout *registerLayout() const { return m_layout.get(); }

public Q_SLOTS:
    void print();

Q_SIGNALS:
    // "Close Window": the page asks to be left.
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::shared_ptr<ScheduleRegisterLayout> m_layout;
    InvoicePreview *m_preview = nullptr;
    Delays *m_delays;
    bool m_autoPrint = true;
    bool m_autoScheduled = false;
};

} // namespace velmo::printing
