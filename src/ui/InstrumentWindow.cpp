#include "InstrumentWindow.h"

#include "AppIcon.h"
#include "core/Rect.h"
#include "input/KeyboardController.h"
#include "input/PointerController.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace {

// Where the pixels of `now` differ from those of `before` (a picture of the same size), as rectangles at `at`:
// on each row from the first to the last pixel that changed, rows with the same span together.
void appendChanges(const Bitmap& before, const Bitmap& now, QPoint at, QVector<QRect>& out) {
    const int w = now.width();
    QRect open;
    for (int y = 0; y < now.height(); ++y) {
        const quint32* a = before.scanLine(y);
        const quint32* b = now.scanLine(y);
        if (std::memcmp(a, b, size_t(w) * sizeof(quint32)) == 0) continue;
        int left = 0, right = w - 1;
        while (a[left] == b[left]) ++left;
        while (a[right] == b[right]) --right;
        const QRect row(at.x() + left, at.y() + y, right - left + 1, 1);
        if (!open.isNull() && open.left() == row.left() && open.right() == row.right() &&
            open.bottom() + 1 == row.top()) {
            open.setBottom(row.top());
            continue;
        }
        if (!open.isNull()) out.append(open);
        open = row;
    }
    if (!open.isNull()) out.append(open);
}

} // namespace

InstrumentWindow::InstrumentWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Tarvel"));
    setWindowIcon(appIcon());
    platform().makeInstrumentOverlay(this);
    // The window shows only what the frames paint; nothing may erase it first, and the pictures go straight to
    // the window (see paintEngine()).
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Hover looks and cursors follow the pointer without a button held.
    setMouseTracking(true);
}

void InstrumentWindow::setPointerController(PointerController* pointer) {
    if (m_pointer) disconnect(m_pointer, nullptr, this, nullptr);
    m_pointer = pointer;
    if (m_pointer) connect(m_pointer, &PointerController::hintChanged, this, &InstrumentWindow::followHint);
}

void InstrumentWindow::mousePressEvent(QMouseEvent* event) {
    // Nobody else gives this window the keyboard: a click on the instrument does.
    if (!isActiveWindow()) activateWindow();
    if (platform().focusFlickersOnPress()) platform().takeKeyboard(this, quint32(event->timestamp()));
    // Until the last button goes up, the pointer is this window's wherever the outline lies.
    platform().holdInputShape(this, true);
    if (m_pointer)
        m_pointer->press(m_placement.fromWindow(event->position().toPoint()), event->button(), event->modifiers());
}

void InstrumentWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_pointer) m_pointer->move(m_placement.fromWindow(event->position().toPoint()), event->modifiers());
}

void InstrumentWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pointer) m_pointer->release(m_placement.fromWindow(event->position().toPoint()), event->modifiers());
    if (event->buttons() == Qt::NoButton) platform().holdInputShape(this, false);
}

void InstrumentWindow::setKeyboardController(KeyboardController* keyboard) {
    m_keyboard = keyboard;
}

void InstrumentWindow::keyPressEvent(QKeyEvent* event) {
    if (!m_keyboard) return;
    m_keyboard->keyDown(KeyStroke::from(event->key(), platform().baseKeySym(event->nativeScanCode()),
                                        event->modifiers(), event->text()));
}

void InstrumentWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!m_keyboard) return;
    // The event carries the modifiers as they were before the release.
    Qt::KeyboardModifiers held = event->modifiers();
    if (event->key() == Qt::Key_Shift) held &= ~Qt::ShiftModifier;
    if (event->key() == Qt::Key_Alt) held &= ~Qt::AltModifier;
    if (event->key() == Qt::Key_Control) held &= ~Qt::ControlModifier;
    m_keyboard->keyUp(held);
}

void InstrumentWindow::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuRequested(m_placement.fromWindow(event->pos()));
}

void InstrumentWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    followPlacement(m_placement.desktopOrigin());
}

bool InstrumentWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        // The platform decides when a tooltip is due; the pointer controller what it says and where it holds.
        showHint(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    case QEvent::WindowActivate: emit activationChanged(true); break;
    case QEvent::WindowDeactivate:
        if (QGuiApplication::mouseButtons() != Qt::NoButton && platform().focusFlickersOnPress()) break;
        emit activationChanged(false);
        platform().holdInputShape(this, false);
        // A message box, another window or a hide takes the pointer away: nothing may go on repeating.
        if (m_pointer) m_pointer->cancel();
        break;
    case QEvent::Hide:
        platform().releaseKeyboard(this);
        if (m_pointer) m_pointer->cancel();
        platform().holdInputShape(this, false);
        break;
    case QEvent::Leave:
        if (m_pointer) m_pointer->leave();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void InstrumentWindow::showHint(const QPoint& globalPos) {
    const QString hint = m_pointer ? m_pointer->hint() : QString();
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, hint, this, m_placement.toWindow(m_pointer->hintArea()));
}

void InstrumentWindow::followHint() {
    // A tooltip on screen stays only while its hint does; a new hint shows after the platform's delay.
    if (QToolTip::isVisible() && (!m_pointer || m_pointer->hint() != QToolTip::text())) QToolTip::hideText();
}

void InstrumentWindow::showOverDesktop(const QRect& desktop) {
    followDesktop(desktop);
    platform().setWindowShape(this, m_placement.toWindow(m_shape), Uncovered::Exposed);
    platform().prepareToolWindow(this);
    show();
    // Showing can re-create the native window; these land on whichever window is live now.
    followPlacement(desktop.topLeft());
    platform().setWindowShape(this, m_placement.toWindow(m_shape), Uncovered::Exposed);
    platform().prepareToolWindow(this);
    // What was put while the window was hidden went nowhere, and the frames that follow send only what
    // changed: the whole picture goes now, whether or not a paint event comes for the mapping.
    put(QRegion(rect()));
    // A program just started (or brought back, or asked for again) is the one the user is working with.
    raise();
    activateWindow();
}

void InstrumentWindow::followDesktop(const QRect& desktop) {
    if (m_followsOutline) {
        // The window's own place comes with the next frame's outline.
        if (desktop.topLeft() != m_placement.desktopOrigin()) {
            m_placement = WindowPlacement(desktop.topLeft(), platform().windowOrigin(this));
            m_putAll = true;
        }
        return;
    }
    // A move of the window itself arrives as a move event, which asks where it landed.
    if (geometry() != desktop) setGeometry(desktop);
    if (desktop.topLeft() != m_placement.desktopOrigin()) followPlacement(desktop.topLeft());
}

void InstrumentWindow::followPlacement(QPoint desktopOrigin) {
    // Where the window really is, not where it was asked to be: what the program shows stays where its
    // coordinates say even when the window lies elsewhere.
    const WindowPlacement now(desktopOrigin, platform().windowOrigin(this));
    if (now == m_placement) return;
    m_placement = now;
    platform().setWindowShape(this, m_placement.toWindow(m_shape), Uncovered::Exposed);
    put(QRegion(rect()));
}

void InstrumentWindow::setShape(const Region& outline) {
    m_shape = outline;
    m_shapeRects = m_shape.rects();
    m_shapeFitsFrame = false;
    platform().setWindowShape(this, m_placement.toWindow(m_shape), Uncovered::Exposed);
    if (m_blended && outline.isEmpty() && !m_frame.isEmpty()) {
        // The outline only takes the clicks: hidden, the picture goes too.
        QVector<QRect> shown;
        for (const FramePicture::Piece& p : m_frame.pieces()) shown.append(m_placement.toWindow(p.rect));
        platform().clearArea(this, shown);
        platform().flush();
        m_putAll = true;
    }
}

void InstrumentWindow::setFollowsOutline(bool follows) {
    m_followsOutline = follows;
    if (follows) fitTo(m_shape);
}

void InstrumentWindow::fitTo(const Region& outline) {
    const QRect box = m_placement.toScreen(outline.boundingRect());
    if (box.isEmpty() || box == geometry()) return;
    setGeometry(box);
    // The server clears a window it resizes; the whole picture goes again, at the window's new corner.
    m_placement = WindowPlacement(m_placement.desktopOrigin(), box.topLeft());
    m_putAll = true;
}

void InstrumentWindow::setBlended(bool blended) {
    if (blended == m_blended) return;
    m_blended = blended;
    platform().setBlended(this, blended);
    m_putAll = true;
}

void InstrumentWindow::showFrame(FramePicture& picture, const Region& outline) {
    // Where the shown outline is that of the shown picture, what the new outline uncovers lies in pieces
    // that changed, which are put right after; kept pieces have the same outline as before. A blended window
    // uncovers nothing.
    const Uncovered uncovered = m_shapeFitsFrame || m_blended || m_putAll ? Uncovered::PaintedNext : Uncovered::Exposed;
    // A blended window changes only where either outline lies: elsewhere both pictures are clear.
    if (m_followsOutline) fitTo(outline);
    if (m_blended) m_changeRects = m_shape.united(outline).rects();
    // Cut by its outline, the window shows a pixel that changes from outside to inside it only once it is put,
    // whatever the piece held there before.
    m_outlineChanged = !m_blended && m_shape != outline;
    // A button that went up over another window (a menu) ends the hold here at the latest.
    platform().holdInputShape(this, QGuiApplication::mouseButtons() != Qt::NoButton);
    if (m_outlineChanged) m_shownBefore = std::move(m_shape);
    m_shape = outline;
    m_shapeRects = m_shape.rects();
    const Region lost = platform().setWindowShape(this, m_placement.toWindow(m_shape), uncovered);
    m_lost = m_placement.fromWindow(lost);
    m_lostRects = m_lost.rects();
    showFrame(picture);
    m_lostRects.clear();
    m_lost = Region();
    m_changeRects.clear();
    m_outlineChanged = false;
    m_shownBefore = Region();
    m_shapeFitsFrame = true;
}

void InstrumentWindow::showFrame(FramePicture& picture) {
    std::swap(m_frame, picture);
    m_frameRect = m_frame.boundingRect();
    const bool all = std::exchange(m_putAll, false);
    // A piece with the very pixels shown before in the same place is on screen already, wherever the outline
    // shows it; uncovered parts come back through paint events. Of the others, only what the outline shows
    // goes, or on a blended window what either outline covers (clear where nothing lies now). Both pictures run
    // band by band, left to right.
    const auto& before = picture.pieces();
    const QVector<QRect>& outline = m_shapeRects;
    // What a blended window showed where no piece lies now must go: the old pieces that no new one matches.
    QRegion gone;
    // Pieces painted again in the same place, with the one shown before: only the pixels that changed go.
    std::vector<std::pair<size_t, size_t>> repainted;
    size_t j = 0;
    for (size_t i = 0; i < m_frame.pieces().size(); ++i) {
        const FramePicture::Piece& p = m_frame.pieces()[i];
        while (j < before.size() && (before[j].rect.top() < p.rect.top() ||
                                     (before[j].rect.top() == p.rect.top() && before[j].rect.left() < p.rect.left()))) {
            if (m_blended) gone += before[j].rect;
            ++j;
        }
        const bool same = j < before.size() && before[j].rect == p.rect;
        if (same && !all && before[j].pixels.image().cacheKey() == p.pixels.image().cacheKey()) {
            ++j;
            // On screen, but for what the window lost while its outline changed.
            if (!m_lostRects.isEmpty())
                putPart(p, m_lostRects.constData(), m_lostRects.constData() + m_lostRects.size());
            continue;
        }
        if (same && !all) {
            repainted.emplace_back(i, j++);
            continue;
        }
        if (same) ++j;
        if (m_blended && !all && !m_changeRects.isEmpty())
            putPart(p, m_changeRects.constData(), m_changeRects.constData() + m_changeRects.size(), BlendedSlack);
        else if (m_blended)
            putPart(p, &p.rect, &p.rect + 1);
        else
            putPart(p, outline.constData(), outline.constData() + outline.size());
    }
    if (!repainted.empty()) putChanges(before, repainted);
    if (m_blended) {
        for (; j < before.size(); ++j) gone += before[j].rect;
        if (!gone.isEmpty()) {
            for (const FramePicture::Piece& p : m_frame.pieces())
                if (gone.intersects(p.rect)) gone -= p.rect;
            QVector<QRect> clear;
            for (const QRect& r : gone) clear.append(m_placement.toWindow(r));
            platform().clearArea(this, clear);
        }
    }
    platform().flush();
}

void InstrumentWindow::putChanges(const std::vector<FramePicture::Piece>& before,
                                  const std::vector<std::pair<size_t, size_t>>& repainted) {
    // A turning slide repaints every band of pieces it crosses, the base and its read-out with it, while the
    // pixels that change lie along the slide's edges and in the read-out: the server copies, and a compositor
    // paints again, only those. On screen each old piece shows its pixels wherever the outline showed it, but
    // for what the window lost while the outline changed.
    QVector<QRect> changes, pieces;
    for (const auto& [now, was] : repainted) {
        appendChanges(before[was].pixels, m_frame.pieces()[now].pixels, m_frame.pieces()[now].rect.topLeft(), changes);
        pieces.append(m_frame.pieces()[now].rect);
    }
    Region must = Region::fromRects(changes);
    // What the outline newly shows and what the window lost run along the whole outline; these pieces need only
    // their own part of it, found without a walk along all of it.
    const Region within = Region::fromRects(pieces);
    if (m_outlineChanged) must.unite(m_shape.intersected(within).subtracted(m_shownBefore));
    if (!m_lost.isEmpty()) must.unite(m_lost.intersected(within));
    // Beside the outline a blended window's pictures are clear, before as now; a shaped window shows nothing.
    if (!m_blended) must = must.intersected(m_shape);
    const QVector<QRect> rects = must.rects();
    for (const auto& [now, was] : repainted)
        putPart(m_frame.pieces()[now], rects.constData(), rects.constData() + rects.size(),
                m_blended ? BlendedSlack : -1);
}

void InstrumentWindow::updateFrame(const QImage& part, QPoint at) {
    if (m_frame.isEmpty()) return;
    m_frame.paste(part, at);
    platform().putImage(this, part, part.rect(), m_placement.toWindow(at));
    platform().flush();
}

void InstrumentWindow::put(const QRegion& windowArea) {
    // Rectangles of a piece's part of the area go together into one request while that sends few pixels more
    // than they hold (see putPart()): the X server clips what it is sent to the outline. A whole piece uncovered
    // goes in one request, the thin strip a turning slide uncovers in a few small ones. The area's rectangles run in
    // bands top to bottom, so each piece looks only at the bands across its rows.
    const QRegion area = windowArea.translated(m_placement.fromWindow(QPoint(0, 0)));
    for (const FramePicture::Piece& p : m_frame.pieces()) putPart(p, area.begin(), area.end());
    platform().flush();
}

void InstrumentWindow::putPart(const FramePicture::Piece& p, const QRect* from, const QRect* to, qint64 slack) {
    // Each request costs the X server work across the whole outline (it clips to every rectangle of it, and
    // its damage tracking goes through the same list), while a pixel more costs little: the longer the
    // outline, the more pixels a request may carry that nothing needs.
    TightBox group(slack >= 0 ? slack : 2048 + 8 * qint64(m_shapeRects.size()));
    const auto send = [&] {
        if (!group.box().isEmpty())
            platform().putImage(this, p.pixels.image(), group.box().translated(-p.rect.topLeft()),
                                m_placement.toWindow(group.box().topLeft()));
    };
    auto r = std::lower_bound(from, to, p.rect.top(), [](const QRect& a, int top) { return a.bottom() < top; });
    for (; r != to && r->top() <= p.rect.bottom(); ++r) {
        const QRect part = r->intersected(p.rect);
        if (part.isEmpty() || group.join(part)) continue;
        send();
        group.restart(part);
    }
    send();
}

void InstrumentWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}

void InstrumentWindow::paintEvent(QPaintEvent* event) {
    // Parts of the window uncovered: outside the pieces the window shows nothing (its outline cuts it away).
    put(event->region());
}
