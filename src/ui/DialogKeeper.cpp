#include "DialogKeeper.h"

#include "AppController.h"
#include "InstrumentWindow.h"
#include "core/LoupePlacement.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// What a window manager adds around a dialog, until its frame is known: a title bar and thin borders.
const QMargins FrameGuess(6, 28, 6, 6);
// The window manager frames a dialog some time after it is shown; the instrument goes under the frame once
// there is one, so it is put under the dialog again a little later.
constexpr int StackRetriesMs[] = {50, 300, 1000};
// Time for the window manager to hand the focus on after a dialog closed, before the instrument takes it.
constexpr int KeyboardSettleMs = 100;
// Places tried for a dialog lie on a grid of this many steps across the monitor's shorter side, or finer.
constexpr int PlacesAcross = 40;
constexpr int MinPlaceStep = 8;

bool isDialog(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    return w && w->isWindow() && w->windowType() == Qt::Dialog;
}

// The values from `first` to `last` in steps, with `extra` and `last` among them.
std::vector<int> placesAlong(int first, int last, int step, int extra) {
    std::vector<int> out;
    for (int v = first; v < last; v += step) out.push_back(v);
    out.push_back(last);
    out.push_back(extra);
    return out;
}

} // namespace

QPoint placeDialog(QSize size, const QRect& area, const QRegion& instrument) {
    const int lastX = std::max(area.left(), area.right() + 1 - size.width());
    const int lastY = std::max(area.top(), area.bottom() + 1 - size.height());
    const QPoint middle(std::clamp(area.left() + (area.width() - size.width()) / 2, area.left(), lastX),
                        std::clamp(area.top() + (area.height() - size.height()) / 2, area.top(), lastY));
    const QRegion near = instrument.intersected(area);
    if (!near.intersects(QRect(middle, size))) return middle;

    const int step = std::max(MinPlaceStep, std::min(area.width(), area.height()) / PlacesAcross);
    std::vector<QPoint> places;
    for (int y : placesAlong(area.top(), lastY, step, middle.y()))
        for (int x : placesAlong(area.left(), lastX, step, middle.x())) places.emplace_back(x, y);
    const auto distance = [&](QPoint p) {
        return qint64(p.x() - middle.x()) * (p.x() - middle.x()) + qint64(p.y() - middle.y()) * (p.y() - middle.y());
    };
    std::stable_sort(places.begin(), places.end(), [&](QPoint a, QPoint b) { return distance(a) < distance(b); });
    for (QPoint p : places)
        if (!near.intersects(QRect(p, size))) return p;
    return middle;
}

DialogKeeper::DialogKeeper(AppController& app) : m_app(app) {
    m_keyboardTimer.setSingleShot(true);
    m_keyboardTimer.setInterval(KeyboardSettleMs);
    connect(&m_keyboardTimer, &QTimer::timeout, this, &DialogKeeper::returnKeyboard);
    qApp->installEventFilter(this);
}

DialogKeeper::~DialogKeeper() {
    qApp->removeEventFilter(this);
}

bool DialogKeeper::anyShown() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return isDialog(w) && w->isVisible(); });
}

bool DialogKeeper::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the program passes here: the type is looked at first.
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) return false;
    if (!isDialog(watched)) return false;
    auto* dialog = static_cast<QWidget*>(watched);
    switch (type) {
    case QEvent::Show: {
        m_keyboardTimer.stop();
        // A dialog lays itself out as it shows (a message box takes its size then), and its window is mapped
        // right after: it handles the event first, then it is placed.
        static_cast<QObject*>(dialog)->event(event);
        place(dialog);
        stackAbove(dialog);
        const QPointer<QWidget> guard(dialog);
        for (int ms : StackRetriesMs)
            QTimer::singleShot(ms, this, [this, guard] {
                if (guard && guard->isVisible()) stackAbove(guard);
            });
        return true;
    }
    case QEvent::WindowActivate: stackAbove(dialog); break;
    case QEvent::Hide: m_keyboardTimer.start(); break;
    default: break;
    }
    return false;
}

void DialogKeeper::place(QWidget* dialog) {
    InstrumentWindow& window = m_app.window();
    const WindowPlacement& placement = window.placement();
    const QPoint pivot = placement.toScreen(m_app.scene().pivot(m_app.state()).toPoint());
    const QList<QRect> monitors = platform().monitors();
    const QList<QRect> areas = platform().workAreas();
    const QRect monitor = monitorFor(pivot, monitors);
    const qsizetype index = monitors.indexOf(monitor);
    const QRect area = index >= 0 && index < areas.size() ? areas[index].intersected(monitor) : monitor;
    if (area.isEmpty()) return;

    QRegion instrument;
    if (window.isVisible()) {
        const QVector<QRect> rects = window.shape().rects();
        instrument.setRects(rects.constData(), int(rects.size()));
        instrument.translate(placement.toScreen(QPoint(0, 0)));
    }
    // A window not framed yet is placed by where its inside goes; the frame comes around it.
    const bool framed = dialog->frameGeometry() != dialog->geometry();
    const QMargins frame = framed ? QMargins(dialog->geometry().left() - dialog->frameGeometry().left(),
                                             dialog->geometry().top() - dialog->frameGeometry().top(),
                                             dialog->frameGeometry().right() - dialog->geometry().right(),
                                             dialog->frameGeometry().bottom() - dialog->geometry().bottom())
                                  : FrameGuess;
    const QPoint at = placeDialog(dialog->size().grownBy(frame), area, instrument);
    dialog->move(framed ? at : at + QPoint(frame.left(), frame.top()));
}

void DialogKeeper::stackAbove(QWidget* dialog) {
    InstrumentWindow& window = m_app.window();
    if (window.isVisible()) platform().stackUnder(&window, dialog);
}

void DialogKeeper::returnKeyboard() {
    // The instrument is the window the user worked with before the dialog came; nothing else would take the
    // keyboard back, since no window manager hands it to the instrument.
    InstrumentWindow& window = m_app.window();
    if (anyShown() || !window.isVisible() || m_app.isLocked() || QApplication::activePopupWidget()) return;
    if (m_app.options().stayOnTop) window.raise();
    window.activateWindow();
}
