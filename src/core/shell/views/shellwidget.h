#pragma once

#include "core/shell/keymap.h"
#include "core/views/keyrouting.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace velmo::core {

class ShellHeader;
class ShellModule;
class Sidebar;

// The dashboard shell: sidebar, header (or its restore button), the current view, the build-time
// footer and the scrolling hint. Views come and go inside it; the shell stays until sign-out or a
// restart of the interface.
class ShellWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShellWidget(ShellModule *module, QWidget *parent = nullptr);

    void setView(QWidget *view, const QString &path);
    QWidget *view() const { return m_view; }
    Sidebar *sidebar() const { return m_sidebar; }
    ShellHeader *header() const { return m_header; }
    QScrollArea *contentArea() const { return m_content; }

    // Carries out a key of the shell's keyboard map.
    void perform(const ShellKeyAction &action);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    KeyClaim onKey(const KeyOffer &offer);
    void applyLayoutState();
    void placeOverlays();
    void retranslate();
    void stepTab(int direction);
    void scrollBy(int pixels);

    ShellModule *m_module;
    Sidebar *m_sidebar;
    ShellHeader *m_header;
    QToolButton *m_restoreHeader;
    QScrollArea *m_content;
    QWidget *m_contentHost;
    QVBoxLayout *m_contentLayout;
    QLabel *m_footer;
    QWidget *m_scrollHint;
    QLabel *m_scrollHintText;
    QPointer<QWidget> m_view;
};

} // namespace velmo::core
