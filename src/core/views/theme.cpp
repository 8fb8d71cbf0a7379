/*
 * Turns the fixed theme colours and a font scale into one style sheet and font for the whole
 * application. styleSheet() fills %NAME% placeholders in a template, using colour names and pixel
 * sizes scaled by the given factor. apply() stores the scale, sets the application font with a
 * Tamil fallback family and installs the sheet. Widgets opt into the styles through a "role"
 * property or an object name that the selectors match, and setRole() changes that property after a
 * widget has already been styled. currentScale() lets views that size their own text follow the
 * last apply().
 */
#include "core/views/theme.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QWidget>

namespace velmo::core::theme {

// Colours go in unscaled; only the %H1%, %H2%, %SMALL%, %FIELD% and %BADGERADIUS% sizes depend on
// scale, while the other pixel values in the template stay fixed.
QString styleSheet(double scale) {
    // Rounds each base size after scaling: at scale 1.25, px(22) is qRound(27.5) = 28, giving
    // "28px", and px(11) is qRound(13.75) = 14.
    auto px = [scale](double base) -> QString {
        return QString::number(qRound(base * scale)) + QStringLiteral("px");
    };
    // Selectors key on dynamic properties (role, invalid, active, open, clickable) or on object
    // names, so a widget takes a style only when its own code sets the matching value. Focused
    // fields swap a 1px border and 6px 8px padding for a 2px border and 5px 7px padding, which
    // keeps border plus padding at 7px and 9px so the contents do not move.
    QString css = QStringLiteral(R"(
QWidget { color: %TEXT%; }
QMainWindow, QDialog { background: %BG%; }
QWidget#authPage { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #e6f4f1, stop:1 #eef2f7); }
QFrame[role="card"] { background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 12px; }
QLabel[role="heading"] { font-size: %H1%; font-weight: 600; color: %TEXT%; }
QLabel[role="subheading"] { font-size: %H2%; font-weight: 600; color: %TEXT%; }
QLabel[role="muted"] { color: %MUTED%; }
QLabel[role="error"] { color: %DANGER%; background: #fef2f2; border: 1px solid #fecaca; border-radius: 6px; padding: 6px 8px; }
QLabel[role="success"] { color: #166534; background: #f0fdf4; border: 1px solid #bbf7d0; border-radius: 6px; padding: 6px 8px; }
QLabel[role="fieldError"] { color: %DANGER%; font-size: %SMALL%; }
QLabel[role="info"] { color: #1e3a8a; background: #eff6ff; border: 1px solid #bfdbfe; border-radius: 8px; padding: 8px 10px; }
QLabel[role="warning"] { color: #92400e; background: #fffbeb; border: 1px solid #fde68a; border-radius: 8px; padding: 8px 10px; }
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QPlainTextEdit, QTextEdit {
  background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 6px; padding: 6px 8px; min-height: %FIELD%;
  selection-background-color: %PRIMARY%;
}
QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus, QPlainTextEdit:focus, QTextEdit:focus {
  border: 2px solid %PRIMARY%; padding: 5px 7px;
}
QLineEdit[invalid="true"] { border: 2px solid %DANGER%; padding: 5px 7px; }
QLineEdit:disabled, QComboBox:disabled { background: #f8fafc; color: %MUTED%; }
QPushButton { background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 6px; padding: 7px 14px; min-height: %FIELD%; }
QPushButton:hover { background: #f8fafc; }
QPushButton:focus { border: 2px solid %PRIMARY%; padding: 6px 13px; }
QPushButton:disabled { color: #94a3b8; background: #f1f5f9; }
QPushButton[role="primary"] { background: %PRIMARY%; color: white; border: 1px solid %PRIMARY%; font-weight: 600; }
QPushButton[role="primary"]:hover { background: %PRIMARYDARK%; }
QPushButton[role="primary"]:focus { border: 2px solid #134e4a; }
QPushButton[role="primary"]:disabled { background: #99c9c4; border-color: #99c9c4; color: #f0fdfa; }
QPushButton[role="danger"] { background: %DANGER%; color: white; border: 1px solid %DANGER%; font-weight: 600; }
QPushButton[role="link"] { background: transparent; border: none; color: %PRIMARY%; padding: 2px 4px; font-weight: 600; min-height: 0px; }
QPushButton[role="link"]:focus { border: 1px dashed %PRIMARY%; }
QPushButton[role="link"]:disabled { color: #94a3b8; }
QLabel[role="eyebrow"] { color: %PRIMARY%; font-size: %SMALL%; font-weight: 700; letter-spacing: 1px; }
QPushButton[role="success"] { background: %SUCCESS%; color: white; border: 1px solid %SUCCESS%; font-weight: 600; }
QPushButton[role="warning"] { background: %WARNING%; color: white; border: 1px solid %WARNING%; font-weight: 600; }
QPushButton[role="info"] { background: %INFO%; color: white; border: 1px solid %INFO%; font-weight: 600; }
QPushButton[role="chip"] { border-radius: 14px; padding: 4px 12px; min-height: 0px; color: #334155; }
QPushButton[role="chip"]:checked { background: %PRIMARYSOFT%; border-color: %PRIMARY%; color: %PRIMARYDARK%; }
QComboBox[invalid="true"], QPlainTextEdit[invalid="true"], QDateEdit[invalid="true"] { border: 2px solid %DANGER%; padding: 5px 7px; }
QFrame#filterBar QLineEdit, QFrame#filterBar QComboBox { min-height: 16px; padding: 4px 8px; }
QTableView::item { padding: 0px 8px; }
QLabel[role="statValue"] { font-size: %H1%; font-weight: 700; color: %TEXT%; }
QLabel[role="statLabel"] { color: %MUTED%; font-weight: 600; }
QToolTip { background: %TEXT%; color: white; border: none; padding: 4px 6px; }
QTableView { background: %SURFACE%; border: 1px solid %BORDER%; gridline-color: #eef2f6; selection-background-color: %PRIMARYSOFT%; selection-color: %TEXT%; }
QHeaderView::section { background: #f8fafc; border: none; border-bottom: 1px solid %BORDER%; padding: 6px; font-weight: 600; color: #334155; }
QTabBar::tab { padding: 8px 16px; border: none; border-bottom: 2px solid transparent; color: %MUTED%; font-weight: 600; }
QTabBar::tab:selected { color: %PRIMARY%; border-bottom: 2px solid %PRIMARY%; }
QTabBar::tab:focus { background: %PRIMARYSOFT%; }
QTabWidget::pane { border: none; border-top: 1px solid %BORDER%; }
QScrollArea#shellContent, QWidget#shellContentViewport { background: %BG%; border: none; }

/* The shell: sidebar */
QWidget#shellSidebar { background: %SIDEBAR%; }
QWidget#shellSidebar QLabel { color: %SIDEBARTEXT%; }
QWidget#shellSidebar QScrollArea, QWidget#sidebarMenu { background: transparent; border: none; }
QWidget#shellSidebar QScrollBar:vertical { background: transparent; width: 8px; margin: 0px; }
QWidget#shellSidebar QScrollBar::handle:vertical { background: rgba(255,255,255,0.28); border-radius: 4px; min-height: 28px; }
QWidget#shellSidebar QScrollBar::add-line:vertical, QWidget#shellSidebar QScrollBar::sub-line:vertical { height: 0px; }
QWidget#shellSidebar QScrollBar::add-page:vertical, QWidget#shellSidebar QScrollBar::sub-page:vertical { background: transparent; }
QFrame#sidebarCompanyCard { background: rgba(255,255,255,0.08); border: 1px solid rgba(255,255,255,0.12); border-radius: 10px; }
QLabel#sidebarCompanyName { font-weight: 600; color: white; }
QLabel#sidebarCompanyType { color: %SIDEBARMUTED%; font-size: %SMALL%; }
QLabel#sidebarLogoText { color: white; font-size: %H2%; font-weight: 700; }
QPushButton[role="navSection"], QPushButton[role="navEntry"], QPushButton[role="navChild"], QToolButton[role="navIcon"] {
  background: transparent; border: none; border-radius: 8px; color: %SIDEBARTEXT%; text-align: left; min-height: 0px;
}
QPushButton[role="navSection"] { padding: 9px 10px; font-weight: 600; }
QPushButton[role="navEntry"] { padding: 7px 10px 7px 18px; }
QPushButton[role="navChild"] { padding: 6px 10px 6px 34px; color: %SIDEBARMUTED%; }
QToolButton[role="navIcon"] { padding: 8px; }
QPushButton[role="navSection"]:hover, QPushButton[role="navEntry"]:hover, QPushButton[role="navChild"]:hover, QToolButton[role="navIcon"]:hover { background: rgba(255,255,255,0.08); }
QPushButton[role="navSection"][open="true"] { background: rgba(255,255,255,0.06); color: white; }
QPushButton[role="navEntry"][active="true"], QPushButton[role="navChild"][active="true"], QToolButton[role="navIcon"][active="true"] {
  background: rgba(255,255,255,0.16); color: white; border-left: 3px solid %ACCENT%;
}
QPushButton[role="navSection"]:focus, QPushButton[role="navEntry"]:focus, QPushButton[role="navChild"]:focus, QToolButton[role="navIcon"]:focus,
QPushButton[role="sidebarSwitch"]:focus { border: 2px solid %ACCENT%; }
QPushButton[role="sidebarSwitch"] { background: rgba(255,255,255,0.12); color: white; border: 1px solid rgba(255,255,255,0.2); border-radius: 6px; padding: 4px 10px; min-height: 0px; }

/* The shell: header, footer, drop-downs */
QFrame#shellHeader { background: %SURFACE%; border: none; border-bottom: 1px solid %BORDER%; }
QToolButton[role="headerButton"] { background: transparent; border: 1px solid transparent; border-radius: 8px; padding: 5px 8px; color: %TEXT%; }
QToolButton[role="headerButton"]:hover { background: #f1f5f9; border-color: %BORDER%; }
QToolButton[role="headerButton"]:focus { border: 2px solid %PRIMARY%; }
QToolButton[role="headerButton"]::menu-indicator { image: none; width: 0px; }
QLabel[role="headerCaption"] { color: %MUTED%; font-size: %SMALL%; }
QLabel[role="badge"] { background: %DANGER%; color: white; border-radius: %BADGERADIUS%; padding: 0px 4px; font-size: %SMALL%; font-weight: 700; }
QFrame#syncBar { background: #ecfeff; border: 1px solid #a5f3fc; border-radius: 8px; }
QFrame#syncBar QProgressBar { background: white; border: 1px solid %BORDER%; border-radius: 4px; max-height: 8px; }
QFrame#syncBar QProgressBar::chunk { background: %PRIMARY%; border-radius: 3px; }
QLabel#shellFooter { color: %MUTED%; font-size: %SMALL%; padding: 4px 12px; background: %SURFACE%; border-top: 1px solid %BORDER%; }
QFrame#scrollHint { background: %TEXT%; border-radius: 8px; }
QFrame#scrollHint QLabel { color: white; }
QFrame#scrollHint QToolButton { color: white; background: transparent; border: none; }
QFrame[role="popup"] { background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 10px; }
QLabel[role="popupTitle"] { font-weight: 700; font-size: %H2%; padding: 4px 2px; }
QFrame[role="noticeItem"] { background: transparent; border: 1px solid transparent; border-radius: 8px; }
QFrame[role="noticeItem"][clickable="true"]:hover { background: #f1f5f9; }
QFrame[role="noticeItem"][clickable="true"]:focus { background: #f1f5f9; border: 2px solid %PRIMARY%; }
QMenu { background: %SURFACE%; border: 1px solid %BORDER%; padding: 6px; }
QMenu::item { padding: 7px 28px 7px 12px; border-radius: 6px; }
QMenu::item:selected { background: %PRIMARYSOFT%; color: %TEXT%; }
QMenu::section { color: %MUTED%; font-weight: 600; padding: 6px 12px; }
QMenu::separator { height: 1px; background: %BORDER%; margin: 4px 6px; }
QFrame[role="faqItem"] { background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 10px; }
QFrame[role="faqQuestion"] { background: transparent; border: 2px solid transparent; border-radius: 10px; }
QFrame[role="faqQuestion"]:focus { border: 2px solid %PRIMARY%; }
QFrame[role="kbCard"] { background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 10px; }
QFrame[role="kbCard"]:hover, QFrame[role="kbCard"]:focus { border: 2px solid %PRIMARY%; }
)");
    // QColor::name() gives the "#rrggbb" form, which the sheet accepts as a colour, and each
    // replace() changes every occurrence of its placeholder.
    css.replace(QStringLiteral("%TEXT%"), Text.name());
    css.replace(QStringLiteral("%BG%"), Background.name());
    css.replace(QStringLiteral("%SURFACE%"), Surface.name());
    css.replace(QStringLiteral("%BORDER%"), Border.name());
    css.replace(QStringLiteral("%MUTED%"), TextMuted.name());
    css.replace(QStringLiteral("%DANGER%"), Danger.name());
    css.replace(QStringLiteral("%SUCCESS%"), Success.name());
    css.replace(QStringLiteral("%WARNING%"), Warning.name());
    css.replace(QStringLiteral("%INFO%"), Info.name());
    css.replace(QStringLiteral("%PRIMARYDARK%"), PrimaryDark.name());
    css.replace(QStringLiteral("%PRIMARYSOFT%"), PrimarySoft.name());
    // Every placeholder ends in %, so %PRIMARY% cannot match inside %PRIMARYDARK% or
    // %PRIMARYSOFT%, and the order of these replacements does not change the result.
    css.replace(QStringLiteral("%PRIMARY%"), Primary.name());
    css.replace(QStringLiteral("%SIDEBARTEXT%"), SidebarText.name());
    css.replace(QStringLiteral("%SIDEBARMUTED%"), SidebarMuted.name());
    css.replace(QStringLiteral("%SIDEBAR%"), SidebarBackground.name());
    css.replace(QStringLiteral("%ACCENT%"), Accent.name());
    // The badge radius scales with the small text it frames: 8px at 1.0 and qRound(10.0) = 10px at
    // 1.25.
    css.replace(QStringLiteral("%BADGERADIUS%"), px(8));
    css.replace(QStringLiteral("%H1%"), px(22));
    css.replace(QStringLiteral("%H2%"), px(16));
    css.replace(QStringLiteral("%SMALL%"), px(11));
    // %FIELD% is the minimum height of inputs and buttons, so controls grow with the chosen font
    // size; link and chip buttons override it with 0px.
    css.replace(QStringLiteral("%FIELD%"), px(20));
    return css;
}

namespace {
// Starts at 1.0, so currentScale() gives unscaled sizes before any apply().
double g_scale = 1.0;
}

// Returns the scale stored by the last apply(); StatusPage multiplies its card width by it.
double currentScale() {
    return g_scale;
}

// Can be called again with a new scale; the font, the stored scale and the sheet are all replaced
// together.
void apply(QApplication &app, double scale) {
    // Stored before the font changes, so widgets reacting to the resulting font change, such as
    // StatusPage::changeEvent, already read the new scale.
    g_scale = scale;
    QFont font = app.font();
    // BasePointSize is 10.0, so a scale of 1.25 gives a 12.5-point font and 0.9 gives 9 points.
    font.setPointSizeF(BasePointSize * scale);
    // Tamil letters come from the embedded Tamil family whatever the interface font is, so no
    // boxes appear and the vowel signs keep their own height.
    const QString tamil = QString::fromLatin1(TamilFontFamily);
    // When families() is empty, the single family() becomes the start of the list, so the
    // interface font stays first.
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    // The Tamil family is appended last, as a fallback after the interface families, at most once
    // and only when the font database has it; otherwise the list is kept as it was.
    if (!families.contains(tamil) && QFontDatabase::hasFamily(tamil))
        families << tamil;
    font.setFamilies(families);
    app.setFont(font);
    // The sheet is rebuilt with the same scale, so its pixel sizes grow together with the point
    // size set above.
    app.setStyleSheet(styleSheet(scale));
}

// Qt evaluates property selectors when a widget is polished, so changing role on a widget that is
// already styled has no visible effect until the unpolish/polish pair below applies the sheet
// again.
void setRole(QWidget *widget, const char *role) {
    widget->setProperty("role", QString::fromLatin1(role));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace velmo::core::theme
