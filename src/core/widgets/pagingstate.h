#pragma once

#include "core/api/apiresult.h"

namespace velmo::widgets {

// Where a paged list is: a 0-based page index out of ceil(total / pageSize) pages. Changing the
// page size returns to the first page.
struct PagingState {
    int pageIndex = 0;
    int pageSize = 10;
    int total = 0;

    int pageCount() const { return pageSize > 0 ? qMax(1, (total + pageSize - 1) / pageSize) : 1; }
    int firstRow() const { return total == 0 ? 0 : pageIndex * pageSize + 1; }
    int lastRow() const { return qMin(total, (pageIndex + 1) * pageSize); }
    bool hasPrevious() const { return pageIndex > 0; }
    bool hasNext() const { return pageIndex + 1 < pageCount(); }

    void setPageSize(int size) {
        pageSize = qMax(1, size);
        pageIndex = 0;
    }
    void setTotal(int rows) {
        total = qMax(0, rows);
        pageIndex = qBound(0, pageIndex, pageCount() - 1);
    }
    // The page record of a server answer: current_page is 1-based.
    void readPage(const core::ApiResult &result) {
        total = result.total();
        if (result.perPage() > 0)
            pageSize = result.perPage();
        pageIndex = qMax(0, result.currentPage() - 1);
    }
};

} // namespace velmo::widgets
