#pragma once

#include "core/widgets/definitions.h"
#include "core/widgets/listquerycontroller.h"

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
// The rows come from `source` a page at a time, filtered like the product list. `chosen` carries
// the picked product.
struct ProductSelectorDialog {
    static constexpr int DefaultPageSize = 5;

    static widgets::GenericSelectorDialog *open(QWidget *parent, widgets::ListSource source,
                                                int pageSize = DefaultPageSize,
                                                const QVector<widgets::OptionItem> &categories = {});
};

} // namespace velmo::catalogue
