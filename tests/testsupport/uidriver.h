#pragma once

// Driving shown windows as a person does: keys go to whatever holds the focus, Tab moves it, the
// language switches for every open screen at once, and pictures are taken for a person to look at.
// Header-only, so tests that never open a window do not link the widgets.

#include "core/i18n/languageservice.h"
#include "wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <functional>

namespace velmo::test {

inline QWidget *focus() {
    return QApplication::focusWidget();
}

// True when `widget` or one of its children holds the focus.
inline bool focusIn(const QWidget *widget) {
    const QWidget *now = focus();
    return widget && now && (now == widget || widget->isAncestorOf(now));
}

// A key as a person presses it: into whatever holds the focus.
inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget *target = focus();
    QVERIFY2(target, "nothing holds the focus");
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Text as a person types it: into whatever holds the focus.
inline void typeText(const QString &text) {
    QWidget *target = focus();
    QVERIFY2(target, "nothing holds the focus");
    QTest::keyClicks(target, text);
}

// Presses Tab (or Shift+Tab) until the widget named `name` holds the focus; false when it never
// does within a few rounds of the window.
inline bool tabTo(const QString &name, bool backwards = false) {
    for (int i = 0; i < 40; ++i) {
        QWidget *now = focus();
        if (!now)
            return false;
        if (now->objectName() == name)
            return true;
        QTest::keyClick(now, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return false;
}

// The shown top-level widget of type T, if one is open (a dialog, the main window).
template <typename T>
T *shownWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(widget); typed && widget->isVisible())
            return typed;
    }
    return nullptr;
}

// Switches the whole client's language, as the header's language menu does.
inline void setLanguage(const QString &code) {
    core::LanguageService *language = core::LanguageService::instance();
    QVERIFY2(language, "no language service");
    language->setLanguage(code);
    QCoreApplication::processEvents();
}

// With VELMO_SCREENSHOT_DIR set, a picture of the widget for a person to look at.
inline void screenshot(QWidget *widget, const QString &name) {
    const QString dir = qEnvironmentVariable("VELMO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name));
}

// With VELMO_SCREENSHOT_DIR set, pictures in Tamil and then English (`name` holds %1 for the
// language); the language is English again afterwards.
inline void screenshots(const std::function<QWidget *()> &widget, const QString &name) {
    if (qEnvironmentVariable("VELMO_SCREENSHOT_DIR").isEmpty())
        return;
    for (const QString &code : {QStringLiteral("ta"), QStringLiteral("en")}) {
        setLanguage(code);
        screenshot(widget(), name.arg(code));
    }
}

} // namespace velmo::test
