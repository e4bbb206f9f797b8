#pragma once

#include "QtPlatform.h"

#include <memory>

class WaylandOverlay;

// The desktop of a Wayland compositor with a layer shell: the instrument's window is the compositor's
// overlay (WaylandOverlay); menus, dialogs, the loupe and the tray go through Xwayland as on X11. Without a
// compositor to reach, everything stays as QtPlatform does it.
class LayerShellPlatform : public QtPlatform {
public:
    LayerShellPlatform();
    ~LayerShellPlatform() override;

    QPoint cursorPos() override;
    Qt::KeyboardModifiers keyboardModifiers() override;
    Qt::KeyboardModifiers lastModifiers() override;
    quint32 baseKeySym(quint32 nativeScanCode) override;
    void makeInstrumentOverlay(QWidget* window) override;
    void prepareToolWindow(QWidget* window) override;
    QPoint windowOrigin(QWidget* window) override;
    void setStayOnTop(QWidget* window, bool onTop) override;
    void stackUnderActiveWindow(QWidget* window) override;
    void stackUnder(QWidget* window, QWidget* above) override;
    void keepOnTop(QWidget* window, std::function<bool()> wanted) override;
    Region setWindowShape(QWidget* window, const Region& region, Uncovered uncovered) override;
    QImage grabScreen(const QRect& screenRect) override;
    QList<QImage> grabScreens(const QList<QRect>& screenRects) override;
    bool isCompositing() override;
    bool canReadDesktop() override;
    bool focusFlickersOnPress() override;
    void takeKeyboard(QWidget* window, quint32 time) override;
    bool honoursInputShape() override;
    void watchCompositing(std::function<void()> changed) override;
    void setBlended(QWidget* window, bool blended) override;
    void clearArea(QWidget* window, const QVector<QRect>& windowRects) override;
    void holdInputShape(QWidget* window, bool hold) override;
    void setClickThrough(QWidget* window, bool through) override;
    void putImage(QWidget* window, const QImage& image, const QRect& source, QPoint windowPos) override;
    void flush() override;
    void cursorChanged() override;
    bool isForeground(const QWidget* window) override;

    // Whether the compositor was reached and the instrument shows as its overlay.
    bool overlays() const { return bool(m_overlay); }

private:
    bool isOverlay(const QWidget* window) const;
    std::unique_ptr<WaylandOverlay> m_overlay;
};
