/*
 * Shows a modal dialog with a heading and label/value pairs in a two-column grid, closed by a
 * Close button that accepts it. Each value label wraps, can be selected with the mouse and is
 * named detail_<row> by its position, so the first pair's value is detail_0.
 */
#include "core/widgets/views/detailsdialog.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::widgets {

DetailsDialog::DetailsDialog(const QString &title, const ViewFields &fields, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("detailsDialog"));
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    auto *heading = new QLabel(title, this);
    heading->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(core::theme::SpaceXl);
    grid->setVerticalSpacing(core::theme::SpaceSm);
    int row = 0;
    for (const auto &[label, value] : fields) {
        auto *name = new QLabel(label, this);
        name->setProperty("role", QStringLiteral("muted"));
        // An empty value shows the text core::t gives for "N/A" instead of a blank cell.
        auto *text = new QLabel(value.isEmpty() ? core::t("N/A") : value, this);
        text->setObjectName(QStringLiteral("detail_%1").arg(row));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-weight: 600;"));
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1);
        ++row;
    }
    // Only the value column stretches, so the names keep their width and long values wrap.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(core::t("Close"), this);
    close->setObjectName(QStringLiteral("detailsClose"));
    // As the default button, Close also takes Enter, which accepts the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

} // namespace velmo::widgets
