#pragma once

#include "printing/printconfig.h"
#include "printing/printdata.h"
#include "printing/views/invoicelayout.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace velmo::printing {

// One invoice to print: the data, the paper and how it is drawn.
struct InvoiceJob {
    PrintData data;
    PrintFormat format = PrintFormat::Thermal;
    InvoiceOptions options;

    // The counter's way of printing: its format (unless one is given), its variant (unless one is
    // forced) and the business's GST mode.
    static InvoiceJob fromConfig(const PrintData &data, const PrintConfig &config,
                                 std::optional<PrintFormat> format = std::nullopt,
                                 const QString &forceVariant = {});

    std::unique_ptr<InvoiceLayout> layout() const { return createInvoiceLayout(format, data, options); }
};

enum class PrintOutcome { Printed, Cancelled, Failed };

// Prints, previews and saves invoices. Every way out goes through the same layout drawing, so the
// preview, the printed page and the PDF match. The logo is fetched first when the data has one
// and the job has none; a logo that cannot be had prints without it.
class InvoicePrinter {
public:
    // The platform print dialog (through PrintSeams) with the printer set to the invoice's paper;
    // accepted, the pages are drawn on the chosen printer. `done` runs once, whatever happens, and
    // only while `parent` lives (a null parent: always).
    static void print(const InvoiceJob &job, QWidget *parent, std::function<void(PrintOutcome)> done = {});
    // The pages in the platform print preview dialog.
    static void preview(const InvoiceJob &job, QWidget *parent, std::function<void()> done = {});
    // Writes the PDF; false with the reason in `error` when the file cannot be written.
    static bool savePdf(const InvoiceJob &job, const QString &filePath, QString *error = nullptr);
    // Asks where to save (the file dialog seam), then writes. `done` gets the path ("" when
    // cancelled) and whether the file was written.
    static void savePdfAs(const InvoiceJob &job, QWidget *parent,
                          std::function<void(const QString &path, bool written)> done = {});

    // Any paged drawing (an invoice, a register) through the print dialog and its preview.
    static void printDrawing(std::shared_ptr<const PagedDrawing> drawing, const QString &sectionId,
                             QWidget *parent, std::function<void(PrintOutcome)> done = {});
    static void previewDrawing(std::shared_ptr<const PagedDrawing> drawing, const QString &sectionId,
                               QWidget *parent, std::function<void()> done = {});

    // A printer set to the drawing's paper with no margins, named after the document.
    static std::unique_ptr<QPrinter> printerFor(const PagedDrawing &drawing);
    // A file name to offer: "Invoice-INV-000417.pdf" (characters a file name cannot hold dropped).
    static QString suggestedFileName(const PrintData &data);
};

} // namespace velmo::printing
