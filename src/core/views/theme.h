#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QWidget;

namespace velmo::core::theme {

// One visual theme for the whole product. Colours, sizes and the style sheet live here only.
inline const QColor Primary{0x0f, 0x76, 0x6e}; // deep teal
inline const QColor PrimaryDark{0x11, 0x5e, 0x59};
inline const QColor PrimarySoft{0xcc, 0xfb, 0xf1};
inline const QColor Surface{0xff, 0xff, 0xff};
inline const QColor Background{0xf1, 0xf5, 0xf9};
inline const QColor Border{0xd8, 0xde, 0xe6};
inline const QColor Text{0x0f, 0x17, 0x2a};
inline const QColor TextMuted{0x64, 0x74, 0x8b};
inline const QColor Success{0x16, 0xa3, 0x4a};
inline const QColor Warning{0xd9, 0x77, 0x06};
inline const QColor Danger{0xdc, 0x26, 0x26};
inline const QColor Info{0x25, 0x63, 0xeb};

// The shell: a deep teal sidebar beside a white header.
inline const QColor SidebarBackground{0x0b, 0x3b, 0x38};
inline const QColor SidebarText{0xd5, 0xf2, 0xee};
inline const QColor SidebarMuted{0x8f, 0xc2, 0xbb};
inline const QColor Accent{0xf5, 0x9e, 0x0b}; // amber: the active entry, focus on dark ground

constexpr int SpaceXs = 4;
constexpr int SpaceSm = 8;
constexpr int SpaceMd = 12;
constexpr int SpaceLg = 16;
constexpr int SpaceXl = 24;

// Base point size before the user's font-size preference is applied.
constexpr double BasePointSize = 10.0;

// Family that draws Tamil text when the interface font has no Tamil letters (embedded).
inline constexpr char TamilFontFamily[] = "Noto Sans Tamil";

// The scale of the last apply() (the user's font size / 100); views that draw their own text
// sizes multiply by it.
double currentScale();

QString styleSheet(double scale = 1.0);
void apply(QApplication &app, double scale = 1.0);

// Marks a widget with a style role ("primary", "danger", "link", "heading", "muted", "card", "error").
void setRole(QWidget *widget, const char *role);

} // namespace velmo::core::theme
