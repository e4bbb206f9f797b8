#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QVector>
#include <Qt>

#include <memory>
#include <optional>

class QWidget;

// Whether the Wayland compositor of this session (WAYLAND_DISPLAY) can be reached and lets a client put
// surfaces in its overlay layer; asked before the program picks how to show its instrument.
bool waylandOffersLayerShell();

// One window of the program shown as the Wayland compositor's overlay: a layer surface on each output,
// above every window, transparent but for what is put into it, taking clicks only inside its input region.
// The window itself never maps anywhere else; what the user does on the surfaces reaches it as Qt's input
// events, in its own coordinates. Positions here are screen (compositor layout) pixels.
class WaylandOverlay : public QObject {
    Q_OBJECT
public:
    // Null when no compositor can be reached or it offers no layer shell.
    static std::unique_ptr<WaylandOverlay> connect();
    ~WaylandOverlay() override;

    // The window shown this way; its shows and hides map and unmap the surfaces.
    void attach(QWidget* window);
    bool holds(const QWidget* window) const { return window && window == m_window; }

    // Lays `source` of `image` (premultiplied ARGB32) at `screenPos`, or makes the rectangles clear; shown at
    // the next commit().
    void put(const QImage& image, const QRect& source, QPoint screenPos);
    void clear(const QVector<QRect>& screenRects);
    // Where clicks land on the overlay; everywhere else they reach the windows below.
    void setInputRegion(const QRegion& screenRegion);
    void setClickThrough(bool through);
    // Shows what was put since the last commit, on every output it touched.
    void commit();

    // Whether the compositor lets the program read what the outputs show; what they show in the rectangle,
    // opaque (black where no output lies), the overlay's own pixels with the rest.
    bool canReadScreen() const;
    QImage grab(const QRect& screenRect);

    // Shows the application's override cursor while the pointer is over the overlay; called whenever it changes
    // (and as the pointer enters), not on every motion.
    void showCursor() { updateCursor(false); }

    bool hasKeyboard() const;
    // Where the pointer is while it is over the overlay.
    std::optional<QPoint> pointerPos() const;
    Qt::KeyboardModifiers modifiers() const;
    // The keysym the key of `keycode` carries without modifiers in the keymap the compositor gave; 0 without one.
    quint32 baseKeySym(quint32 keycode) const;

    struct Globals;
    struct Output;
    struct Surface;
    struct Seat;

private:
    WaylandOverlay();
    bool eventFilter(QObject* watched, QEvent* event) override;

    void dispatch();
    void flushDisplay();
    // Reads and handles what the compositor sent so far, without waiting.
    void readPending();
    void showSurfaces(bool shown);
    void makeSurface(Output& output);
    void dropSurface(Output& output);
    void commitOutput(Output& output);
    void applyInputRegion(Output& output);
    // Every surface's input region is sent again at its next commit.
    void markInputStale();
    void configured(Output& output, QSize size);
    void askRepaint(const QRect& screenRect);
    void placeOutput(Output& output, QPoint pos);
    QImage capture(Output& output, const QRect& outputRect);

    // Input from the seat, to the window.
    void pointerMoved(Output* output, QPoint surfacePos, quint32 time);
    void pointerButton(quint32 button, bool pressed, quint32 time);
    void pointerEntered(Output* output, QPoint surfacePos, quint32 serial);
    void pointerLeft();
    void keyboardFocus(bool focused);
    void keyboardLost();
    void key(quint32 keycode, bool pressed, quint32 time, bool repeated);
    void updateCursor(bool force);
    bool inputBlocked() const;

    std::unique_ptr<Globals> m_globals;
    QPointer<QWidget> m_window;
    bool m_shown = false;
    QRegion m_input;
    // Where the program's other windows lie: the overlay shows and takes nothing there.
    QRegion m_holes;
    bool m_holesQueued = false;
    void followOtherWindows();
    bool m_clickThrough = false;
    friend struct OverlayCallbacks;
};
