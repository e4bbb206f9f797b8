#pragma once

#include "Layer.h"

// One colour laid over whatever is painted, such as the veil of an inactive instrument; it needs no bitmap
// and never decides how much is painted.
class VeilLayer : public Layer {
public:
    explicit VeilLayer(quint32 argb) : m_color(argb) { setCoversPaintArea(true); }

    void paint(QPainter& painter, QPoint origin) override;
    QRect paintBounds() const override;
    bool hitTest(int, int) const override { return false; }
    quint32 color() const { return m_color; }
    // The colour premultiplied, as Qt fills with it.
    quint32 fillColor() const;

private:
    quint32 m_color;
};
