#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace velmo::widgets {

// The platform dialogs the components open (file pickers, the print dialog) go through here, so a
// test can answer them in advance and never block. All of them answer through a callback; none
// runs a nested event loop.
class DialogSeams {
public:
    using PathAnswer = std::function<void(const QString &path)>; // empty path: cancelled
    using OpenFileFn =
        std::function<void(QWidget *parent, const QString &caption, const QString &filter, PathAnswer)>;
    using SaveFileFn = std::function<void(QWidget *parent, const QString &caption,
                                          const QString &suggestedName, const QString &filter, PathAnswer)>;
    // `paint` draws onto the printer the user accepted; `done(false)` when cancelled.
    using PrintFn = std::function<void(QWidget *parent, std::function<void(QPrinter *)> paint,
                                       std::function<void(bool)> done)>;

    static void chooseOpenFile(QWidget *parent, const QString &caption, const QString &filter,
                               PathAnswer answer);
    static void chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedName,
                               const QString &filter, PathAnswer answer);
    static void print(QWidget *parent, std::function<void(QPrinter *)> paint, std::function<void(bool)> done);

    // Test hooks: replace a dialog; an empty function restores the platform one.
    static void setOpenFile(OpenFileFn fn);
    static void setSaveFile(SaveFileFn fn);
    static void setPrint(PrintFn fn);
    static void resetAll();
};

} // namespace velmo::widgets
