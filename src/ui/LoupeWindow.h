#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "core/Region.h"

// The loupe's own window: round, above the instrument, never taking the keyboard, and letting every click and
// scroll through to what lies below. It shows the picture it is given and decides nothing.
class LoupeWindow : public QWidget {
    Q_OBJECT
public:
    LoupeWindow();

    // Shows `picture` over `screenRect` (screen pixels), cut to `shape` (window pixels).
    void showPicture(QImage picture, const QRect& screenRect, const Region& shape);
    // Hides the window and lets its picture go.
    void hideLoupe();
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    Region m_shape;
};
