#include "InstrumentWindow.h"

#include "AppIcon.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>

InstrumentWindow::InstrumentWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Tarvel"));
    setWindowIcon(appIcon());
    // The window shows only what the frames paint; nothing may erase it first.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void InstrumentWindow::showOverDesktop(const QRect& desktop) {
    setGeometry(desktop);
    platform().setWindowShape(this, m_shape);
    platform().prepareToolWindow(this);
    show();
    // Showing can re-create the native window; these land on whichever window is live now.
    platform().setWindowShape(this, m_shape);
    platform().prepareToolWindow(this);
    // Window managers may place a new window where they like; the instrument needs the desktop's corner.
    move(desktop.topLeft());
    // A program just started (or brought back) is the one the user is working with.
    activateWindow();
}

void InstrumentWindow::followDesktop(const QRect& desktop) {
    if (geometry() != desktop) setGeometry(desktop);
}

void InstrumentWindow::setShape(const Region& outline) {
    m_shape = outline;
    platform().setWindowShape(this, m_shape);
}

void InstrumentWindow::showFrame(QImage picture, const QRect& rect) {
    const QRect dirty = m_frameRect.united(rect);
    m_frame = std::move(picture);
    m_frameRect = m_frame.isNull() ? QRect() : rect;
    if (!dirty.isEmpty()) repaint(dirty);
}

void InstrumentWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}

void InstrumentWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    if (!m_frame.isNull() && area.intersects(m_frameRect)) p.drawImage(m_frameRect.topLeft(), m_frame);
    // Outside the frame the window shows nothing (its shape cuts it away); keep that area plain.
    const QRegion rest = QRegion(area).subtracted(QRegion(m_frameRect));
    for (const QRect& r : rest) p.fillRect(r, Qt::white);
}
