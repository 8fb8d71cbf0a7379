/*
 * Cuts an invoice's items into printed pages by format and totals each page. paginate works only
 * from an item count and a PagingRule, and pageSubtotal then sums the amounts inside one resulting
 * slice.
 */
#include "printing/invoicepaging.h"

#include "core/money.h"

namespace velmo::printing {

PagingRule pagingRule(PrintFormat format) {
    switch (format) {
    case PrintFormat::A4:
        return {25, 18};
    case PrintFormat::A5:
        return {20, 14};
    case PrintFormat::Dot:
        return {20, 12};
    case PrintFormat::Thermal:
        return {0, 0};
    }
    return {0, 0};
}

QList<PageSlice> paginate(int itemCount, PagingRule rule) {
    QList<PageSlice> pages;
    if (itemCount <= 0) {
        pages.append({0, 0});
        return pages;
    }
    if (rule.pageSize <= 0 || rule.lastPageSize <= 0) {
        pages.append({0, itemCount});
        return pages;
    }
    int first = 0;
    while (first < itemCount) {
        const int remaining = itemCount - first;
        int take = 0;
        // With A4's 25/18 and 30 items, the first page takes 25 and 5 are left for the last. With
        // 22 items, 22 is at most 25 but more than 18, so the first page takes 21 and the last
        // takes 1.
        if (remaining <= rule.lastPageSize)
            take = remaining;
        else if (remaining <= rule.pageSize)
            take = remaining - 1;
        else
            take = rule.pageSize;
        pages.append({first, take});
        first += take;
    }
    return pages;
}

double pageSubtotal(const QList<PrintItem> &items, const PageSlice &page) {
    double sum = 0;
    // A slice reaching past the list stops at its end, and the sum is rounded by core::r2.
    for (int i = page.first; i < page.first + page.count && i < items.size(); ++i)
        sum += items.at(i).amount;
    return core::r2(sum);
}

} // namespace velmo::printing
