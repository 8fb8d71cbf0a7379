#pragma once

#include "core/widgets/definitions.h"

#include <QDialog>

namespace velmo::widgets {

// The read-only details of a record: label/value pairs and a Close button.
class DetailsDialog : public QDialog {
    Q_OBJECT
public:
    DetailsDialog(const QString &title, const ViewFields &fields, QWidget *parent = nullptr);
};

} // namespace velmo::widgets
