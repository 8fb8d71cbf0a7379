// Proves the four invoice layouts on paper: the paging rule, running serial numbers, the captions
// and titles of each format, the round-off sign, a 44-item bill as PDF in every format and
// variant, and a B2B inter-state and a B2C intra-state GST invoice whose HSN codes, taxes per rate,
// buyer details and totals are read back with poppler and checked as arithmetic. With VELMO_INVOICE_PNG_DIR
// set it also writes PNGs to look at.

#include "core/i18n/languageservice.h"
#include "core/widgets/views/dialogseams.h"
#include "gstbills.h"
#include "printfixtures.h"
#include "printing/printtext.h"
#include "printing/views/invoicelayout.h"
#include "printing/views/invoiceprinter.h"
#include "printing/views/invoicerender.h"
#include "printing/views/logoloader.h"
#include "printsession.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::printing;
using velmo::test::sampleBill;

// Registers PrintFormat as a metatype so that addColumn and QFETCH can carry it as test data.
Q_DECLARE_METATYPE(velmo::printing::PrintFormat)

namespace {

// A pages value of 0 means the PDF could not be written or loaded. firstPageSizePt is in PDF
// points.
struct PdfText {
    int pages = 0;
    QStringList pageTexts;
    QSizeF firstPageSizePt;
    QString all() const { return pageTexts.join(QLatin1Char('\n')); }
};

// Writes the layout to a temporary PDF and reads back each page's text with Poppler. On a write or
// load failure it returns an empty result, so the callers' page and text checks fail instead of
// crashing. doc is declared after dir, so it is destroyed before the directory and its file are
// removed.
PdfText pdfText(const InvoiceLayout &layout) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    PdfText out;
    if (!writePdf(layout, path))
        return out;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc)
        return out;
    out.pages = doc->numPages();
    for (int i = 0; i < out.pages; ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (i == 0)
            out.firstPageSizePt = page->pageSizeF();
        // An empty rectangle asks Poppler for the text of the whole page.
        out.pageTexts.append(page->text(QRectF()));
        // The variable is a path prefix. With the prefix /tmp/inv, page 0 goes to /tmp/inv0.txt,
        // which helps when a regular expression does not match.
        if (qEnvironmentVariableIsSet("VELMO_PDF_TEXT_DUMP")) {
            QFile dump(qEnvironmentVariable("VELMO_PDF_TEXT_DUMP") + QString::number(i) +
                       QStringLiteral(".txt"));
            if (dump.open(QIODevice::WriteOnly))
                dump.write(out.pageTexts.last().toUtf8());
        }
    }
    return out;
}

// Every other InvoiceOptions field keeps its default, such as no logo and no preview.
InvoiceOptions options(const QString &variant = DefaultVariant, bool gst = true) {
    InvoiceOptions o;
    o.variant = variant;
    o.gstEnabled = gst;
    return o;
}

// The English and Tamil tables: the merged ones, with any printing texts still waiting to be merged.
QPair<QJsonObject, QJsonObject> translationTables() {
    // A missing or unreadable file gives an empty object, and so does text that is not valid JSON.
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    QJsonObject en = read(QStringLiteral(VELMO_SOURCE_DIR "/assets/i18n/en.json"));
    QJsonObject ta = read(QStringLiteral(VELMO_SOURCE_DIR "/assets/i18n/ta.json"));
    const QJsonObject pending = read(QStringLiteral(VELMO_SOURCE_DIR "/assets/i18n/pending/printing.json"));
    // The pending file holds one object per language, and insert replaces any key the merged table
    // already has.
    for (auto [table, code] : {std::pair{&en, "en"}, std::pair{&ta, "ta"}}) {
        const QJsonObject waiting = pending.value(QLatin1String(code)).toObject();
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            table->insert(it.key(), it.value());
    }
    return {en, ta};
}

// The layout that createInvoiceLayout returns lives until pdfText returns, because it is a
// temporary of the full expression.
PdfText pdfOf(PrintFormat format, const PrintData &data, const InvoiceOptions &o = options()) {
    return pdfText(*createInvoiceLayout(format, data, o));
}

// The bill every format must fit: the most a last page holds, five GST rates, a long address,
// footer and words, a Tamil customer and savings.
PrintData fullestBill(int items) {
    // Pushes every optional block to its widest and leaves the item rows as sampleBill made them.
    // It sets long words for a nine-digit total, bill and loyalty discount lines, buyer GSTIN,
    // place of supply, a copy mark and five large GST rows. The totals no longer match the items,
    // and only fit is measured with this bill.
    PrintData d = sampleBill(items);
    d.brandInfo.address = QStringLiteral("Shop No. 4 & 5, Ground Floor, Sri Venkateswara Complex, 112 Main "
                                         "Guard Gate Road, Near Teppakulam, Tiruchirappalli 620002");
    d.summary.grandTotal = 123456789;
    d.summary.amountInWords = amountToWords(d.summary.grandTotal);
    d.summary.billDiscount = 25;
    d.summary.loyaltyDiscount = 50;
    d.billInfo.customerGSTIN = QStringLiteral("29AAACB1234C1Z5");
    d.billInfo.placeOfSupply = QStringLiteral("Karnataka (29)");
    d.billInfo.copyMark = QStringLiteral("DUPLICATE");
    d.settings.footerText =
        QStringLiteral("Goods once sold will not be taken back. Medicines are dispensed as per "
                       "prescription. Thank you for your company!");
    d.taxInfo.gstSummary.clear();
    for (double rate : {0.0, 5.0, 12.0, 18.0, 28.0})
        d.taxInfo.gstSummary.append({rate, 1234567.89, 12345.67, 6172.83, 6172.84, 0});
    return d;
}

} // namespace

class TestInvoiceLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fonts are registered once, before any layout is built, so that Tamil text is measured
    // and embedded in a face that has it.
    void initTestCase() { velmo::test::loadInvoiceFonts(); }

    // Uses every format with every variant. The paged formats put 44 items on 3 pages, while
    // Thermal is one continuous roll with no continuation line. Dot sets its continuation line in
    // capitals.
    void pdfOfEveryFormatAndVariant_data() {
        QTest::addColumn<PrintFormat>("format");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("continued");
        for (PrintFormat format :
             {PrintFormat::Thermal, PrintFormat::A4, PrintFormat::A5, PrintFormat::Dot}) {
            for (const QString &variant : variantIds()) {
                const QString name = formatName(format) + QLatin1Char(' ') + variant;
                int pages = 3;
                QString continued = QStringLiteral("Continued on Page 2...");
                if (format == PrintFormat::Thermal) {
                    pages = 1;
                    continued.clear();
                } else if (format == PrintFormat::Dot) {
                    continued = QStringLiteral("CONTINUED ON PAGE 2...");
                }
                QTest::newRow(qPrintable(name)) << format << variant << pages << continued;
            }
        }
    }
    // A 44-item bill as PDF: the invoice number on every page, the grand total and the words on the
    // last only, "Continued on Page 2..." on the first, the page count of the paging rule.
    void pdfOfEveryFormatAndVariant() {
        QFETCH(PrintFormat, format);
        QFETCH(QString, variant);
        QFETCH(int, pages);
        QFETCH(QString, continued);
        PrintData data = sampleBill(44);
        // sampleBill's words are a placeholder, so the real words for its grand total are put in
        // before printing.
        data.summary.amountInWords = amountToWords(data.summary.grandTotal);
        const QString total = formatMoney(data.summary.grandTotal);
        const PdfText pdf = pdfOf(format, data, options(variant));
        QCOMPARE(pdf.pages, pages);
        for (int i = 0; i < pdf.pages; ++i) {
            const QString text = pdf.pageTexts.at(i).simplified();
            QVERIFY2(text.contains(QStringLiteral("INV-000417")),
                     qPrintable(QStringLiteral("page %1").arg(i + 1)));
            const bool last = i == pdf.pages - 1;
            // The grand total must appear on the last page only, so pages before the last print no
            // running total.
            QCOMPARE(text.contains(total), last);
            // The words may wrap, with the totals column printed between their lines.
            static const QRegularExpression words(
                QStringLiteral("NINE\\b.*THOUSAND\\b.*THREE\\b.*HUNDRED\\b.*FIFTY\\b.*SIX\\b"));
            QCOMPARE(text.contains(words), last);
            if (!continued.isEmpty())
                QCOMPARE(text.contains(continued.left(continued.size() - 6), Qt::CaseInsensitive), !last);
        }
        if (!continued.isEmpty())
            QVERIFY(pdf.pageTexts.first().contains(continued));
        if (format == PrintFormat::Thermal)
            QCOMPARE(qRound(pdf.firstPageSizePt.width() * 25.4 / 72.0), 80);
        if (format == PrintFormat::A4)
            QCOMPARE(pdf.pageTexts.first().contains(QStringLiteral("Page Subtotal:")), true);
    }

    // A GST invoice on paper, in every format and variant, read back from the PDF: the HSN of each
    // line, each GST rate with its taxable value and its taxes (rate and amount), the buyer's GSTIN
    // and the place of supply where they apply, and totals whose printed figures add up.
    void gstInvoiceOnPaper_data() {
        QTest::addColumn<PrintFormat>("format");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("b2b");
        for (PrintFormat format :
             {PrintFormat::Thermal, PrintFormat::A4, PrintFormat::A5, PrintFormat::Dot}) {
            for (const QString &variant : variantIds()) {
                for (bool b2b : {true, false}) {
                    const QString name =
                        formatName(format) + QLatin1Char(' ') + variant +
                        (b2b ? QStringLiteral(" B2B inter-state") : QStringLiteral(" B2C intra-state"));
                    QTest::newRow(qPrintable(name)) << format << variant << b2b;
                }
            }
        }
    }
    // The session gives preparePrintData the service it reads. The bill goes through printInputOf,
    // so the printed figures come from the calculator as a real sale's would.
    void gstInvoiceOnPaper() {
        QFETCH(PrintFormat, format);
        QFETCH(QString, variant);
        QFETCH(bool, b2b);
        velmo::test::PrintSession session;
        const PrintData data = velmo::sales::preparePrintData(
            session.service,
            velmo::test::printInputOf(b2b ? velmo::test::b2bInterBill() : velmo::test::b2cIntraBill()));
        auto layout = createInvoiceLayout(format, data, options(variant));
        const PdfText pdf = pdfText(*layout);
        QVERIFY(pdf.pages >= 1);
        const QString text = pdf.all().simplified();
        const QString totalsPage = pdf.pageTexts.last().simplified();

        // The HSN may be on any page, so all of the text is searched, while the tax rows are
        // looked for on the last page only.
        for (const PrintItem &item : data.items)
            QVERIFY2(text.contains(item.hsnCode), qPrintable(item.hsnCode + QStringLiteral(" in ") + text));
        QCOMPARE(data.taxInfo.gstSummary.size(), b2b ? 3 : 2);
        for (const GstSummaryRow &row : data.taxInfo.gstSummary) {
            QVERIFY2(totalsPage.contains(formatMoney(row.taxableAmount)), qPrintable(totalsPage));
            // Inter-state rows print the full rate with IGST. Intra-state rows print half the
            // rate, so a 5 % row must show formatQuantity(2.5) followed by %, with the CGST
            // amount.
            if (b2b) {
                QVERIFY2(totalsPage.contains(formatQuantity(row.rate) + QLatin1Char('%')),
                         qPrintable(totalsPage));
                QVERIFY2(totalsPage.contains(formatMoney(row.igstAmount)), qPrintable(totalsPage));
            } else {
                QVERIFY2(totalsPage.contains(formatQuantity(row.rate / 2) + QLatin1Char('%')),
                         qPrintable(totalsPage));
                QVERIFY2(totalsPage.contains(formatMoney(row.cgstAmount)), qPrintable(totalsPage));
            }
        }
        QCOMPARE(totalsPage.contains(QStringLiteral("IGST")), b2b);
        QCOMPARE(totalsPage.contains(QStringLiteral("CGST")), !b2b);
        QCOMPARE(text.contains(QStringLiteral("29AAACB1234C1Z5")), b2b);
        QCOMPARE(text.contains(QStringLiteral("Place of Supply: Karnataka (29)"), Qt::CaseInsensitive), b2b);

        // The totals as printed: each caption followed by its signed figure.
        using velmo::sales::taxrule::toPaise;
        QHash<SummaryKind, qint64> printed;
        for (const SummaryLine &line : data.summaryLines(true)) {
            const QRegularExpression figure(QRegularExpression::escape(layout->summaryLabel(line.kind)) +
                                            QStringLiteral(" ?([-+]?) ?₹? ?([0-9,]+\\.[0-9]{2})"));
            const QRegularExpressionMatch m = figure.match(totalsPage);
            QVERIFY2(m.hasMatch(),
                     qPrintable(layout->summaryLabel(line.kind) + QStringLiteral(" in ") + totalsPage));
            const qint64 value = toPaise(m.captured(2).remove(QLatin1Char(',')).toDouble());
            printed.insert(line.kind, m.captured(1) == QLatin1String("-") ? -value : value);
            QCOMPARE(std::abs(printed.value(line.kind)), toPaise(line.amount));
        }
        // The figures carry their printed signs: the discounts and the loyalty deduction are "-".
        QVERIFY(printed.value(SummaryKind::BillDiscount) < 0);
        const qint64 gross = printed.value(SummaryKind::Gross);
        // The discounts were read as negative figures, so adding them gives the value after
        // discount. Any kind that was not printed counts as 0, through QHash::value.
        const qint64 after =
            gross + printed.value(SummaryKind::ProductDiscount) + printed.value(SummaryKind::BillDiscount);
        if (printed.contains(SummaryKind::AfterDiscount))
            QCOMPARE(printed.value(SummaryKind::AfterDiscount), after);
        // Prices include tax, so taxable plus tax must give back the value after discount, to the
        // paisa.
        QCOMPARE(printed.value(SummaryKind::Taxable) + printed.value(SummaryKind::Tax), after);
        QCOMPARE(after + printed.value(SummaryKind::RoundOff) + printed.value(SummaryKind::Loyalty),
                 printed.value(SummaryKind::GrandTotal));
        // Only the inter-state bill takes loyalty, so only it may print a non-zero Loyalty figure.
        QCOMPARE(printed.value(SummaryKind::Loyalty) != 0, b2b);
    }

    // Pictures of the B2B inter-state and the B2C intra-state GST invoice in the four formats, in
    // English and Tamil, for a person to look at (written only when asked).
    void gstInvoicePictures() {
        // It is skipped unless a directory is given. The language service is set as the global
        // instance for the loop and cleared at the end, so later tests print in the default
        // language.
        const QString dir = qEnvironmentVariable("VELMO_INVOICE_PNG_DIR");
        if (dir.isEmpty())
            QSKIP("set VELMO_INVOICE_PNG_DIR to write PNGs");
        QDir().mkpath(dir);
        velmo::core::LanguageService language(nullptr);
        language.setTable(QStringLiteral("en"), translationTables().first);
        language.setTable(QStringLiteral("ta"), translationTables().second);
        velmo::core::LanguageService::setInstance(&language);
        velmo::test::PrintSession session;
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("ta")}) {
            language.setLanguage(code);
            for (bool b2b : {true, false}) {
                PrintData data = velmo::sales::preparePrintData(
                    session.service, velmo::test::printInputOf(b2b ? velmo::test::b2bInterBill()
                                                                   : velmo::test::b2cIntraBill()));
                // The copy mark is added to the B2B bill only, so that one picture per language
                // also shows it.
                if (b2b)
                    data.billInfo.copyMark = QStringLiteral("DUPLICATE");
                for (PrintFormat format :
                     {PrintFormat::Thermal, PrintFormat::A4, PrintFormat::A5, PrintFormat::Dot}) {
                    auto layout = createInvoiceLayout(format, data, options());
                    for (int page = 0; page < layout->pageCount(); ++page)
                        QVERIFY(layout->contentBottom(page) <= layout->contentLimit());
                    // The last page is rendered, because it holds the totals and the GST rows. The
                    // file is named gst-<b2b or b2c>-<format>-<language>.png.
                    QVERIFY(renderPageImage(*layout, layout->pageCount() - 1, 130)
                                .save(dir + QStringLiteral("/gst-%1-%2-%3.png")
                                                .arg(b2b ? QStringLiteral("b2b") : QStringLiteral("b2c"),
                                                     formatName(format).toLower(), code)));
                }
            }
        }
        velmo::core::LanguageService::setInstance(nullptr);
    }

    void pageNumbersWhenPaged_data() {
        QTest::addColumn<PrintFormat>("format");
        QTest::addColumn<QString>("caption");
        QTest::newRow("A4") << PrintFormat::A4 << QStringLiteral("Page: 2/3");
        QTest::newRow("A5") << PrintFormat::A5 << QStringLiteral("PAGE: 2/3");
        QTest::newRow("dot") << PrintFormat::Dot << QStringLiteral("PAGE: 2/3");
    }
    // With 44 items, the second page must carry "2/3" in the format's own caption and case. Five
    // items fit on one page, so even the caption's first five letters must be absent.
    void pageNumbersWhenPaged() {
        QFETCH(PrintFormat, format);
        QFETCH(QString, caption);
        QVERIFY(pdfOf(format, sampleBill(44)).pageTexts.at(1).contains(caption));
        QVERIFY(!pdfOf(format, sampleBill(5)).all().contains(caption.left(5)));
    }

    void runningSerialNumbers() {
        // 19 items on A4 print 18 + 1; the last page's single item is number 19.
        auto layout = createInvoiceLayout(PrintFormat::A4, sampleBill(19), options());
        QCOMPARE(layout->pageCount(), 2);
        QCOMPARE(layout->pages().at(1).serialNumber(0), 19);
        const PdfText pdf = pdfText(*layout);
        // Row 19 is item index 18, which has HSN 30049099 and batch B2418X. It must print its
        // running number on page 2 and must not appear on page 1.
        const QRegularExpression row19(QStringLiteral("(^|\\s)19\\s+30049099\\s+B2418X"));
        QVERIFY2(pdf.pageTexts.at(1).contains(row19), qPrintable(pdf.pageTexts.at(1)));
        QVERIFY(!pdf.pageTexts.at(0).contains(row19));
    }

    void titles_data() {
        QTest::addColumn<PrintFormat>("format");
        QTest::addColumn<bool>("gst");
        QTest::addColumn<QString>("title");
        // Each tax line is in that format's own wording. A5 has no GST summary heading, and its
        // non-GST title is plain "BILL".
        QTest::addColumn<QStringList>("taxLines"); // present with GST on, absent with it off
        const QStringList thermal{QStringLiteral("Taxable Amount"), QStringLiteral("Total Tax"),
                                  QStringLiteral("GST SUMMARY"), QStringLiteral("Tax:")};
        const QStringList a4{QStringLiteral("TAXABLE AMOUNT"), QStringLiteral("TOTAL TAX"),
                             QStringLiteral("GST TAX SUMMARY"), QStringLiteral("CGST")};
        const QStringList a5{QStringLiteral("TAXABLE AMOUNT"), QStringLiteral("TOTAL TAX"),
                             QStringLiteral("CGST")};
        const QStringList dot{QStringLiteral("TAXABLE"), QStringLiteral("TOTAL TAX"),
                              QStringLiteral("GST SUMMARY")};
        QTest::newRow("thermal GST") << PrintFormat::Thermal << true << QStringLiteral("TAX INVOICE")
                                     << thermal;
        QTest::newRow("thermal no GST")
            << PrintFormat::Thermal << false << QStringLiteral("BILL OF SUPPLY") << thermal;
        QTest::newRow("A4 GST") << PrintFormat::A4 << true << QStringLiteral("TAX INVOICE") << a4;
        QTest::newRow("A4 no GST") << PrintFormat::A4 << false << QStringLiteral("BILL OF SUPPLY") << a4;
        QTest::newRow("A5 GST") << PrintFormat::A5 << true << QStringLiteral("TAX INVOICE") << a5;
        QTest::newRow("A5 no GST") << PrintFormat::A5 << false << QStringLiteral("BILL") << a5;
        QTest::newRow("dot GST") << PrintFormat::Dot << true << QStringLiteral("TAX INVOICE") << dot;
        QTest::newRow("dot no GST") << PrintFormat::Dot << false << QStringLiteral("BILL OF SUPPLY") << dot;
    }
    void titles() {
        QFETCH(PrintFormat, format);
        QFETCH(bool, gst);
        QFETCH(QString, title);
        QFETCH(QStringList, taxLines);
        for (const QString &variant : variantIds()) {
            auto layout = createInvoiceLayout(format, sampleBill(6), options(variant, gst));
            QCOMPARE(layout->title(), title);
            const QString text = pdfText(*layout).all();
            // Letter-spaced titles come out of the PDF with blanks between the letters.
            QString bare = text;
            // All whitespace is stripped, so "T A X  I N V O I C E" becomes "TAXINVOICE" before it
            // is compared.
            bare.remove(QRegularExpression(QStringLiteral("\\s")));
            // (The elegant A4 sets its title upright in the side bar, which reads back letter by letter.)
            if (!(format == PrintFormat::A4 && variant == QLatin1String("template_5")))
                QVERIFY2(bare.contains(QString(title).remove(QLatin1Char(' '))), qPrintable(variant));
            if (!(format == PrintFormat::A4 && variant == QLatin1String("template_5")))
                QCOMPARE(bare.contains(QStringLiteral("TAXINVOICE")), gst);
            if (format == PrintFormat::A5 && !gst)
                QVERIFY(!bare.contains(QStringLiteral("BILLOFSUPPLY")));
            // Tax lines are matched in the unstripped text. They must all appear with GST on and
            // none with it off, in every variant.
            for (const QString &line : taxLines)
                QVERIFY2(text.contains(line) == gst, qPrintable(variant + QLatin1Char(' ') + line));
        }
    }

    void nonGstBillIsABillOfSupply() {
        // The business prints tax invoices, but this bill was made as a non-GST one.
        PrintData data = sampleBill(3, false);
        // The options ask for GST, but the data says the bill is not taxed, and the data's flag
        // must win.
        const QString text = pdfOf(PrintFormat::A4, data, options(DefaultVariant, true)).all();
        QVERIFY(text.contains(QStringLiteral("BILL OF SUPPLY")));
        QVERIFY(!text.contains(QStringLiteral("TAX INVOICE")));
        QVERIFY(!text.contains(QStringLiteral("TOTAL TAX")));
    }

    void cashCustomerCaptions_data() {
        QTest::addColumn<PrintFormat>("format");
        QTest::addColumn<QString>("caption");
        QTest::newRow("thermal") << PrintFormat::Thermal << QStringLiteral("BILL TO: Cash");
        QTest::newRow("A4") << PrintFormat::A4 << QStringLiteral("Cash Customer");
        QTest::newRow("A5") << PrintFormat::A5 << QStringLiteral("Cash");
        QTest::newRow("dot") << PrintFormat::Dot << QStringLiteral("TO: CASH CUSTOMER");
    }
    void cashCustomerCaptions() {
        QFETCH(PrintFormat, format);
        QFETCH(QString, caption);
        PrintData data = sampleBill(2);
        data.billInfo.customerName.clear();
        const QString text = pdfOf(format, data).all();
        // On failure, the header part of the page is shown, since that is where the customer block
        // is.
        QVERIFY2(text.contains(caption), qPrintable(text.left(600)));
        // A5 and Thermal must use their short wording. The check ignores case, which is also why
        // Dot's "CASH CUSTOMER" is not tested here.
        if (format == PrintFormat::A5 || format == PrintFormat::Thermal)
            QVERIFY(!text.contains(QStringLiteral("Cash Customer"), Qt::CaseInsensitive));
    }

    void roundOffSign_data() {
        QTest::addColumn<PrintFormat>("format");
        QTest::addColumn<double>("roundOff");
        QTest::addColumn<QString>("line"); // empty: no round-off line
        QTest::newRow("thermal taken off")
            << PrintFormat::Thermal << -0.40 << QStringLiteral("Round Off -₹0.40");
        QTest::newRow("thermal added") << PrintFormat::Thermal << 0.40 << QStringLiteral("Round Off +₹0.40");
        QTest::newRow("thermal none") << PrintFormat::Thermal << 0.0 << QString();
        QTest::newRow("A4 taken off") << PrintFormat::A4 << -0.40 << QStringLiteral("ROUND OFF - ₹ 0.40");
        QTest::newRow("A4 none") << PrintFormat::A4 << 0.0 << QString();
        QTest::newRow("dot taken off") << PrintFormat::Dot << -0.40 << QStringLiteral("ROUND OFF -0.40");
        QTest::newRow("dot none") << PrintFormat::Dot << 0.0 << QString();
    }
    void roundOffSign() {
        QFETCH(PrintFormat, format);
        QFETCH(double, roundOff);
        QFETCH(QString, line);
        PrintData data = sampleBill(3);
        // sampleBill's own negative round-off is overwritten. Zero must hide the line entirely,
        // not print ₹0.00.
        data.summary.roundOff = roundOff;
        // simplified() folds line breaks into single spaces, so a caption and its figure on
        // separate text runs still read as one phrase.
        const QString text = pdfOf(format, data).all().simplified();
        if (line.isEmpty())
            QVERIFY(!text.contains(QStringLiteral("Round Off"), Qt::CaseInsensitive));
        else
            QVERIFY2(text.contains(line), qPrintable(text.right(700)));
    }

    // Nothing runs past the page box: the last page holds its most items with every totals line,
    // five tax rates, a crore in words and a long footer, in every variant.
    void contentStaysOnThePage_data() {
        // Thermal is left out because its roll grows with the bill, which
        // thermalRollIsAsLongAsTheBill checks separately.
        QTest::addColumn<PrintFormat>("format");
        QTest::addColumn<int>("items");
        for (PrintFormat format : {PrintFormat::A4, PrintFormat::A5, PrintFormat::Dot}) {
            // The most items the last page holds is the bill that is hardest to fit, since every
            // totals block shares its page with a full table.
            const PagingRule rule = pagingRule(format);
            QTest::newRow(qPrintable(formatName(format) + QStringLiteral(" fullest last page")))
                << format << rule.lastPageSize;
            QTest::newRow(qPrintable(formatName(format) + QStringLiteral(" 44 items"))) << format << 44;
        }
    }
    void contentStaysOnThePage() {
        QFETCH(PrintFormat, format);
        QFETCH(int, items);
        for (const QString &variant : variantIds()) {
            InvoiceOptions o = options(variant);
            // A large red logo takes its full header space in every variant.
            o.logo = QImage(400, 160, QImage::Format_RGB32);
            o.logo.fill(Qt::red);
            auto layout = createInvoiceLayout(format, fullestBill(items), o);
            for (int page = 0; page < layout->pageCount(); ++page)
                QVERIFY2(
                    layout->contentBottom(page) <= layout->contentLimit(),
                    qPrintable(QStringLiteral("%1 page %2: %3 mm past the page")
                                   .arg(variant)
                                   .arg(page + 1)
                                   .arg((layout->contentBottom(page) - layout->contentLimit()) / 100.0)));
        }
    }

    void thermalRollIsAsLongAsTheBill() {
        auto short_ = createInvoiceLayout(PrintFormat::Thermal, sampleBill(2), options());
        auto long_ = createInvoiceLayout(PrintFormat::Thermal, sampleBill(40), options());
        QCOMPARE(short_->pageSize().width(), units::mm(80));
        // The roll grows with the items: 40 lines must need more than four times the height of 2
        // lines.
        QVERIFY(long_->pageSize().height() > short_->pageSize().height() * 4);
        // The content ends exactly at the limit, so the roll is cut with no blank tail.
        QCOMPARE(long_->contentBottom(0), long_->contentLimit());
    }

    void sectionIdOnlyWhenPrinting() {
        InvoiceOptions o = options();
        QCOMPARE(createInvoiceLayout(PrintFormat::Dot, sampleBill(1), o)->sectionId(),
                 QStringLiteral("pos-dot-print-section"));
        o.preview = true;
        // A preview gets no section id, while a real print gets one.
        QVERIFY(createInvoiceLayout(PrintFormat::Dot, sampleBill(1), o)->sectionId().isEmpty());
    }

    // A logo prints in the header; a missing or broken one prints the invoice without it.
    void logo() {
        QImage logo(200, 80, QImage::Format_RGB32);
        logo.fill(QColor(220, 0, 0));
        // Looks only at the top sixth of the page, where the header is, for a strongly red pixel.
        const auto hasRed = [](const QImage &page) {
            for (int y = 0; y < page.height() / 6; ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const QColor c = page.pixelColor(x, y);
                    if (c.red() > 200 && c.green() < 40 && c.blue() < 40)
                        return true;
                }
            return false;
        };
        InvoiceOptions o = options();
        o.logo = logo;
        QVERIFY(hasRed(renderPageImage(*createInvoiceLayout(PrintFormat::A4, sampleBill(2), o), 0, 60)));
        PrintData hidden = sampleBill(2);
        hidden.settings.showLogo = false;
        // With showLogo off, the logo must not print even though the options carry one.
        QVERIFY(!hasRed(renderPageImage(*createInvoiceLayout(PrintFormat::A4, hidden, o), 0, 60)));

        // A data URL whose payload does not decode to an image, and a URL that is not a data URL,
        // must both give a null image.
        QVERIFY(LogoLoader::decodeDataUrl(QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl")).isNull());
        QVERIFY(LogoLoader::decodeDataUrl(QStringLiteral("https://x.example/logo.png")).isNull());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        const QString dataUrl =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        // A PNG encoded into a data URL must decode back to the same size.
        QCOMPARE(LogoLoader::decodeDataUrl(dataUrl).size(), logo.size());

        // A broken logo in the data: the job prints, without a logo.
        PrintData broken = sampleBill(2);
        broken.brandInfo.logo = QStringLiteral("data:image/png;base64,AAAA");
        QTemporaryDir dir;
        InvoiceJob job;
        job.data = broken;
        job.format = PrintFormat::Thermal;
        // The save dialog is replaced by a hook that answers with the suggested name inside the
        // temporary directory. resetAll restores the real dialogs for the tests that follow.
        velmo::widgets::DialogSeams::setSaveFile([&dir](QWidget *, const QString &, const QString &suggested,
                                                        const QString &,
                                                        auto answer) { answer(dir.filePath(suggested)); });
        bool written = false;
        QString saved;
        // The info message about the unreadable logo is expected. Declaring it in advance keeps it
        // from counting as an unexpected message.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("not a readable image")));
        InvoicePrinter::savePdfAs(job, nullptr, [&](const QString &path, bool ok) {
            written = ok;
            saved = path;
        });
        velmo::widgets::DialogSeams::resetAll();
        // Checking the result right after the call relies on the callback having run before
        // savePdfAs returns.
        QVERIFY(written);
        QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("Invoice-INV-000417.pdf"));
        QVERIFY(QFileInfo(saved).size() > 1000);
    }

    // Tamil names and the rupee sign reach the PDF in a face that has them.
    void tamilAndRupeeInEveryFormat_data() {
        QTest::addColumn<PrintFormat>("format");
        QTest::newRow("thermal") << PrintFormat::Thermal;
        QTest::newRow("A4") << PrintFormat::A4;
        QTest::newRow("A5") << PrintFormat::A5;
        QTest::newRow("dot") << PrintFormat::Dot;
    }
    void tamilAndRupeeInEveryFormat() {
        QFETCH(PrintFormat, format);
        auto layout = createInvoiceLayout(format, sampleBill(3), options());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.pdf"));
        QVERIFY(writePdf(*layout, path));
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
        QVERIFY(doc);
        QStringList fonts;
        for (const Poppler::FontInfo &font : doc->fonts())
            fonts << font.name();
        // The embedded fonts must include one whose name contains Tamil. This depends on
        // initTestCase having registered the faces.
        QVERIFY2(fonts.join(QLatin1Char(',')).contains(QStringLiteral("Tamil")),
                 qPrintable(fonts.join(QLatin1Char(','))));
        QVERIFY(doc->page(0)->text(QRectF()).contains(QStringLiteral("₹")));
    }

    void writeFailsForAnUnwritablePath() {
        auto layout = createInvoiceLayout(PrintFormat::A4, sampleBill(1), options());
        QString error;
        // Both warnings that writePdf causes on a directory that does not exist are declared in
        // advance. The error text must then name the file.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QPainter::begin")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be opened")));
        QVERIFY(!writePdf(*layout, QStringLiteral("/nonexistent-dir/x/invoice.pdf"), &error));
        QVERIFY(error.contains(QStringLiteral("invoice.pdf")));
    }

    // Every caption the printing module shows has an English and a Tamil text.
    void everyCaptionIsTranslated() {
        const auto [en, ta] = translationTables();
        // call captures the first string argument of t(...) or col(...), escapes included. column
        // captures the key of a {"key", number} table entry.
        static const QRegularExpression call(QStringLiteral("\\b(?:t|col)\\(\"((?:[^\"\\\\]|\\\\.)*)\""));
        static const QRegularExpression column(QStringLiteral("\\{\"([^\"]+)\", [0-9]"));
        QStringList missing;
        QDirIterator it(QStringLiteral(VELMO_SOURCE_DIR "/src/printing"), {QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        int keys = 0;
        while (it.hasNext()) {
            QFile source(it.next());
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(source.readAll());
            for (const QRegularExpression *re : {&call, &column}) {
                for (auto m = re->globalMatch(text); m.hasNext();) {
                    const QString key = m.next().captured(1);
                    ++keys;
                    // A key counts as missing when English lacks it or when its Tamil value is
                    // absent, not a string, or empty.
                    if (!en.contains(key) || ta.value(key).toString().isEmpty())
                        missing << key;
                }
            }
        }
        // At least 101 keys must be found, so the test cannot pass with an empty scan, such as a
        // wrong source directory.
        QVERIFY(keys > 100);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // In Tamil the captions are longer and in another face: every layout still fits its page.
    void tamilInvoicesFit() {
        velmo::core::LanguageService language(nullptr);
        // Only the Tamil table is loaded. The title must come from it, which shows that captions
        // are looked up through the global instance.
        language.setTable(QStringLiteral("ta"), translationTables().second);
        language.setLanguage(QStringLiteral("ta"));
        velmo::core::LanguageService::setInstance(&language);
        const QString dir = qEnvironmentVariable("VELMO_INVOICE_PNG_DIR");
        for (PrintFormat format :
             {PrintFormat::Thermal, PrintFormat::A4, PrintFormat::A5, PrintFormat::Dot}) {
            auto layout =
                createInvoiceLayout(format, fullestBill(pagingRule(format).lastPageSize + 1), options());
            QCOMPARE(layout->title(), QStringLiteral("வரி விலைப்பட்டியல்"));
            for (int page = 0; page < layout->pageCount(); ++page)
                QVERIFY2(layout->contentBottom(page) <= layout->contentLimit(),
                         qPrintable(formatName(format)));
            if (!dir.isEmpty())
                QVERIFY(renderPageImage(*layout, layout->pageCount() - 1, 120)
                            .save(dir + QStringLiteral("/tamil-%1.png").arg(formatName(format).toLower())));
        }
        // The instance is cleared so the tests after this one print in English again.
        velmo::core::LanguageService::setInstance(nullptr);
    }

    // Writes PNGs and PDFs of every format and variant when asked (a person looks at them; they are
    // not committed).
    void renderPngs() {
        const QString dirPath = qEnvironmentVariable("VELMO_INVOICE_PNG_DIR");
        if (dirPath.isEmpty())
            QSKIP("set VELMO_INVOICE_PNG_DIR to write PNGs");
        QDir().mkpath(dirPath);
        const QDir dir(dirPath);
        // The item count is taken from VELMO_INVOICE_ITEMS when it is positive, and otherwise 44.
        // Thermal always prints 6 lines, since its roll has no pages to show.
        const int count = qEnvironmentVariableIntValue("VELMO_INVOICE_ITEMS") > 0
                              ? qEnvironmentVariableIntValue("VELMO_INVOICE_ITEMS")
                              : 44;
        for (PrintFormat format :
             {PrintFormat::Thermal, PrintFormat::A4, PrintFormat::A5, PrintFormat::Dot}) {
            for (const QString &variant : variantIds()) {
                // template_4 is rendered as a non-GST bill, both in its data and in its options.
                const bool gst = variant != QLatin1String("template_4");
                auto layout =
                    createInvoiceLayout(format, sampleBill(format == PrintFormat::Thermal ? 6 : count, gst),
                                        options(variant, gst));
                // Each format and variant gives one PDF, named <format>-<variant>.pdf, plus one
                // PNG per page numbered from 1.
                QVERIFY(writePdf(
                    *layout,
                    dir.filePath(QStringLiteral("%1-%2.pdf").arg(formatName(format).toLower(), variant))));
                for (int page = 0; page < layout->pageCount(); ++page) {
                    const QImage image = renderPageImage(*layout, page, 150);
                    const QString name = QStringLiteral("%1-%2-p%3.png")
                                             .arg(formatName(format).toLower(), variant)
                                             .arg(page + 1);
                    QVERIFY(image.save(dir.filePath(name)));
                }
            }
        }
    }
};

// Creates the application object that font registration and painting need, then runs each private
// slot in the order it is declared.
QTEST_MAIN(TestInvoiceLayouts)
#include "tst_invoicelayouts.moc"
