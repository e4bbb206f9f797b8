#include "LoupeWindow.h"

#include "platform/Platform.h"

#include <QPaintEvent>
#include <QPainter>

LoupeWindow::LoupeWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setWindowTitle(tr("Loupe"));
    platform().makeOverlay(this);
    // Shown beside the point while the instrument keeps the keyboard and the pointer.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
}

void LoupeWindow::showPicture(QImage picture, const QRect& screenRect, const Region& shape) {
    if (size() != screenRect.size()) resize(screenRect.size());
    if (pos() != screenRect.topLeft()) move(screenRect.topLeft());
    m_picture = std::move(picture);
    if (shape != m_shape || !isVisible()) {
        m_shape = shape;
        platform().setWindowShape(this, m_shape, Uncovered::Exposed);
    }
    if (!isVisible()) {
        // Shaped and click-through before it maps, so no square of it ever shows or takes a click.
        platform().setClickThrough(this, true);
        platform().prepareToolWindow(this);
        show();
    }
    // The instrument raises itself when it is activated; the loupe stays above it.
    raise();
    repaint();
}

void LoupeWindow::hideLoupe() {
    hide();
    m_picture = QImage();
}

void LoupeWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_picture.isNull())
        p.fillRect(event->rect(), Qt::transparent);
    else
        p.drawImage(event->rect().topLeft(), m_picture, event->rect());
}
