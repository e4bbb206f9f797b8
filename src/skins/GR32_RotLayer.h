#pragma once

#include <QPointF>

#include "platform/AffineTransformation.h"
#include "platform/Bitmap32.h"
#include "platform/CustomLayer.h"
#include "platform/Types.h"

// A layer that owns a bitmap and draws it through an affine transformation, testing hits against its pixels.
class TCustomAffineLayer : public TCustomLayer {
public:
    explicit TCustomAffineLayer(TLayerCollection* collection);

    bool HitTest(int X, int Y) const override;
    void Paint(QPainter& painter, QPoint origin) override;
    void PrepareToPaint() override { BuildTransformation(); }
    QRect PaintBounds() const override;
    // The image rectangle the bitmap covers under the transformation as last built.
    TRect ScreenBounds() const;
    virtual void BuildTransformation() {}

    bool OpaqueHitsOnly = false;
    TAffineTransformation Transform;
    QPointF Pivot{0, 0};
    TBitmap32 Bitmap;
    TResamplerFilter SavedFilter = TResamplerFilter::Nearest;
    // When not 0, the layer is a plain colour over whatever is painted (the inactive veil) and needs no bitmap.
    quint32 FillColor = 0;

protected:
    void HandleBitmapChange();
};

// Turned by Angle degrees (counter-clockwise on screen) about Pivot, then moved by Position.
class TRotLayer : public TCustomAffineLayer {
public:
    explicit TRotLayer(TLayerCollection* collection) : TCustomAffineLayer(collection) {}

    void BuildTransformation() override;
    void SetAngle(float Value);
    void SetPosition(QPointF Value);
    void SetPivot(QPointF Value);

    QPointF Position{0, 0};
    float Angle = 0;
};
