/*
 * Sends each desktop request either to the Wayland overlay or to QtPlatform. Requests about a
 * window go by isOverlay(), so menus and dialogs keep the inherited behaviour; requests about the
 * whole desktop go by whether the overlay exists at all. makeInstrumentOverlay() attaches the
 * window, and only from then on do the window methods treat it as the overlay's. Window
 * coordinates are shifted by the window's top-left corner before they reach the overlay, and
 * flush() commits what was handed over.
 */
#include "LayerShellPlatform.h"

#include "WaylandOverlay.h"

#include <QCoreApplication>
#include <QWidget>

LayerShellPlatform::LayerShellPlatform() : m_overlay(WaylandOverlay::connect()) {
    if (!m_overlay)
        qWarning("%s", qPrintable(QCoreApplication::translate("Startup", "Tarvel: the Wayland compositor could not "
                                                                         "be reached; the instrument shows through "
                                                                         "Xwayland.")));
}

// Defined here because the unique_ptr needs the complete WaylandOverlay to delete it, and the
// header only declares that class.
LayerShellPlatform::~LayerShellPlatform() = default;

bool LayerShellPlatform::isOverlay(const QWidget* window) const {
    // False without an overlay, so a true answer also lets the callers use m_overlay unchecked.
    return m_overlay && m_overlay->holds(window);
}

QPoint LayerShellPlatform::cursorPos() {
    // Xwayland learns where the pointer is only while it is over one of its windows.
    if (m_overlay)
        if (const auto pos = m_overlay->pointerPos()) return *pos;
    return QtPlatform::cursorPos();
}

Qt::KeyboardModifiers LayerShellPlatform::keyboardModifiers() {
    // While the overlay has the keyboard, its own modifiers count; otherwise QtPlatform's do.
    if (m_overlay && m_overlay->hasKeyboard()) return m_overlay->modifiers();
    return QtPlatform::keyboardModifiers();
}

Qt::KeyboardModifiers LayerShellPlatform::lastModifiers() {
    if (m_overlay && m_overlay->hasKeyboard()) return m_overlay->modifiers();
    return QtPlatform::lastModifiers();
}

quint32 LayerShellPlatform::baseKeySym(quint32 nativeScanCode) {
    if (m_overlay && m_overlay->hasKeyboard())
        if (const quint32 sym = m_overlay->baseKeySym(nativeScanCode)) return sym;
    return QtPlatform::baseKeySym(nativeScanCode);
}

void LayerShellPlatform::makeInstrumentOverlay(QWidget* window) {
    // With no compositor reached, the window is never attached, and every later isOverlay() sends
    // it to QtPlatform.
    if (!m_overlay) return QtPlatform::makeInstrumentOverlay(window);
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    m_overlay->attach(window);
}

void LayerShellPlatform::prepareToolWindow(QWidget* window) {
    // An attached window is left alone here, as in the stacking methods below.
    if (!isOverlay(window)) QtPlatform::prepareToolWindow(window);
}

QPoint LayerShellPlatform::windowOrigin(QWidget* window) {
    // The overlay lies wherever the window says: its coordinates are the compositor's.
    if (isOverlay(window)) return window->geometry().topLeft();
    return QtPlatform::windowOrigin(window);
}

void LayerShellPlatform::setStayOnTop(QWidget* window, bool onTop) {
    if (!isOverlay(window)) QtPlatform::setStayOnTop(window, onTop);
}

void LayerShellPlatform::stackUnderActiveWindow(QWidget* window) {
    if (!isOverlay(window)) QtPlatform::stackUnderActiveWindow(window);
}

void LayerShellPlatform::stackUnder(QWidget* window, QWidget* above) {
    if (!isOverlay(window)) QtPlatform::stackUnder(window, above);
}

void LayerShellPlatform::keepOnTop(QWidget* window, std::function<bool()> wanted) {
    // The overlay layer is above every window already.
    if (!isOverlay(window)) QtPlatform::keepOnTop(window, std::move(wanted));
}

Region LayerShellPlatform::setWindowShape(QWidget* window, const Region& region, Uncovered uncovered) {
    if (!isOverlay(window)) return QtPlatform::setWindowShape(window, region, uncovered);
    // For the overlay the shape only decides where input lands; `uncovered` plays no part.
    QRegion input;
    const QPoint origin = window->geometry().topLeft();
    // From window to screen coordinates: with the window at (-1920, 0), a rectangle at (100, 50)
    // goes in at (-1820, 50).
    for (const QRect& r : region.rects()) input += r.translated(origin);
    m_overlay->setInputRegion(input);
    // An empty region tells the caller that there is nothing to put again.
    return {};
}

bool LayerShellPlatform::isCompositing() {
    return m_overlay ? true : QtPlatform::isCompositing();
}

bool LayerShellPlatform::canReadDesktop() {
    // Xwayland holds no pixels of the compositor's; the compositor may give them.
    return m_overlay ? m_overlay->canReadScreen() : QtPlatform::canReadDesktop();
}

QImage LayerShellPlatform::grabScreen(const QRect& screenRect) {
    if (m_overlay && m_overlay->canReadScreen()) return m_overlay->grab(screenRect);
    return QtPlatform::grabScreen(screenRect);
}

QList<QImage> LayerShellPlatform::grabScreens(const QList<QRect>& screenRects) {
    // Decided once for the whole list, so the pictures all come from the same source, in the order
    // asked for.
    if (!m_overlay || !m_overlay->canReadScreen()) return QtPlatform::grabScreens(screenRects);
    QList<QImage> out;
    for (const QRect& r : screenRects) out.append(m_overlay->grab(r));
    return out;
}

bool LayerShellPlatform::focusFlickersOnPress() {
    return m_overlay ? false : QtPlatform::focusFlickersOnPress();
}

void LayerShellPlatform::takeKeyboard(QWidget* window, quint32 time) {
    // Nothing to take for the overlay, since focusFlickersOnPress() is false with it.
    if (!isOverlay(window)) QtPlatform::takeKeyboard(window, time);
}

bool LayerShellPlatform::honoursInputShape() {
    return m_overlay ? true : QtPlatform::honoursInputShape();
}

void LayerShellPlatform::watchCompositing(std::function<void()> changed) {
    // The compositor is the session: it neither starts nor stops under the program.
    if (!m_overlay) QtPlatform::watchCompositing(std::move(changed));
}

void LayerShellPlatform::setBlended(QWidget* window, bool blended) {
    if (!isOverlay(window)) QtPlatform::setBlended(window, blended);
}

void LayerShellPlatform::clearArea(QWidget* window, const QVector<QRect>& windowRects) {
    if (!isOverlay(window)) return QtPlatform::clearArea(window, windowRects);
    QVector<QRect> screen;
    screen.reserve(windowRects.size());
    // The same shift to screen coordinates as in setWindowShape().
    for (const QRect& r : windowRects) screen.append(r.translated(window->geometry().topLeft()));
    m_overlay->clear(screen);
}

void LayerShellPlatform::holdInputShape(QWidget* window, bool hold) {
    // The hold does not reach the overlay: setWindowShape() passes it each new input region at
    // once.
    if (!isOverlay(window)) QtPlatform::holdInputShape(window, hold);
}

void LayerShellPlatform::setClickThrough(QWidget* window, bool through) {
    if (!isOverlay(window)) return QtPlatform::setClickThrough(window, through);
    m_overlay->setClickThrough(through);
}

void LayerShellPlatform::putImage(QWidget* window, const QImage& image, const QRect& source, QPoint windowPos) {
    if (!isOverlay(window)) return QtPlatform::putImage(window, image, source, windowPos);
    // Only the target is shifted; `source` stays in the image's own coordinates.
    m_overlay->put(image, source, windowPos + window->geometry().topLeft());
}

void LayerShellPlatform::flush() {
    // Both are needed: other windows draw through QtPlatform, the instrument through the overlay.
    QtPlatform::flush();
    if (m_overlay) m_overlay->commit();
}

bool LayerShellPlatform::isForeground(const QWidget* window) {
    // The overlay counts as being in front while it has the keyboard.
    if (isOverlay(window)) return m_overlay->hasKeyboard();
    return QtPlatform::isForeground(window);
}

void LayerShellPlatform::cursorChanged() {
    if (m_overlay) m_overlay->showCursor();
}
