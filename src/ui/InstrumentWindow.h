#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "core/Region.h"
#include "platform/WindowPlacement.h"
#include "render/FramePicture.h"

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

    // Blended, the window shows its pictures with their alpha over what lies behind (a compositor blends them)
    // and the outline only takes the clicks; shaped, the outline cuts the window. The next frame shows the
    // whole picture the new way.
    void setBlended(bool blended);
    // Where clicks outside the input shape are not let through (Xwayland), the window is no larger than the
    // outline's box, and moves with it: the desktop around the instrument stays the user's.
    void setFollowsOutline(bool follows);
    bool isBlended() const { return m_blended; }

    // Shows `picture`, whose pieces lie in desktop coordinates, and hands back the picture shown before.
    void showFrame(FramePicture& picture);
    // The same with the picture's outline: the window's shape first, then what changed.
    void showFrame(FramePicture& picture, const Region& outline);
    // Lays `part` into the shown picture at `at` and shows it.
    void updateFrame(const QImage& part, QPoint at);
    const FramePicture& frame() const { return m_frame; }
    QRect frameRect() const { return m_frameRect; }
    // The window paints itself: nothing of Qt's, such as a backing store as large as the window, stands between.
    QPaintEngine* paintEngine() const override { return nullptr; }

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
    void put(const QRegion& area);
    // Puts the part of piece `p` within `from`..`to`, banded rectangles (desktop coordinates).
    // `slack`: the pixels a request may carry beyond what it must, before it is split; by default what suits the
    // outline's length. A blended window is not clipped by its outline, but each pixel it sends a compositor
    // draws again: there requests stay tight.
    void putPart(const FramePicture::Piece& p, const QRect* from, const QRect* to, qint64 slack = -1);
    static constexpr qint64 BlendedSlack = 512;
    // Puts what changed in each piece painted again in the place of an old one (new and old piece indexes).
    void putChanges(const std::vector<FramePicture::Piece>& before,
                    const std::vector<std::pair<size_t, size_t>>& repainted);

    QPointer<PointerController> m_pointer;
    QPointer<KeyboardController> m_keyboard;
    WindowPlacement m_placement;
    Region m_shape;
    QVector<QRect> m_shapeRects;   // the same as rectangles, for the pieces to be cut to
    Region m_lost;                 // what the window lost of the frame shown while its outline changed
    QVector<QRect> m_lostRects;    // the same as rectangles
    QVector<QRect> m_changeRects;  // on a blended window, where the old or the new outline lies
    bool m_outlineChanged = false; // on a shaped window: the frame's outline differs from the one shown before,
    Region m_shownBefore;          // which is this
    FramePicture m_frame;
    bool m_shapeFitsFrame = false; // the shape sent is the outline of m_frame
    bool m_blended = false;
    bool m_followsOutline = false;
    void fitTo(const Region& outline);
    bool m_putAll = false; // the next frame goes whole, whatever was shown before
    QRect m_frameRect;
};
