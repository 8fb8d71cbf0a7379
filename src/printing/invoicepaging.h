#pragma once

#include "printing/printdata.h"
#include "printing/printformat.h"

#include <QList>

namespace velmo::printing {

// How many items a page holds: `pageSize` on a full page, `lastPageSize` on the last one, which
// also carries the totals, the words and the footer.
struct PagingRule {
    int pageSize = 0;
    int lastPageSize = 0;
};

// A4 25/18, A5 20/14, dot 20/12; the thermal roll is one page of any length (0/0).
PagingRule pagingRule(PrintFormat format);

// The items of one page: indexes [first, first + count) into PrintData::items.
struct PageSlice {
    int first = 0;
    int count = 0;

    // Running serial number of the page's i-th item (1-based across the whole invoice).
    int serialNumber(int i) const { return first + i + 1; }

    friend bool operator==(const PageSlice &, const PageSlice &) = default;
};

// Cuts `itemCount` items into pages in order. While more than the last-page size remain, a page
// takes a full page — except that when no more than a full page remains it takes all but one, so
// the last page (with the totals) never stands alone without an item. No items give one empty
// page; a rule of 0 (thermal) gives one page with everything.
QList<PageSlice> paginate(int itemCount, PagingRule rule);

// The sum of the page's item amounts ("Page Subtotal:" on A4).
double pageSubtotal(const QList<PrintItem> &items, const PageSlice &page);

} // namespace velmo::printing
