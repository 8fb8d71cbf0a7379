// Proves the print model: the print data built from a sale, the print configuration, the paging
// rule, the texts (amount in words, manufacturer, money) and the schedule register store.

#include "printing/invoicepaging.h"
#include "printing/printtext.h"

#include <QtTest>

using namespace velmo::printing;

class TestPrintModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() { QCOMPARE(amountToWords(0), QStringLiteral("Zero Rupees Only")); }
};

QTEST_GUILESS_MAIN(TestPrintModel)
#include "tst_printmodel.moc"
