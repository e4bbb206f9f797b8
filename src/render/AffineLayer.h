#pragma once

#include "AffineMap.h"
#include "Bitmap.h"
#include "Layer.h"
#include "core/Rect.h"

// A layer that owns a bitmap and draws it through an affine map, testing hits against its pixels.
class AffineLayer : public Layer {
public:
    bool hitTest(int x, int y) const override;
    void paint(QPainter& painter, QPoint origin) override;
    // Turned or slanted pictures blended over what is there, and smoothed ones whose rim is clear.
    bool paintInto(QImage& device, QPoint origin, TouchedColumns* touched) override;
    void prepareToPaint() override { buildTransformation(); }
    QRect paintBounds() const override;
    std::pair<int, int> rowExtent(int top, int bottom) const override;
    std::optional<PaintKey> paintKey() const override;
    // The image rectangle the bitmap covers under the map as last built.
    Rect screenBounds() const;
    virtual void buildTransformation() {}

    Bitmap& bitmap() { return m_bitmap; }
    const Bitmap& bitmap() const { return m_bitmap; }
    const AffineMap& transform() const { return m_transform; }
    // Only pixels with some alpha hit; otherwise the whole bitmap does.
    bool opaqueHitsOnly() const { return m_opaqueHitsOnly; }
    void setOpaqueHitsOnly(bool on) { m_opaqueHitsOnly = on; }

protected:
    AffineMap m_transform;

private:
    // The bands a smoothed draw through `t` onto a device `width` pixels wide goes in.
    struct SmoothBands {
        int rows;
        int columns;
    };
    static SmoothBands smoothBands(const QTransform& t, int width);
    // Without antialiasing a draw gives a span a row; bands this tall stay on the painting thread.
    static constexpr int PlainBandRows = 64;
    // Where the bitmap lies under the map, worked out once per map: frames ask for every band of rows.
    struct Placement {
        AffineMap map;
        QSize size;
        bool known = false;
        Rect screen;
        QPointF corners[4]; // of the bitmap's rectangle as QPainter fills it
    };
    const Placement& placement() const;

    // What a draw takes from the bitmap, made again when its pixels change.
    struct Source {
        qint64 key = 0;
        QImage premultiplied;
        bool clearRim = false; // every pixel on the rim is fully transparent
    };
    const Source& source() const;
    // The picture in the device's own format, made once for each picture.
    const QImage& premultiplied() const;

    Bitmap m_bitmap;
    mutable Source m_source;
    bool m_opaqueHitsOnly = false;
    mutable Placement m_placement;
};
