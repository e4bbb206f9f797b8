#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "core/Region.h"
#include "platform/WindowPlacement.h"

class KeyboardController;
class PointerController;

// The one frameless window over the whole virtual desktop, cut to the instrument's outline. It paints the
// last frame, sends the outline and forwards what the user does; it decides nothing itself. Everything it
// takes and gives is in desktop coordinates (see WindowPlacement), wherever its native window lies.
class InstrumentWindow : public QWidget {
    Q_OBJECT
public:
    InstrumentWindow();

    // Where mouse and key input go.
    void setPointerController(PointerController* pointer);
    void setKeyboardController(KeyboardController* keyboard);

    // Shows the window over the desktop (screen coordinates) with its tool-window states, in front, active.
    void showOverDesktop(const QRect& desktop);
    // Keeps the window over the desktop as monitors come and go.
    void followDesktop(const QRect& desktop);
    // Where the desktop and the window lie on the screen.
    const WindowPlacement& placement() const { return m_placement; }

    // Cuts the window to `outline`; an empty outline hides everything.
    void setShape(const Region& outline);
    const Region& shape() const { return m_shape; }

    // Shows `picture` at `rect`.
    void showFrame(QImage picture, const QRect& rect);
    // Gives up the shown picture's pixels for the next frame to paint into; showFrame() follows at once.
    QImage takeFrame() { return std::move(m_frame); }
    // Lays `part` into the shown picture at `at` and shows it.
    void updateFrame(const QImage& part, QPoint at);
    const QImage& frame() const { return m_frame; }
    QRect frameRect() const { return m_frameRect; }

signals:
    // The user or the system asked to close the window; the window stays until told otherwise.
    void closeRequested();
    // A right click at `pos`.
    void contextMenuRequested(QPoint pos);
    // The window became the active one, or another one did.
    void activationChanged(bool active);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void showHint(const QPoint& globalPos);
    void followHint();
    void followPlacement(QPoint desktopOrigin);

    QPointer<PointerController> m_pointer;
    QPointer<KeyboardController> m_keyboard;
    WindowPlacement m_placement;
    Region m_shape;
    QImage m_frame;
    QRect m_frameRect;
};
