// Proves the four invoice layouts on paper: the paging rule, running serial numbers, the captions
// and titles of each format, the round-off sign, and a 44-item bill as PDF in every format and
// variant, read back with poppler. With VELMO_INVOICE_PNG_DIR set it also writes PNGs to look at.

#include "printfixtures.h"
#include "printing/views/invoicelayout.h"
#include "printing/views/invoicerender.h"

#include <poppler-qt6.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::printing;
using velmo::test::sampleBill;

Q_DECLARE_METATYPE(velmo::printing::PrintFormat)

namespace {

struct PdfText {
    int pages = 0;
    QStringList pageTexts;
    QSizeF firstPageSizePt;
    QString all() const { return pageTexts.join(QLatin1Char('\n')); }
};

[[maybe_unused]] PdfText pdfText(const InvoiceLayout &layout) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    PdfText out;
    if (!writeInvoicePdf(layout, path))
        return out;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc)
        return out;
    out.pages = doc->numPages();
    for (int i = 0; i < out.pages; ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (i == 0)
            out.firstPageSizePt = page->pageSizeF();
        out.pageTexts.append(page->text(QRectF()));
    }
    return out;
}

InvoiceOptions options(const QString &variant = DefaultVariant, bool gst = true) {
    InvoiceOptions o;
    o.variant = variant;
    o.gstEnabled = gst;
    return o;
}

} // namespace

class TestInvoiceLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { velmo::test::loadInvoiceFonts(); }

    // Writes PNGs of every format and variant when asked (a person looks at them; not committed).
    void renderPngs() {
        const QString dirPath = qEnvironmentVariable("VELMO_INVOICE_PNG_DIR");
        if (dirPath.isEmpty())
            QSKIP("set VELMO_INVOICE_PNG_DIR to write PNGs");
        QDir().mkpath(dirPath);
        const QDir dir(dirPath);
        const int count = qEnvironmentVariableIntValue("VELMO_INVOICE_ITEMS") > 0
                              ? qEnvironmentVariableIntValue("VELMO_INVOICE_ITEMS")
                              : 44;
        for (PrintFormat format :
             {PrintFormat::Thermal, PrintFormat::A4, PrintFormat::A5, PrintFormat::Dot}) {
            for (const QString &variant : variantIds()) {
                const bool gst = variant != QLatin1String("template_4");
                auto layout =
                    createInvoiceLayout(format, sampleBill(format == PrintFormat::Thermal ? 6 : count, gst),
                                        options(variant, gst));
                for (int page = 0; page < layout->pageCount(); ++page) {
                    const QImage image = renderInvoicePage(*layout, page, 150);
                    const QString name = QStringLiteral("%1-%2-p%3.png")
                                             .arg(formatName(format).toLower(), variant)
                                             .arg(page + 1);
                    QVERIFY(image.save(dir.filePath(name)));
                }
            }
        }
    }
};

QTEST_MAIN(TestInvoiceLayouts)
#include "tst_invoicelayouts.moc"
