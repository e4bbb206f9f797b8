#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <Qt>

#include <functional>

#include "core/Region.h"

class QWidget;

enum class MessageIcon { None, Information, Warning, Error };

// What becomes of the parts of a window that a new shape uncovers.
enum class Uncovered {
    Exposed,     // the window is told, and paints them in a paint event
    PaintedNext, // the caller puts the new frame at once, so telling the window would only paint them twice; the
                 // shape then waits with those puts until flush(), so the outline never reaches the screen alone
};

// Everything the program asks of the desktop goes through here, so that the logic can run
// against a test double. Positions are screen pixels (device pixels, never scaled).
class Platform {
public:
    virtual ~Platform() = default;

    // Pointer and keyboard.
    virtual QPoint cursorPos() = 0;
    virtual void setCursorPos(QPoint screenPos) = 0;
    virtual Qt::KeyboardModifiers keyboardModifiers() = 0;
    // The same as the last input event the program got told it, without asking the window system: a drag's
    // frames need no answer to wait for.
    virtual Qt::KeyboardModifiers lastModifiers() { return keyboardModifiers(); }
    // The symbol (an X keysym) the key of `nativeScanCode` carries without modifiers in the present layout;
    // 0 when the platform cannot tell.
    virtual quint32 baseKeySym(quint32 nativeScanCode) = 0;

    // Milliseconds since an arbitrary start; wraps at 32 bits like the system's tick count.
    virtual quint32 milliseconds() = 0;
    virtual void sleep(int ms) = 0;
    virtual void beep() = 0;

    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString& text) = 0;

    // Opens a document or address with the desktop's handler; false when nothing took it.
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;

    // The bounding box of all monitors, the monitors (first is the primary) and the primary's size.
    virtual QRect virtualDesktop() = 0;
    virtual QList<QRect> monitors() = 0;
    // The part of each monitor that windows may take (without panels), in the order of monitors().
    virtual QList<QRect> workAreas() = 0;
    virtual QSize primaryScreenSize() = 0;
    // Calls `changed` whenever monitors come or go or change their size or place, in place of the one set
    // before; nothing stops it.
    virtual void watchScreens(std::function<void()> changed) = 0;
    // A picture of what the screen shows in the given screen rectangle, opaque ARGB32.
    virtual QImage grabScreen(const QRect& screenRect) = 0;
    // The same for several rectangles, in order; in one exchange with the window system where it can.
    virtual QList<QImage> grabScreens(const QList<QRect>& screenRects);

    // Modal message box; tests record the text instead of blocking. `details` are shown on request, for a text
    // too long for the box.
    virtual void messageBox(const QString& text, const QString& caption, MessageIcon icon, const QString& details) = 0;
    void messageBox(const QString& text, const QString& caption, MessageIcon icon) {
        messageBox(text, caption, icon, QString());
    }
    // Ends the application once control is back in its event loop (also before the loop starts).
    virtual void requestQuit() = 0;

    // Top-level window handling for the instrument's desktop-covering window.
    // Makes a new top-level widget a window on the glass, before its native window exists: the window manager
    // neither places, constrains, frames nor hides it, it shows on every workspace, and compositors draw no
    // shadow for it. It takes the keyboard when activated.
    virtual void makeOverlay(QWidget* window) = 0;
    // The same for the instrument's own window, which a Wayland compositor may show as its overlay instead.
    virtual void makeInstrumentOverlay(QWidget* window) { makeOverlay(window); }
    virtual void prepareToolWindow(QWidget* window) = 0; // no task-bar or pager entry; call before every show
    // Where the window's top-left corner really lies on the screen.
    virtual QPoint windowOrigin(QWidget* window) = 0;
    virtual void setStayOnTop(QWidget* window, bool onTop) = 0;
    // Puts the window just under the active window, as a window that does not stay on top goes when another
    // one takes the focus.
    virtual void stackUnderActiveWindow(QWidget* window) = 0;
    // Puts the overlay `window` just under `above` and the frame a window manager put around it, so that
    // `above` shows over it.
    virtual void stackUnder(QWidget* window, QWidget* above) = 0;
    // Raises the overlay `window` again, without taking the keyboard, whenever a window the window manager
    // handles comes over it and `wanted()` agrees; a window manager that keeps covering it is left alone for a
    // while. In place of what was asked before; no `wanted` stops it.
    virtual void keepOnTop(QWidget* window, std::function<bool()> wanted) = 0;
    // Cuts the window to the region (window coordinates). An empty region hides it completely and lets
    // every click through. Sending the same region twice is free. With `PaintedNext`, returns the parts of the
    // region whose pixels the window lost on the way, which the caller puts as well (window coordinates).
    virtual Region setWindowShape(QWidget* window, const Region& region, Uncovered uncovered) = 0;
    // Whether a compositor draws the desktop, blending each window's picture with what lies behind it.
    virtual bool isCompositing() { return false; }
    // Whether the desktop's pixels can be read (grabScreens); under Xwayland the X server holds none but its own
    // windows'.
    virtual bool canReadDesktop() { return true; }
    // Whether a press on the overlay gives it the focus and takes it away again at once, the button still down
    // (Xwayland under sway): that loss of focus ends nothing.
    virtual bool focusFlickersOnPress() { return false; }
    // Where it does, a press on the window takes the keyboard for it this way instead, until another window of
    // the display becomes the active one, or the window hides. `time` is the press's, on the platform's clock.
    virtual void takeKeyboard(QWidget* window, quint32 time) { (void)window, (void)time; }
    virtual void releaseKeyboard(QWidget* window) { (void)window; }
    // Whether a click outside a window's input shape reaches the windows below (not under Xwayland 22).
    virtual bool honoursInputShape() { return true; }
    // Calls `changed` whenever a compositor starts or stops, in place of the one set before; nothing stops it.
    virtual void watchCompositing(std::function<void()> changed) { (void)changed; }
    // A blended window shows its picture with the alpha it has, over the whole window, and its shape only
    // decides where clicks land; what the picture no longer covers is cleared with clearArea(). A shaped one is
    // cut to its shape. Sent with the next shape, so that the switch and the picture after it show together.
    virtual void setBlended(QWidget* window, bool blended) { (void)window, (void)blended; }
    // While held, a blended window's new shapes wait, the last of them sent when the hold ends: while a button
    // is down over the window every pointer event comes to it anyway, and compositors draw the whole window
    // again at each change of its shape.
    virtual void holdInputShape(QWidget* window, bool hold) { (void)window, (void)hold; }
    // Makes the rectangles (window coordinates) of a blended window transparent; held with the frame's puts.
    virtual void clearArea(QWidget* window, const QVector<QRect>& windowRects) { (void)window, (void)windowRects; }
    // Whether every click and scroll on the window goes to the windows below it; the window stays as it shows.
    virtual void setClickThrough(QWidget* window, bool through) = 0;
    // A key combination heard whatever window has the keyboard, in place of the one set before; an empty one
    // only lets that go. False when another program holds the combination or the desktop grants none.
    virtual bool setGlobalShortcut(QKeyCombination keys, std::function<void()> onPress) = 0;
    // Puts `source` of `image` (premultiplied ARGB32, opaque inside the window's shape) into the window at
    // `windowPos` (window coordinates), past any backing store; the window's shape clips it.
    // Puts may wait in the connection's buffer until flush(), so that a frame's puts reach the display together.
    virtual void putImage(QWidget* window, const QImage& image, const QRect& source, QPoint windowPos) = 0;
    virtual void flush() {}
    // The application's override cursor changed (a skin's cursor, a frame of an animated one): where Qt does not
    // show it itself (the Wayland overlay), the platform does.
    virtual void cursorChanged() {}
    virtual bool isForeground(const QWidget* window) = 0;
    // Whether the desktop has a notification area to put a tray icon in.
    virtual bool hasSystemTray() = 0;
};

// The one instance used by the program; tests install a double.
Platform& platform();
// Before the first platform(): the real one shows the instrument as the Wayland compositor's overlay (its layer
// shell), the rest of the program going through Xwayland.
void useWaylandOverlay();
void setPlatform(Platform* instance);
