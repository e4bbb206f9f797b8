/*
 * Draws a bitmap or a plain colour as a layer, and answers hit and bounds queries with the same
 * transformation that painting uses. The angle, position and pivot setters store a value and call
 * Changed(); the matrix itself is rebuilt in BuildTransformation, which PrepareToPaint calls.
 * Until that has run, HitTest, ScreenBounds and Paint still work with the previous transformation.
 */
#include "GR32_RotLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TCustomAffineLayer::TCustomAffineLayer(TLayerCollection* collection) : TCustomLayer(collection) {
    Bitmap.OnChange = [this] { HandleBitmapChange(); };
    Transform.Clear();
}

void TCustomAffineLayer::HandleBitmapChange() {
    // The rectangle ends on the last pixel's index, not on the size: a 100 by 50 bitmap gives 0,
    // 0, 99, 49. ScreenBounds uses the same corners.
    Transform.SrcRect = QRectF(0, 0, Bitmap.Width() - 1, Bitmap.Height() - 1);
    Changed();
}

bool TCustomAffineLayer::HitTest(int X, int Y) const {
    if (Bitmap.Empty()) return false;
    const TPoint p = Transform.ReverseTransform(X, Y);
    // Must come before the pixel is read, since the mapped point can lie anywhere outside the
    // bitmap.
    if (p.X < 0 || p.Y < 0 || p.X >= Bitmap.Width() || p.Y >= Bitmap.Height()) return false;
    // The top byte is alpha, so with OpaqueHitsOnly a fully transparent pixel lets the hit pass.
    return !OpaqueHitsOnly || (Bitmap.Pixel(p.X, p.Y) >> 24) != 0;
}

TRect TCustomAffineLayer::ScreenBounds() const {
    if (Bitmap.Empty()) return TRect{};
    const double w = Bitmap.Width() - 1, h = Bitmap.Height() - 1;
    // After a turn any corner can be the outermost one, so all four are mapped and compared.
    const QPointF c[4] = {Transform.Transform({0, 0}), Transform.Transform({w, 0}), Transform.Transform({0, h}),
                          Transform.Transform({w, h})};
    double minX = c[0].x(), maxX = c[0].x(), minY = c[0].y(), maxY = c[0].y();
    for (const QPointF& p : c) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // Clamping comes before the cast because converting a double outside the integer range is
    // undefined.
    auto r = [](double v) { return qint32(std::clamp(std::nearbyint(v), -1e9, 1e9)); };
    // Unturned and unmoved, a width of 100 gives -0.5 and 99.5, rounded to 0 and 100; a width of
    // 99 gives 98.5, rounded to 98.
    return TRect{r(minX - 0.5), r(minY - 0.5), r(maxX + 0.5), r(maxY + 0.5)};
}

QRect TCustomAffineLayer::PaintBounds() const {
    if (FillColor != 0) return QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
    // ScreenBounds rounds half-way values to even, which can leave the last column or row of a picture outside;
    // what is painted takes a pixel more on every side.
    const TRect b = ScreenBounds();
    return b.IsEmpty() ? QRect() : QRect(b.Left - 1, b.Top - 1, b.Right - b.Left + 2, b.Bottom - b.Top + 2);
}

void TCustomAffineLayer::Paint(QPainter& p, QPoint origin) {
    if (FillColor != 0) {
        // The fill is in device pixels, so a transformation left on the painter must not shift it.
        p.resetTransform();
        p.setOpacity(1);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), QColor::fromRgba(FillColor));
        return;
    }
    if (Bitmap.Empty()) return;
    // Qt applies the left factor first: the layer's transformation, then the shift that makes
    // origin the device's zero point.
    p.setTransform(Transform.PainterTransform() * QTransform::fromTranslate(-origin.x(), -origin.y()));
    // Linear pictures also get smooth outer edges, not only smooth insides, when they turn.
    const bool linear = Bitmap.ResamplerFilter == TResamplerFilter::Linear;
    p.setRenderHint(QPainter::SmoothPixmapTransform, linear);
    p.setRenderHint(QPainter::Antialiasing, linear);
    p.setCompositionMode(Bitmap.DrawMode == TDrawMode::dmOpaque ? QPainter::CompositionMode_Source
                                                                 : QPainter::CompositionMode_SourceOver);
    p.setOpacity(Bitmap.MasterAlpha / 255.0);
    p.drawImage(QPointF(0, 0), Bitmap.Image());
}

void TRotLayer::BuildTransformation() {
    // Rotate and Translate build on the matrix already there, so without the reset each repaint
    // would turn the layer further.
    Transform.Clear();
    Transform.Rotate(Pivot.x(), Pivot.y(), Angle);
    Transform.Translate(Position.x(), Position.y());
}

void TRotLayer::SetAngle(float Value) {
    Angle = Value;
    Changed();
}

void TRotLayer::SetPosition(QPointF Value) {
    Position = Value;
    Changed();
}

void TRotLayer::SetPivot(QPointF Value) {
    Pivot = Value;
    Changed();
}
