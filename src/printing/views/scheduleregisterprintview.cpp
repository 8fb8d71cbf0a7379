/*
 * Builds the print page widget for the register. Data comes from the argument, otherwise from a
 * ScheduleRegisterPrintStore, the given one or a local one. Without data the page shows a message
 * and a button that emits closeRequested; with data it builds one ScheduleRegisterLayout, shared
 * by the InvoicePreview and by print(). showEvent schedules a single automatic print through
 * Delays after AutoPrintDelayMs, and a null m_layout marks the page as having no data.
 */
#include "printing/views/scheduleregisterprintview.h"

#include "core/i18n/languageservice.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "core/widgets/views/scrollpage.h"
#include "printing/delays.h"
#include "printing/printlog.h"
#include "printing/sessionstore.h"
#include "printing/views/invoicepreview.h"
#include "printing/views/invoiceprinter.h"
#include "printing/views/scheduleregisterlayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::printing {

namespace {
// The page has drawn and the fonts have settled before the dialog covers it.
constexpr int AutoPrintDelayMs = 2000;
// Object name of the preview and the section handed to printDrawing; one constant keeps the two
// the same.
const QString kSection = QStringLiteral("schedule-register-print-section");
} // namespace

ScheduleRegisterPrintView::ScheduleRegisterPrintView(std::optional<QJsonObject> data, QWidget *parent,
                                                     ScheduleRegisterPrintStore *store)
    : QWidget(parent)
    , m_delays(Delays::timers()) {
    setObjectName(QStringLiteral("app-schedule-register-print"));
    // With no store given, a local session store is made just for this read.
    if (!data) {
        ScheduleRegisterPrintStore session;
        data = (store ? store : &session)->getScheduleData();
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceLg, core::theme::SpaceLg,
                               core::theme::SpaceLg);

    // This branch returns with m_layout still null, so hasData() is false, print() does nothing
    // and showEvent never schedules a print.
    if (!data) {
        auto *message = new QLabel(
            core::t("No print data available. Please return to the dashboard and try again."), this);
        message->setObjectName(QStringLiteral("schedule-register-no-data"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        auto *close = new QPushButton(core::t("Close Window"), this);
        close->setObjectName(QStringLiteral("schedule-register-close"));
        core::theme::setRole(close, "primary");
        connect(close, &QPushButton::clicked, this, &ScheduleRegisterPrintView::closeRequested);
        column->addStretch(1);
        column->addWidget(message);
        column->addWidget(close, 0, Qt::AlignHCenter);
        column->addStretch(1);
        setFocusProxy(close);
        return;
    }

    m_layout = std::make_shared<ScheduleRegisterLayout>(*data);
    auto *bar = new QHBoxLayout();
    auto *title = new QLabel(m_layout->title(), this);
    core::theme::setRole(title, "heading");
    auto *printButton = new QPushButton(core::t("Print"), this);
    printButton->setObjectName(QStringLiteral("schedule-register-print"));
    core::theme::setRole(printButton, "primary");
    connect(printButton, &QPushButton::clicked, this, &ScheduleRegisterPrintView::print);
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(printButton);
    column->addLayout(bar);

    auto *scroll = new widgets::ScrollPage(this);
    m_preview = new InvoicePreview();
    m_preview->setObjectName(kSection);
    m_preview->setDrawing(m_layout);
    scroll->setSheet(m_preview);
    column->addWidget(scroll, 1);
    setFocusProxy(printButton);
}

ScheduleRegisterPrintView::~ScheduleRegisterPrintView() = default;

// A null argument goes back to the default timers; the delays in use when the page is first shown
// are the ones that run the auto print.
void ScheduleRegisterPrintView::setDelays(Delays *delays) {
    m_delays = delays ? delays : Delays::timers();
}

void ScheduleRegisterPrintView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // m_autoScheduled limits this to one scheduled print per view however often it is shown, so
    // setAutoPrint only matters before the first show.
    if (m_layout && m_autoPrint && !m_autoScheduled) {
        m_autoScheduled = true;
        m_delays->after(AutoPrintDelayMs, this, [this] { print(); });
    }
}

// Without a layout there is nothing to print; of the outcomes only a failure is logged.
void ScheduleRegisterPrintView::print() {
    if (!m_layout)
        return;
    InvoicePrinter::printDrawing(m_layout, kSection, this, [](PrintOutcome outcome) {
        if (outcome == PrintOutcome::Failed)
            qCWarning(lcPrint) << "Printing the schedule register failed";
    });
}

} // namespace velmo::printing
