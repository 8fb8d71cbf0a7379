#include "core/views/theme.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QWidget>

namespace velmo::core::theme {

QString styleSheet(double scale)
{
    auto px = [scale](double base) { return QString::number(qRound(base * scale)) + QStringLiteral("px"); };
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
QToolTip { background: %TEXT%; color: white; border: none; padding: 4px 6px; }
QTableView { background: %SURFACE%; border: 1px solid %BORDER%; gridline-color: #eef2f6; selection-background-color: %PRIMARYSOFT%; selection-color: %TEXT%; }
QHeaderView::section { background: #f8fafc; border: none; border-bottom: 1px solid %BORDER%; padding: 6px; font-weight: 600; color: #334155; }
)");
    css.replace(QStringLiteral("%TEXT%"), Text.name());
    css.replace(QStringLiteral("%BG%"), Background.name());
    css.replace(QStringLiteral("%SURFACE%"), Surface.name());
    css.replace(QStringLiteral("%BORDER%"), Border.name());
    css.replace(QStringLiteral("%MUTED%"), TextMuted.name());
    css.replace(QStringLiteral("%DANGER%"), Danger.name());
    css.replace(QStringLiteral("%PRIMARYDARK%"), PrimaryDark.name());
    css.replace(QStringLiteral("%PRIMARYSOFT%"), PrimarySoft.name());
    css.replace(QStringLiteral("%PRIMARY%"), Primary.name());
    css.replace(QStringLiteral("%H1%"), px(22));
    css.replace(QStringLiteral("%H2%"), px(16));
    css.replace(QStringLiteral("%SMALL%"), px(11));
    css.replace(QStringLiteral("%FIELD%"), px(20));
    return css;
}

void apply(QApplication &app, double scale)
{
    QFont font = app.font();
    font.setPointSizeF(BasePointSize * scale);
    app.setFont(font);
    app.setStyleSheet(styleSheet(scale));
}

void setRole(QWidget *widget, const char *role)
{
    widget->setProperty("role", QString::fromLatin1(role));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace velmo::core::theme
