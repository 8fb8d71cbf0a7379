#pragma once

#include "core/views/theme.h"

#include <QScrollArea>

class QVBoxLayout;

namespace velmo::widgets {

// The room round a scrolling page's column and between its parts.
struct ScrollMargins {
    int margin = core::theme::SpaceXl;  // round the column; -1: the style's
    int spacing = core::theme::SpaceLg; // between the column's parts
};

// A page body that scrolls as one when it is taller than the window. Either a column that grows
// with the window (body()), or a sheet of a fixed size (a print preview) centred at the top.
class ScrollPage : public QScrollArea {
    Q_OBJECT
public:
    using Margins = ScrollMargins;

    explicit ScrollPage(QWidget *parent = nullptr);
    ScrollPage(const Margins &margins, QWidget *parent);

    // Makes a new ScrollPage the whole of `view` (no margin round it) and returns it.
    static ScrollPage *fill(QWidget *view, const Margins &margins = {});

    // The column: a page adds its parts here (none after setSheet).
    QVBoxLayout *body() const { return m_body; }
    QWidget *page() const { return m_page; }

    // Shows `sheet` at its own size, centred at the top, instead of the column; the area owns it.
    void setSheet(QWidget *sheet);

private:
    QWidget *m_page;
    QVBoxLayout *m_body;
};

} // namespace velmo::widgets
