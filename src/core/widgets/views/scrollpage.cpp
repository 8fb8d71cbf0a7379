/*
 * Builds a frameless scroll area that holds either a resizable inner page laid out as a vertical
 * column, or a single sheet at its own size. The constructors set up the column. setSheet()
 * replaces the column with the sheet and nulls the column pointers, so body() and page() return
 * null afterwards.
 */
#include "core/widgets/views/scrollpage.h"

#include <QVBoxLayout>

namespace velmo::widgets {

ScrollPage::ScrollPage(QWidget *parent)
    : ScrollPage(Margins{}, parent) {}

ScrollPage::ScrollPage(const Margins &margins, QWidget *parent)
    : QScrollArea(parent)
    , m_page(new QWidget(this))
    , m_body(new QVBoxLayout(m_page)) {
    setObjectName(QStringLiteral("scrollPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A negative margin, such as -1, keeps the layout's style default instead of a fixed margin.
    if (margins.margin >= 0)
        m_body->setContentsMargins(margins.margin, margins.margin, margins.margin, margins.margin);
    m_body->setSpacing(margins.spacing);
    setWidget(m_page);
}

ScrollPage *ScrollPage::fill(QWidget *view, const Margins &margins) {
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollPage(margins, view);
    outer->addWidget(scroll);
    return scroll;
}

void ScrollPage::setSheet(QWidget *sheet) {
    // The sheet is not resized to the viewport, so it keeps its own size; the alignment centres it
    // horizontally at the top.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The column, or an earlier sheet, goes: the area shows one thing.
    if (QWidget *old = takeWidget(); old && old != sheet)
        old->deleteLater();
    // The column is scheduled for deletion, so the pointers are cleared; callers must not use
    // body() or page() after a sheet is set.
    m_page = nullptr;
    m_body = nullptr;
    setWidget(sheet);
}

} // namespace velmo::widgets
