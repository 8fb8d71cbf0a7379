/*
 * Runs the print overlay. While open, it shows a scaled preview of the invoice built from the
 * current data, format, variant, GST mode and logo; its buttons and keys print, save a PDF or
 * close. Every input change goes through rebuild(), which makes a fresh layout and refits the
 * preview. Printing switches to print mode, rebuilds the printable layout, waits through two
 * delays from m_delays, checks that the expected section is on screen, then hands a job to
 * InvoicePrinter, whose answer ends printing and closes the host. A session counter, bumped on
 * open and close, makes delayed steps from an earlier session do nothing.
 */
#include "printing/views/printhost.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "core/widgets/views/scrollpage.h"
#include "printing/delays.h"
#include "printing/posprintservice.h"
#include "printing/printlog.h"
#include "printing/views/invoicepreview.h"
#include "printing/views/invoiceprinter.h"
#include "printing/views/logoloader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::printing {

namespace {

// The wait before automatic printing. All waits run through m_delays, so a test clock can step
// them by hand.
constexpr int AutoPrintDelayMs = 500;
constexpr int SwapDelayMs = 150; // for the printable layout to be drawn before the dialog
// A second wait, inside printCurrentView, before the on-screen layout is checked and the job
// handed out.
constexpr int PrintViewDelayMs = 150;

// A small turning ring shown while printing.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(16, 16);
        m_timer.setInterval(80);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Each 80 ms tick turns the ring 30 degrees, so a full turn takes 12 ticks, or 960 ms.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }
    void setSpinning(bool on) {
        setVisible(on);
        on ? m_timer.start() : m_timer.stop();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(core::theme::Primary, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt arc angles are in sixteenths of a degree and positive counter-clockwise. Negating the
        // angle makes the 270-degree arc turn clockwise as m_angle grows.
        p.drawArc(QRectF(2, 2, 12, 12), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace

PrintHost::PrintHost(const PosPrintService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_delays(Delays::timers()) {
    setObjectName(QStringLiteral("app-pos-print-host"));
    // The host can take keyboard focus, so keyPressEvent can see Escape, Enter and Ctrl+P.
    setFocusPolicy(Qt::StrongFocus);
    // Stays hidden until setOpen(true) shows it.
    hide();

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("print-host-card"));
    m_card->setAutoFillBackground(true);
    core::theme::setRole(m_card, "card");
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                               core::theme::SpaceLg);
    column->setSpacing(core::theme::SpaceMd);

    auto *bar = new QHBoxLayout();
    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("print-host-title"));
    core::theme::setRole(m_title, "heading");
    auto *spinner = new Spinner(m_card);
    spinner->setObjectName(QStringLiteral("print-host-spinner"));
    spinner->setSpinning(false);
    m_spinner = spinner;
    m_status = new QLabel(m_card);
    m_status->setObjectName(QStringLiteral("print-host-status"));
    m_status->hide();
    m_pdf = new QPushButton(m_card);
    m_pdf->setObjectName(QStringLiteral("print-host-pdf"));
    m_print = new QPushButton(m_card);
    m_print->setObjectName(QStringLiteral("print-host-print"));
    m_print->setDefault(true);
    core::theme::setRole(m_print, "primary");
    m_close = new QPushButton(QStringLiteral("X"), m_card);
    m_close->setObjectName(QStringLiteral("print-host-close"));
    m_close->setFixedWidth(36);
    bar->addWidget(m_title);
    bar->addStretch(1);
    bar->addWidget(spinner);
    bar->addWidget(m_status);
    bar->addWidget(m_pdf);
    bar->addWidget(m_print);
    bar->addWidget(m_close);
    column->addLayout(bar);

    m_scroll = new widgets::ScrollPage(m_card);
    m_scroll->setObjectName(QStringLiteral("print-host-scroll"));
    m_preview = new InvoicePreview();
    m_preview->setObjectName(QStringLiteral("print-host-preview"));
    m_scroll->setSheet(m_preview);
    column->addWidget(m_scroll, 1);

    connect(m_print, &QPushButton::clicked, this, &PrintHost::printAndClose);
    connect(m_close, &QPushButton::clicked, this, &PrintHost::closeHost);
    connect(m_pdf, &QPushButton::clicked, this, &PrintHost::saveAsPdf);

    if (auto *language = core::LanguageService::instance())
        connect(language, &core::LanguageService::languageChanged, this, [this] {
            retranslate();
            rebuild(); // the invoice's own captions
        });
    // Watching the parent lets eventFilter refit the overlay each time the parent is resized.
    if (parent)
        parent->installEventFilter(this);
    retranslate();
}

PrintHost::~PrintHost() = default;

void PrintHost::setPrintData(const PrintData &data) {
    m_data = data;
    // The old logo belongs to the old data, so it is dropped. It is fetched again at once only
    // while open; a closed host fetches it at the next open.
    m_logo = QImage();
    if (m_open)
        loadLogo();
    rebuild();
}

void PrintHost::setFormat(PrintFormat format) {
    m_format = format;
    retranslate();
    rebuild();
}

void PrintHost::setAutoPrint(bool on) {
    m_autoPrint = on;
}

void PrintHost::setForceVariant(const QString &variant) {
    m_forceVariant = variant;
    // While closed, nothing is rebuilt; the new variant is read at the next open by loadSettings.
    if (m_open) {
        loadSettings();
        rebuild();
    }
}

void PrintHost::setDelays(Delays *delays) {
    // A null argument falls back to the real timers, so m_delays is never null.
    m_delays = delays ? delays : Delays::timers();
}

void PrintHost::setOpen(bool open) {
    if (open == m_open)
        return;
    if (!open) {
        closeHost();
        return;
    }
    m_open = true;
    // A new session makes the timers of any earlier session return early.
    ++m_session;
    loadSettings();
    loadLogo();
    rebuild();
    fitToParent();
    show();
    raise();
    m_print->setFocus();
    Q_EMIT openChange(true);

    // m_autoPending stops a second automatic print from being queued. printAndClose and closeHost
    // both clear it, so the timer finds it false and does nothing.
    if (m_autoPrint && !m_autoPending) {
        m_autoPending = true;
        const quint64 session = m_session;
        m_delays->after(AutoPrintDelayMs, this, [this, session] {
            if (session != m_session || !m_open || !m_autoPending)
                return; // closed (or closed and opened again) in the meantime
            m_autoPending = false;
            printAndClose();
        });
    }
}

void PrintHost::loadSettings() {
    // Without a service, the defaults of PrintConfig are used.
    const PrintConfig config = m_service ? m_service->getPrintConfig() : PrintConfig();
    m_variant = m_forceVariant.isEmpty() ? config.variant : m_forceVariant;
    m_gstEnabled = config.gstEnabled;
}

void PrintHost::loadLogo() {
    if (!m_data.settings.showLogo || m_data.brandInfo.logo.isEmpty())
        return;
    const QString address = m_data.brandInfo.logo;
    LogoLoader::load(address, this, [this, address](const QImage &image) {
        // The address check drops an answer for a logo whose data was replaced while it
        // downloaded. A null image leaves the layout as it was.
        if (address != m_data.brandInfo.logo || image.isNull())
            return;
        m_logo = image;
        rebuild();
    });
}

const InvoiceLayout *PrintHost::currentLayout() const {
    return m_layout.get();
}

void PrintHost::rebuild() {
    InvoiceOptions options;
    options.variant = m_variant;
    options.gstEnabled = m_gstEnabled;
    // In print mode the layout is built with preview off, as the printable one.
    options.preview = !m_printMode;
    options.logo = m_logo;
    m_layout = createInvoiceLayout(m_format, m_data, options);
    m_preview->setDrawing(m_layout);
    // The scroll bar's width is kept free, so the page still fits when the vertical bar shows.
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    m_preview->setScale(m_preview->fitScale(m_scroll->width() - scrollBar));
}

void PrintHost::retranslate() {
    m_title->setText(formatName(m_format) + QLatin1Char(' ') + core::t("Print Preview"));
    m_print->setText(m_printing ? core::t("Printing...") : core::t("Print"));
    m_status->setText(core::t("Printing..."));
    m_pdf->setText(core::t("Save as PDF"));
    m_close->setToolTip(core::t("Close"));
}

void PrintHost::printAndClose() {
    // Ignored while closed or already printing, so a second Enter or a late auto-print timer
    // cannot start a second job.
    if (!m_open || m_printing)
        return;
    m_autoPending = false;
    m_printing = true;
    m_printMode = true;
    m_print->setEnabled(false);
    m_pdf->setEnabled(false);
    // All three buttons are disabled, and closeHost also refuses while m_printing, so nothing
    // closes the host while the dialog is up.
    m_close->setEnabled(false);
    m_status->show();
    static_cast<Spinner *>(m_spinner)->setSpinning(true);
    retranslate();
    rebuild(); // the printable layout, with its section id, replaces the preview
    fitToParent();
    update();

    const quint64 session = m_session;
    const QString section = printSectionId(m_format);
    // The session check drops this step if the host was closed and reopened in the meantime.
    m_delays->after(SwapDelayMs, this, [this, session, section] {
        if (session == m_session)
            printCurrentView(section);
    });
}

void PrintHost::printCurrentView(const QString &sectionId) {
    const quint64 session = m_session;
    m_delays->after(PrintViewDelayMs, this, [this, session, sectionId] {
        if (session != m_session)
            return;
        // The job takes the options of the layout on screen, so the printed page matches it. A
        // missing layout, or one that is not the printable section, ends printing as Failed and
        // closes the host.
        if (!m_layout || m_layout->sectionId() != sectionId) {
            qCWarning(lcPrint) << "Print section" << sectionId << "is not on screen";
            finishPrinting(PrintOutcome::Failed);
            return;
        }
        InvoiceJob job;
        job.data = m_data;
        job.format = m_format;
        job.options = m_layout->options();
        // finishPrinting is reached through this callback whether the dialog is accepted or
        // cancelled, or printing fails.
        InvoicePrinter::print(job, this, [this](PrintOutcome outcome) { finishPrinting(outcome); });
    });
}

void PrintHost::finishPrinting(PrintOutcome outcome) {
    // A late or repeated outcome, arriving after printing has ended, does nothing.
    if (!m_printing)
        return;
    m_printing = false;
    m_printMode = false;
    m_print->setEnabled(true);
    m_pdf->setEnabled(true);
    m_close->setEnabled(true);
    m_status->hide();
    static_cast<Spinner *>(m_spinner)->setSpinning(false);
    retranslate();
    // Emitted before closeHost, so listeners hear the outcome while the host is still open.
    Q_EMIT printFinished(outcome);
    // m_printing is already false here, so closeHost is not blocked.
    closeHost();
}

void PrintHost::closeHost() {
    if (!m_open)
        return;
    if (m_printing) {
        // The print dialog is still up; the host closes when it answers.
        return;
    }
    m_open = false;
    m_autoPending = false;
    // Bumping the session makes any pending auto-print, swap or print-view timer return early.
    ++m_session;
    m_printMode = false;
    hide();
    Q_EMIT openChange(false);
    Q_EMIT closed();
}

void PrintHost::saveAsPdf() {
    if (!m_open || m_printing)
        return;
    InvoiceJob job;
    job.data = m_data;
    job.format = m_format;
    // Uses the on-screen layout's options with preview off, so the PDF is the printable form.
    job.options = m_layout ? m_layout->options() : InvoiceOptions();
    job.options.preview = false;
    // The callback may run after the host is gone; the QPointer lets it skip the label then.
    QPointer<QLabel> status(m_status);
    InvoicePrinter::savePdfAs(job, this, [status](const QString &path, bool written) {
        // An empty path means the save was cancelled, and the status is left as it was.
        if (path.isEmpty() || !status)
            return;
        status->setText(written ? core::t("Saved as PDF") : core::t("The PDF could not be saved."));
        status->show();
    });
}

bool PrintHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToParent();
    return QWidget::eventFilter(watched, event);
}

void PrintHost::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        closeHost();
        return;
    }
    // Return, Enter and Ctrl+P all print; printAndClose ignores them while already printing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        (event->key() == Qt::Key_P && event->modifiers().testFlag(Qt::ControlModifier))) {
        printAndClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PrintHost::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Print mode: the printable layout on a white ground over everything; otherwise a dimmed veil.
    p.fillRect(rect(), m_printMode ? QColor(Qt::white) : QColor(15, 23, 42, 150));
}

void PrintHost::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // In print mode the card fills the whole window; otherwise it sits inside a 32-pixel margin.
    const int margin = m_printMode ? 0 : 32;
    QRect area = rect().adjusted(margin, margin, -margin, -margin);
    if (!m_printMode && m_preview->drawing()) {
        // As wide as the paper shown at true size (at most the window).
        const double paperMm = m_preview->drawing()->pageSize().width() / units::PerMm;
        // Millimetres to pixels at 96 dpi, plus 80: an 80 mm page wants int(80*96/25.4) + 80 = 302
        // + 80 = 382 px. A wider area is trimmed to that width, centred.
        const int wanted = int(paperMm * 96.0 / 25.4) + 80;
        if (area.width() > wanted)
            area.adjust((area.width() - wanted) / 2, 0, -(area.width() - wanted) / 2, 0);
    }
    m_card->setGeometry(area);
    // The title and buttons are hidden in print mode; the spinner and status stay.
    m_title->setVisible(!m_printMode);
    m_pdf->setVisible(!m_printMode);
    m_print->setVisible(!m_printMode);
    m_close->setVisible(!m_printMode);
    // Lay the card out now, so the preview is fitted to the width it really has.
    m_card->layout()->activate();
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    m_preview->setScale(m_preview->fitScale(m_scroll->width() - scrollBar));
}

void PrintHost::fitToParent() {
    if (QWidget *p = parentWidget())
        setGeometry(p->rect());
    // A synthetic resize event lays out the card and refits the preview even when setGeometry did
    // not change the size and sent no event.
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

} // namespace velmo::printing
