/*
 * Draws a busy overlay over a whole window that follows a BusyState. sync shows the overlay and
 * starts the rotation timer while the state is loading, and hides it otherwise. ensureFor keeps
 * one spinner per window, found by its object name. The event filter keeps the overlay sized to
 * the window. paintEvent draws a dimmed veil, a centred card, an arc coloured by the state's
 * colour name, and the elided message.
 */
#include "core/widgets/views/loadingspinner.h"

#include "core/views/theme.h"
#include "core/widgets/withloadingandalert.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmo::widgets {

namespace {
// Named colours map to theme colours. Any other name is parsed as a Qt colour string, and an empty
// or unparseable one falls back to Primary.
QColor colourNamed(const QString &name) {
    if (name == QLatin1String("green"))
        return core::theme::Success;
    if (name == QLatin1String("red"))
        return core::theme::Danger;
    if (name == QLatin1String("orange") || name == QLatin1String("amber"))
        return core::theme::Warning;
    if (name == QLatin1String("blue"))
        return core::theme::Primary;
    const QColor parsed = QColor::fromString(name);
    return parsed.isValid() ? parsed : core::theme::Primary;
}
} // namespace

LoadingSpinner *LoadingSpinner::ensureFor(QWidget *anyWidget, BusyState *state) {
    if (!anyWidget)
        return nullptr;
    QWidget *window = anyWidget->window();
    // The lookup is by object name among direct children only, which is why the constructor sets
    // that name and parents the spinner to the window.
    if (auto *existing = window->findChild<LoadingSpinner *>(QStringLiteral("velmoLoadingSpinner"),
                                                             Qt::FindDirectChildrenOnly))
        return existing;
    return new LoadingSpinner(state ? state : BusyState::instance(), window);
}

LoadingSpinner::LoadingSpinner(BusyState *state, QWidget *window)
    : QWidget(window)
    , m_state(state) {
    setObjectName(QStringLiteral("velmoLoadingSpinner"));
    // Left false, so while shown the veil takes mouse clicks instead of the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Watches the window for resizes; see eventFilter.
    window->installEventFilter(this);
    m_turn.setInterval(40);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // 24 degrees every 40 ms, so a full turn takes 15 ticks, or 600 ms.
        m_angle = (m_angle + 24) % 360;
        update();
    });
    // Without a state nothing ever shows the spinner, because sync treats it as not loading.
    if (m_state)
        connect(m_state, &BusyState::changed, this, &LoadingSpinner::sync);
    // Reads the state at once, so a spinner made while a call is already running appears straight
    // away.
    sync();
}

QString LoadingSpinner::message() const {
    return m_message;
}

void LoadingSpinner::sync() {
    const bool on = m_state && m_state->isLoading();
    m_message = on ? m_state->message() : QString();
    if (on) {
        // Covers the window's full rect and is raised above sibling widgets, including ones added
        // after the spinner.
        setGeometry(parentWidget()->rect());
        raise();
        show();
        m_turn.start();
    } else {
        hide();
        m_turn.stop();
    }
    update();
}

bool LoadingSpinner::eventFilter(QObject *watched, QEvent *event) {
    // Only a visible spinner resizes here; a hidden one gets its size on the next sync.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void LoadingSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(15, 23, 42, 60));

    const QFontMetrics metrics(font());
    // The text is capped 80 px short of the overlay's width. The card adds 24 px on each side and
    // is at least 220 wide, so a 300 px message gives a 348 x 120 card.
    const int textWidth = qMin(width() - 80, metrics.horizontalAdvance(m_message));
    const QSize card(qMax(220, textWidth + 48), 120);
    const QRect box(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, core::theme::Surface);

    const QRect ring(box.center().x() - 18, box.top() + 18, 36, 36);
    painter.setPen(QPen(core::theme::Border, 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(colourNamed(m_state ? m_state->color() : QString()), 4, Qt::SolidLine, Qt::RoundCap));
    // drawArc takes sixteenths of a degree and counts counter-clockwise, so negating m_angle turns
    // the 100-degree arc clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);

    painter.setPen(core::theme::Text);
    painter.drawText(QRect(box.left() + 16, ring.bottom() + 10, box.width() - 32, 30), Qt::AlignCenter,
                     metrics.elidedText(m_message, Qt::ElideRight, box.width() - 32));
}

} // namespace velmo::widgets
