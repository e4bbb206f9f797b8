#pragma once

#include "Platform.h"
#include "core/Region.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class GlobalShortcut;
class PortalShortcut;
class SharedPixels;
struct xcb_connection_t;

// The real desktop: Qt for most things, xcb where Qt has no call (window states, shapes).
class QScreen;

class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;
    QPoint cursorPos() override;
    void setCursorPos(QPoint screenPos) override;
    Qt::KeyboardModifiers keyboardModifiers() override;
    Qt::KeyboardModifiers lastModifiers() override;
    quint32 baseKeySym(quint32 nativeScanCode) override;
    quint32 milliseconds() override;
    void sleep(int ms) override;
    void beep() override;
    QString clipboardText() override;
    void setClipboardText(const QString& text) override;
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
    QRect virtualDesktop() override;
    QList<QRect> monitors() override;
    QList<QRect> workAreas() override;
    void watchScreens(std::function<void()> changed) override;
    QSize primaryScreenSize() override;
    QImage grabScreen(const QRect& screenRect) override;
    QList<QImage> grabScreens(const QList<QRect>& screenRects) override;
    using Platform::messageBox;
    void messageBox(const QString& text, const QString& caption, MessageIcon icon, const QString& details) override;
    void requestQuit() override;
    void makeOverlay(QWidget* window) override;
    void prepareToolWindow(QWidget* window) override;
    QPoint windowOrigin(QWidget* window) override;
    void setStayOnTop(QWidget* window, bool onTop) override;
    void stackUnderActiveWindow(QWidget* window) override;
    void stackUnder(QWidget* window, QWidget* above) override;
    void keepOnTop(QWidget* window, std::function<bool()> wanted) override;
    Region setWindowShape(QWidget* window, const Region& region, Uncovered uncovered) override;
    bool isCompositing() override;
    bool canReadDesktop() override;
    bool focusFlickersOnPress() override;
    void takeKeyboard(QWidget* window, quint32 time) override;
    void releaseKeyboard(QWidget* window) override;
    bool honoursInputShape() override;
    void watchCompositing(std::function<void()> changed) override;
    void setBlended(QWidget* window, bool blended) override;
    void clearArea(QWidget* window, const QVector<QRect>& windowRects) override;
    void holdInputShape(QWidget* window, bool hold) override;
    void setClickThrough(QWidget* window, bool through) override;
    bool setGlobalShortcut(QKeyCombination keys, std::function<void()> onPress) override;
    void putImage(QWidget* window, const QImage& image, const QRect& source, QPoint windowPos) override;
    void flush() override;
    bool isForeground(const QWidget* window) override;
    bool hasSystemTray() override;

    // How many shapes actually went to the X server (for benchmarks and tests).
    int shapesSent() const { return m_shapesSent; }

private:
    struct ShapeState {
        QPointer<QWidget> window;
        quintptr nativeId = 0;
        Region region;
        Region core; // of `region`, in groups of CoreRows rows, when coreKnown
        bool coreKnown = false;
        bool sent = false;
        quint32 eventMask = 0; // what Qt asked the X server to tell of the native window
        bool blended = false;
        bool switching = false; // blended or shaped anew, not yet sent
        bool clickThrough = false;
        bool keepsPixels = false;                   // the server keeps a picture of the window, whatever shows of it
        bool inputHeld = false, inputStale = false; // a blended window's input shape waits; `region` is newer
    };
    bool keepsPixels(xcb_connection_t* c, quint32 window);
    std::optional<bool> m_hasComposite;
    // An X server that is a Wayland compositor's client: it draws no desktop of its own.
    bool isXwayland();
    std::optional<bool> m_xwayland;
    QPointer<PortalShortcut> m_portalShortcut; // a child of the application, gone with its session bus
    quint32 m_lastShortcutPress = 0;
    int m_lastShortcutSource = -1; // the X grab or the portal
    ShapeState& shapeOf(QWidget* window);
    QHash<const QWidget*, ShapeState> m_shapes;
    // A graphics context for each native window pictures are put into, made for its depth.
    struct Context {
        quint32 gc = 0;
        quint8 depth = 0;
    };
    QHash<quintptr, Context> m_contexts;
    Context& contextOf(xcb_connection_t* c, quint32 window);
    std::vector<quint32> m_rows;
    std::unique_ptr<SharedPixels> m_shared;      // made at the first put
    std::unique_ptr<SharedPixels> m_sharedReads; // made at the first read of the screen
    // A frame's shape and the puts after it, held until flush().
    struct FrameBatch;
    std::unique_ptr<FrameBatch> m_batch;
    void sendBatch();
    FrameBatch& openBatch(quint32 window);
    std::unique_ptr<QAbstractNativeEventFilter> m_overlayRequests;
    std::unique_ptr<GlobalShortcut> m_shortcut;
    // The root window's area, once screens are watched; empty before.
    QRect rootArea() const;
    QList<QRect> onRoot(QRect (*area)(QScreen*)) const;

    std::function<void()> m_screensChanged;
    std::unique_ptr<QAbstractNativeEventFilter> m_rootWatch;
    std::unique_ptr<QAbstractNativeEventFilter> m_topKeeper;
    std::unique_ptr<QAbstractNativeEventFilter> m_compositorWatch;
    std::unique_ptr<QAbstractNativeEventFilter> m_keyboardHold;
    bool m_watchingScreens = false;
    int m_shapesSent = 0;
};
