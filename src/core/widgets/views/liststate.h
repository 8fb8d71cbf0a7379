#pragma once

#include <QString>

namespace velmo::widgets {

class BaseTable;

// What a list shows in place of rows. "No data available" is only ever said of an answer that
// came and was read; a load under way or a failed one says so, so a broken answer is never taken
// for an empty shop. Rows already on screen stay either way.
void showListLoading(BaseTable *table);
void showListFailure(BaseTable *table, const QString &text);

} // namespace velmo::widgets
