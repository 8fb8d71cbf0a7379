#pragma once

#include "core/widgets/listquerycontroller.h"

#include <QJsonObject>

#include <functional>

class QWidget;

namespace velmo::widgets {
class GenericSelectorDialog;
}

namespace velmo::catalogue {

// "Select Category": the generic picker at 85% of the window width over the categories of `source`.
// Answers the chosen category, or {action: "ADD_NEW", searchTerm} when the user asks for a new one.
class CategorySelectorDialog {
public:
    static widgets::GenericSelectorDialog *open(QWidget *parent, widgets::ListSource source,
                                                const widgets::ListQueryOptions &options,
                                                std::function<void(const QJsonObject &choice)> chosen,
                                                bool offerAddNew = false);
};

} // namespace velmo::catalogue
