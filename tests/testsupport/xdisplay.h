#pragma once

#include <QProcess>
#include <QString>

namespace velmo::test {

// A private X server (Xvfb) on a display nobody else uses, and xdotool to press keys on it: the
// keys a window gets travel the real way, through the X server, at the pace they were sent.
class XDisplay {
public:
    XDisplay() = default;
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;
    ~XDisplay();

    enum class Start { Started, ToolsMissing, Failed };
    // Starts Xvfb on a free display (the server picks it). `why` tells what is missing or failed.
    Start start(QString *why);
    // ":N" once started.
    QString display() const { return m_display; }

    // Types `text` as key presses `delayMs` apart ("\n" is Enter), while the caller's event loop
    // keeps running so the window sees each key when it comes. False when xdotool failed.
    bool type(const QString &text, int delayMs);
    // Presses one key or chord by its X name, e.g. "Return", "shift+F12", "alt+b".
    bool key(const QString &chord);

private:
    bool run(const QStringList &arguments);

    QProcess m_server;
    QString m_display;
    QString m_xdotool;
};

} // namespace velmo::test
