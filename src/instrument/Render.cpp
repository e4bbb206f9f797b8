// Idle-time rendering: one frame per burst of input, the window's shape, the shown picture.
#include "shell/TfrmMain.h"

#include "platform/NumberFormat.h"
#include "platform/Platform.h"
#include "skins/BmpRegionUtils.h"
#include "skins/TarvelSkin.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Margin around the instrument's box kept in the smooth-edge backdrop, so small moves stay covered.
constexpr int BackdropMargin = 48;
// Time for the windows below to redraw after the instrument moved, before the desktop is looked at again.
constexpr int BackdropDelayMs = 150;

float roundThousandths(float a) { return float(std::nearbyint(double(a) * 1000.0) / 1000.0); }

bool isRightAngle(float a) {
    const double r = std::nearbyint(double(a));
    if (std::fabs(r) > 2e9) return false;
    return double(a) / 90.0 == double(qint64(r) / 90);
}

TRect unionRect(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

// The read-out text: drawn white on black, that intensity is the coverage of the font colour.
void drawReadout(TBitmap32& bmp, const QString& text, quint32 background) {
    bmp.Clear(background);
    if (bmp.Empty() || text.isEmpty()) return;
    QImage coverage(bmp.Width(), bmp.Height(), QImage::Format_Grayscale8);
    coverage.fill(0);
    const QFontMetrics fm(bmp.Font);
    const int x = std::max(1, int(std::nearbyint(bmp.Width() / 2.0 - fm.horizontalAdvance(text) / 2.0 - 1)));
    {
        QPainter p(&coverage);
        p.setFont(bmp.Font);
        p.setPen(Qt::white);
        p.drawText(x, fm.ascent(), text);
    }
    const quint32 rgb = bmp.FontColor & 0x00ffffffu;
    for (int y = 0; y < bmp.Height(); ++y) {
        const uchar* c = coverage.constScanLine(y);
        quint32* d = bmp.ScanLine(y);
        for (int i = 0; i < bmp.Width(); ++i) {
            const quint32 a = c[i];
            if (a == 0) continue;
            const quint32 da = d[i] >> 24;
            if (da == 0) {
                d[i] = (a << 24) | rgb;
                continue;
            }
            // Straight-alpha "over" of the font colour at coverage a.
            const quint32 outA = a + da * (255 - a) / 255;
            auto ch = [&](int shift) {
                const quint32 s = (rgb >> shift) & 0xff, t = (d[i] >> shift) & 0xff;
                return ((s * a + t * da * (255 - a) / 255) / outA) & 0xff;
            };
            d[i] = (outA << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
    }
    bmp.Changed();
}

} // namespace

bool TfrmMain::HasLayers() const { return Src.Layers.Count() > 0; }

bool TfrmMain::IsForeground() const { return platform().isForeground(this); }

QPointF TfrmMain::PivotPoint() const {
    const QPointF p = BaseLayer ? BaseLayer->Pivot : QPointF(0, 0);
    return QPointF(State.BaseX + p.x(), State.BaseY + p.y());
}

void TfrmMain::ApplyStickyAngles() {}

void TfrmMain::AppIdle() {
    if (m_inIdle || !HasLayers()) return;
    m_inIdle = true;
    if (State.RedrawPending || (InactiveOverlayLayer && IsForeground() == InactiveOverlayLayer->Visible()))
        RenderFrame();
    if (State.BlitPending) BlitFrame();
    m_inIdle = false;
}

void TfrmMain::PlaceButtonLayers(TRotLayer* NormalL, TRotLayer* DownL, TRotLayer* OverL, const TRectPlus& Rect) {
    if (!NormalL || !DownL || !OverL) return;
    NormalL->SetPosition(QPointF(ButtonX(Rect, Layout), ButtonY(Rect, Layout)));
    if (!Rect.OnBase()) {
        const QPointF pivot = PivotPoint();
        NormalL->SetPivot(pivot - NormalL->Position);
        NormalL->SetAngle(Rect.OnSlideA() ? -State.AngleA : -State.AngleB);
    }
    for (TRotLayer* l : {DownL, OverL}) {
        l->SetPosition(NormalL->Position);
        l->SetPivot(NormalL->Pivot);
        l->SetAngle(NormalL->Angle);
    }
}

void TfrmMain::RenderFrame() {
    TTarvelSkin& skin = *Skins->Skin;
    InstrumentState& s = State;

    // 1. The window follows the desktop.
    DesktopRect = platform().virtualDesktop();
    if (geometry() != DesktopRect) setGeometry(DesktopRect);
    Src.Size = DesktopRect.size();

    // 2. Lengths: below 1 is 0, above the bound is the bound, then whole pixels.
    for (float* m : {&s.MeasurementA, &s.MeasurementB}) {
        if (*m < 1) *m = 0;
        if (*m > float(s.MaxSlideLength)) *m = float(s.MaxSlideLength);
        *m = float(roundHalfEven(*m));
    }
    // 3. Sticky angles while dragging.
    ApplyStickyAngles();
    // 4. Angles to thousandths.
    s.AngleA = roundThousandths(s.AngleA);
    s.AngleB = roundThousandths(s.AngleB);

    // 5. The reading.
    if (!s.ValueEntryActive) {
        s.ReadoutText = Units->FormatReading(double(s.MeasuredAngle()));
        const QString caption =
            QStringLiteral("Tarvel ") + s.ReadoutText + QStringLiteral(" ") + Units->GetName(Units->SelectedUnit);
        TBNArea1->setTip(caption);
        if (caption != m_title) {
            m_title = caption;
            setWindowTitle(caption);
        }
    }

    Src.BeginUpdate();
    // 7. Right angles draw nearest-neighbour, so they stay crisp.
    const bool right = isRightAngle(s.AngleA) && isRightAngle(s.AngleB);
    if (!s.AxisAligned && right) {
        s.AxisAligned = true;
        for (int i = 0; i < Src.Layers.Count(); ++i) {
            auto* l = static_cast<TRotLayer*>(Src.Layers.Items(i));
            l->SavedFilter = l->Bitmap.ResamplerFilter;
            l->Bitmap.ResamplerFilter = TResamplerFilter::Nearest;
        }
    } else if (s.AxisAligned && !right) {
        s.AxisAligned = false;
        for (int i = 0; i < Src.Layers.Count(); ++i) {
            auto* l = static_cast<TRotLayer*>(Src.Layers.Items(i));
            l->Bitmap.ResamplerFilter = l->SavedFilter;
        }
    }

    // 8. Base, slides and colour bars.
    const QPointF pivot = PivotPoint();
    const double px = pivot.x(), py = pivot.y();
    const double cx = skin.SlideCenter.X - skin.SlideRect.Left, cy = skin.SlideCenter.Y - skin.SlideRect.Top;
    BaseLayer->SetPosition(QPointF(s.BaseX, s.BaseY));
    const auto placeSlide = [&](TRotLayer* slide, TRotLayer* bar, float length, float angle, quint32 color) {
        slide->SetPosition(QPointF(px - cx + length, py - cy));
        slide->SetPivot(QPointF(cx - length, cy));
        slide->SetAngle(-angle);
        if (!bar) return;
        const int k = Options->ColorBars ? 1 : 2;
        // Only the part up to the slide's end can hold colour; the rest of the bar is transparent.
        const int width = std::clamp(int(length) + skin.SlideEdge, 1, std::max(1, s.MaxSlideLength));
        bar->Bitmap.SetSize(width, Options->ColorBars ? 3 : 5);
        const quint32 pixel = TTarvelSkin::ColorToPixel(color);
        bar->Bitmap.Clear(pixel & 0x00ffffffu);
        bar->Bitmap.FillRect(skin.BaseEdge, 1, int(length) + skin.SlideEdge, Options->ColorBars ? 2 : 4, pixel);
        bar->SetPosition(QPointF(px - cx, py - k));
        bar->SetPivot(QPointF(cx, k));
        bar->SetAngle(-angle);
    };
    placeSlide(SlideALayer, ColorBarALayer, s.MeasurementA, s.AngleA, skin.GetSlideAColor());
    placeSlide(SlideBLayer, ColorBarBLayer, s.MeasurementB, s.AngleB, skin.GetSlideBColor());

    // 9. The read-out.
    if (ReadoutLayer) {
        ReadoutLayer->SetPosition(QPointF(ButtonX(skin.SizeRect, Layout), ButtonY(skin.SizeRect, Layout)));
        if (s.ReadoutText != m_readoutDrawn || ReadoutLayer->Bitmap.Empty()) {
            // The background is the colour value taken as a pixel as it stands: transparent, channels swapped.
            drawReadout(ReadoutLayer->Bitmap, s.ReadoutText, skin.GetFontColorBack());
            m_readoutDrawn = s.ReadoutText;
        }
        ReadoutLayer->SetPivot(pivot - ReadoutLayer->Position);
        if (skin.SizeRect.OnSlideA()) ReadoutLayer->SetAngle(-s.AngleA);
        if (skin.SizeRect.OnSlideB()) ReadoutLayer->SetAngle(-s.AngleB);
    }

    // 10. Buttons.
    for (int b = 0; b < TTarvelSkin::ButtonCount; ++b)
        PlaceButtonLayers(ButtonLayers[b][lkNormal], ButtonLayers[b][lkDown], ButtonLayers[b][lkOver], skin.Button(b));

    // 11. Region pass: the instrument over the key colour.
    const quint32 trans = TTarvelSkin::ColorToPixel(skin.GetTransColor());
    Src.Color = trans;
    if (BackdropLayer) BackdropLayer->SetVisible(false);
    InactiveOverlayLayer->SetVisible(false);
    Src.EndUpdate();
    Src.Repaint();

    // 12. What the visible layers cover.
    TRect bounds;
    for (int i = 0; i < Src.Layers.Count(); ++i) {
        auto* l = static_cast<TRotLayer*>(Src.Layers.Items(i));
        if ((l->Visible() || l == BaseLayer) && !l->CoversPaintArea) bounds = unionRect(bounds, l->ScreenBounds());
    }
    // 13. An instrument entirely off the image comes back to the middle of the screen.
    const int w = Src.Size.width(), h = Src.Size.height();
    if (bounds.Top > h || bounds.Bottom < 0 || bounds.Left > w || bounds.Right < 0) {
        CenterOnScreen();
        return;
    }
    // 14. Clamped to the image.
    bounds.Left = std::clamp(bounds.Left, 0, std::max(0, w - 1));
    bounds.Top = std::clamp(bounds.Top, 0, std::max(0, h - 1));
    bounds.Right = std::clamp(bounds.Right, 0, w);
    bounds.Bottom = std::clamp(bounds.Bottom, 0, h);
    s.FrameBounds = bounds;

    // 15-16. The window region: every pixel of the box that is not exactly the key colour. The region pass's
    // buffer covers exactly the box, so it is scanned where it is.
    const QRect buf = Src.BufferRect();
    WindowRegion = BitmapToRegion(Src.Buffer(),
                                  TRect{bounds.Left - buf.left(), bounds.Top - buf.top(), bounds.Right - buf.left(),
                                        bounds.Bottom - buf.top()},
                                  skin.GetTransColor(), 0, 0, 0, buf.topLeft());

    // 17. Display pass: edges blend with the bleed colour or the desktop behind.
    if (!s.AxisAligned) {
        if (Options->HighQuality && !Options->SmoothEdges) {
            Src.Color = TTarvelSkin::ColorToPixel(skin.GetBleedColor());
            Src.Repaint();
        } else if (Options->SmoothEdges && BackdropLayer) {
            // Where no desktop has been seen yet, the bleed colour rather than the key colour.
            Src.Color = TTarvelSkin::ColorToPixel(skin.GetBleedColor());
            const QRect wanted =
                bounds.toQRect().adjusted(-BackdropMargin, -BackdropMargin, BackdropMargin, BackdropMargin);
            if (!EdgeBackdrop.rect.contains(wanted.intersected(QRect(QPoint(0, 0), Src.Size)))) {
                WindowPicture grown;
                grown.rect = wanted.intersected(QRect(QPoint(0, 0), Src.Size));
                grown.bitmap.SetSize(grown.rect.width(), grown.rect.height());
                grown.bitmap.Clear(Src.Color);
                if (!EdgeBackdrop.bitmap.Empty())
                    grown.bitmap.Draw(EdgeBackdrop.rect.left() - grown.rect.left(),
                                      EdgeBackdrop.rect.top() - grown.rect.top(), EdgeBackdrop.bitmap);
                EdgeBackdrop = std::move(grown);
                BackdropLayer->Bitmap.Assign(EdgeBackdrop.bitmap.Image());
                BackdropLayer->SetPosition(EdgeBackdrop.rect.topLeft());
            }
            BackdropLayer->SetVisible(true);
            Src.Repaint();
        }
    }

    // 18. The veil while another window is active: one colour over the box, on top of everything.
    if (!IsForeground()) {
        InactiveOverlayLayer->SetVisible(true);
        InactiveOverlayLayer->Paint(Src.Buffer(), buf.topLeft());
    }

    // 19-20. The picture first, then the outline that reveals it, so no stale pixel shows for a moment.
    BlitFrame();
    m_shape = WindowRegion;
    platform().setWindowShape(this, m_shape);

    s.RedrawPending = false;
    s.StoreTo(*Options);
    ++FramesRendered;
    if (Options->SmoothEdges) BackdropTimer.start(BackdropDelayMs);
}

void TfrmMain::BlitFrame() {
    if (Src.NeedsRepaint()) Src.Repaint();
    const QRect old = VisibleRect;
    const QRect frame = State.FrameBounds.toQRect();
    const QRect buf = Src.BufferRect();
    VisibleRect = frame.intersected(buf);
    if (VisibleRect.isEmpty()) {
        VisibleFrame = QImage();
    } else {
        VisibleFrame = Src.Buffer().Image().copy(VisibleRect.translated(-buf.topLeft()));
    }
    State.BlitPending = false;
    const QRect dirty = old.united(VisibleRect);
    if (!dirty.isEmpty()) repaint(dirty);
}

void TfrmMain::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    if (!VisibleFrame.isNull() && area.intersects(VisibleRect)) p.drawImage(VisibleRect.topLeft(), VisibleFrame);
    // Outside the frame the window shows nothing (its shape cuts it away); keep that area plain.
    const QRegion rest = QRegion(area).subtracted(QRegion(VisibleRect));
    for (const QRect& r : rest) p.fillRect(r, Qt::white);
}

void TfrmMain::CaptureBackdrop(const QRect& area, bool instrumentShown) {
    if (!Skins || !Skins->Skin || !BackdropLayer) return;
    TTarvelSkin& skin = *Skins->Skin;
    const QRect image(QPoint(0, 0), Src.Size.isEmpty() ? DesktopRect.size() : Src.Size);
    const QRect wanted =
        area.adjusted(-BackdropMargin, -BackdropMargin, BackdropMargin, BackdropMargin).intersected(image);
    if (wanted.isEmpty()) return;
    const quint32 trans = TTarvelSkin::ColorToPixel(skin.GetTransColor());
    const quint32 bleed = TTarvelSkin::ColorToPixel(skin.GetBleedColor());
    TBitmap32 none;
    const TBitmap32& frame = instrumentShown ? Src.Buffer() : none;
    const QRect frameRect = instrumentShown ? Src.BufferRect() : QRect();
    WindowPicture target;
    CaptureDesktopBackdrop(EdgeBackdrop, target, frame, frameRect, trans, DesktopRect.topLeft(), wanted, bleed);
    BackdropLayer->Bitmap.Assign(EdgeBackdrop.bitmap.Image());
    BackdropLayer->SetPosition(EdgeBackdrop.rect.topLeft());
}

void TfrmMain::RefreshBackdrop() {
    if (!BackdropLayer || !HasLayers() || State.RedrawPending || !isVisible()) return;
    TTarvelSkin& skin = *Skins->Skin;
    // The mask is the instrument over the key colour, as the region pass painted it.
    const bool veil = InactiveOverlayLayer->Visible();
    Src.Color = TTarvelSkin::ColorToPixel(skin.GetTransColor());
    BackdropLayer->SetVisible(false);
    InactiveOverlayLayer->SetVisible(false);
    Src.Repaint();
    CaptureBackdrop(State.FrameBounds.toQRect(), true);
    Src.Color = TTarvelSkin::ColorToPixel(skin.GetBleedColor());
    BackdropLayer->SetVisible(!State.AxisAligned);
    Src.Repaint();
    if (veil) {
        InactiveOverlayLayer->SetVisible(true);
        InactiveOverlayLayer->Paint(Src.Buffer(), Src.BufferRect().topLeft());
    }
    BlitFrame();
}
