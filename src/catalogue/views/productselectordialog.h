#pragma once

#include "core/widgets/definitions.h"

#include <QJsonObject>
#include <QVector>

#include <functional>

class QWidget;

namespace velmo::widgets {
class GenericSelectorDialog;
}

namespace velmo::catalogue {

// The paged product picker: the generic selector titled "Select Product" at 85 % of the window's
// width, with the product columns, the name/generic/manufacturer boxes and a category drop-down.
// The host keeps the rows: page and filter changes come back through the callbacks and the host
// pushes new rows with GenericSelectorDialog::updateData(). `chosen` carries the picked product.
struct ProductSelectorDialog {
    static constexpr int DefaultPageSize = 5;

    static widgets::GenericSelectorDialog *
    open(QWidget *parent, const QVector<QJsonObject> &rows,
         std::function<void(int pageIndex, int pageSize)> onPageChange,
         std::function<void(const QString &key, const QString &value)> onSearchChange, int pageSize,
         int total, const QVector<widgets::OptionItem> &categories = {});
};

} // namespace velmo::catalogue
