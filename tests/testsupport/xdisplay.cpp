#include "xdisplay.h"

#include <QEventLoop>
#include <QHash>
#include <QStandardPaths>
#include <QTimer>

namespace velmo::test {

XDisplay::~XDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
}

XDisplay::Start XDisplay::start(QString *why) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || m_xdotool.isEmpty()) {
        QStringList missing;
        if (xvfb.isEmpty())
            missing << QStringLiteral("Xvfb");
        if (m_xdotool.isEmpty())
            missing << QStringLiteral("xdotool");
        *why = QStringLiteral("needs Xvfb and xdotool (scripts/bootstrap.sh installs them); missing: %1")
                   .arg(missing.join(QStringLiteral(", ")));
        return Start::ToolsMissing;
    }
    // -displayfd: the server takes the first free display itself and writes its number to us.
    m_server.setProgram(xvfb);
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(10000)) {
        *why = QStringLiteral("Xvfb did not start: %1").arg(m_server.errorString());
        return Start::Failed;
    }
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(20000))
        number += m_server.readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty()) {
        *why = QStringLiteral("Xvfb named no display: %1")
                   .arg(QString::fromLocal8Bit(m_server.readAllStandardError()));
        return Start::Failed;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
    qputenv("DISPLAY", m_display.toLatin1());
    return Start::Started;
}

bool XDisplay::run(const QStringList &arguments) {
    QProcess xdotool;
    QEventLoop loop;
    QObject::connect(&xdotool, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xdotool, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    xdotool.start(m_xdotool, arguments);
    loop.exec(); // the window under test takes each key as it arrives
    if (xdotool.state() != QProcess::NotRunning) {
        xdotool.kill();
        xdotool.waitForFinished(5000);
        return false;
    }
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

bool XDisplay::type(const QString &text, int delayMs) {
    // One `xdotool key` run for the whole text, keys by their X names, so the pace is the one asked
    // for up to the last key (Enter included); xdotool's `type` would send a newline as Linefeed
    // and cannot be followed by another key in the same run.
    static const QHash<QChar, QString> named{
        {u' ', QStringLiteral("space")},     {u'\n', QStringLiteral("Return")},
        {u'-', QStringLiteral("minus")},     {u'.', QStringLiteral("period")},
        {u'(', QStringLiteral("parenleft")}, {u')', QStringLiteral("parenright")},
        {u'/', QStringLiteral("slash")},     {u'%', QStringLiteral("percent")},
        {u'+', QStringLiteral("plus")},      {u'\'', QStringLiteral("apostrophe")},
        {u',', QStringLiteral("comma")},     {u'&', QStringLiteral("ampersand")},
        {u':', QStringLiteral("colon")},     {u'_', QStringLiteral("underscore")},
    };
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)};
    for (const QChar ch : text) {
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            arguments << QString(ch);
        else if (named.contains(ch))
            arguments << named.value(ch);
        else
            return false; // a character this helper cannot press
    }
    return run(arguments);
}

bool XDisplay::key(const QString &chord) {
    return run({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord});
}

} // namespace velmo::test
