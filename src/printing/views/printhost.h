#pragma once

#include "printing/printdata.h"
#include "printing/printformat.h"
#include "printing/views/invoicelayout.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace velmo::widgets {
class ScrollPage;
}

namespace velmo::printing {

class Delays;
class InvoicePreview;
class PosPrintService;
enum class PrintOutcome;

// The invoice print host ("app-pos-print-host"): an overlay over its parent that previews the
// invoice in the counter's format and prints it through the platform print dialog.
//
// closed → open (preview) → printing (the printable layout drawn over the window) → closed.
// Opened with automatic printing, it prints 500 ms later if still open. A second print request
// while printing is ignored. Whatever happens while printing, the host closes afterwards.
class PrintHost : public QWidget {
    Q_OBJECT
public:
    explicit PrintHost(const PosPrintService *service, QWidget *parent = nullptr);
    ~PrintHost() override;

    // Inputs.
    void setPrintData(const PrintData &data);
    void setFormat(PrintFormat format);
    void setAutoPrint(bool on);
    void setForceVariant(const QString &variant);
    void setOpen(bool open);
    // The waits of the flow (tests pass a hand-moved clock).
    void setDelays(Delays *delays);

    bool isOpen() const { return m_open; }
    bool isPrinting() const { return m_printing; }
    bool isPrintMode() const { return m_printMode; }
    PrintFormat format() const { return m_format; }
    QString variant() const { return m_variant; }
    bool gstEnabled() const { return m_gstEnabled; }
    // The layout on screen: the preview, or in print mode the printable one with its section id.
    const InvoiceLayout *currentLayout() const;

public Q_SLOTS:
    void printAndClose();
    // Closes without printing (the "X" button, Escape).
    void closeHost();
    // Reads the variant (unless one is forced) and the GST mode from the print configuration.
    void loadSettings();
    // Saves the invoice as a PDF file, asking where.
    void saveAsPdf();

Q_SIGNALS:
    void openChange(bool open);
    void closed();
    // After a print attempt, before the host closes.
    void printFinished(velmo::printing::PrintOutcome outcome);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Prints the section with this id (the printable layout of the host's format).
    void printCurrentView(const QString &sectionId);
    void finishPrinting(PrintOutcome outcome);
    void rebuild();
    void retranslate();
    void fitToParent();
    void loadLogo();

    const PosPrintService *m_service;
    Delays *m_delays;
    PrintData m_data;
    PrintFormat m_format = PrintFormat::Thermal;
    bool m_autoPrint = false;
    QString m_forceVariant;
    QString m_variant = DefaultVariant;
    bool m_gstEnabled = false;
    QImage m_logo;

    bool m_open = false;
    bool m_printing = false;
    bool m_printMode = false;
    bool m_autoPending = false;
    quint64 m_session = 0; // changes on every open and close, so a stale timer does nothing

    std::shared_ptr<InvoiceLayout> m_layout;
    QWidget *m_card = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_spinner = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_close = nullptr;
    widgets::ScrollPage *m_scroll = nullptr;
    InvoicePreview *m_preview = nullptr;
};

} // namespace velmo::printing
