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
        // Only the part up to the slide's end can hold colour; the rest of the bar is transparent. Skin values
        // may be anything, so the sums are taken wide and clamped to the bar.
        const int full = std::max(1, s.MaxSlideLength);
        const int end = int(std::clamp<qint64>(qint64(length) + skin.SlideEdge, 0, full));
        const int begin = int(std::clamp<qint64>(skin.BaseEdge, 0, full));
        bar->Bitmap.SetSize(std::max(1, end), Options->ColorBars ? 3 : 5);
        const quint32 pixel = TTarvelSkin::ColorToPixel(color);
        bar->Bitmap.Clear(pixel & 0x00ffffffu);
        bar->Bitmap.FillRect(begin, 1, end, Options->ColorBars ? 2 : 4, pixel);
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

    // 11. Region pass. The instrument is painted over nothing, so each pixel's alpha tells whether anything
    // lies there; that is the set of pixels that would differ from the key colour if it were the background.
    Src.Color = 0;
    if (BackdropLayer) BackdropLayer->SetVisible(false);
    InactiveOverlayLayer->SetVisible(false);
    Src.EndUpdate();
    Src.Repaint();

    // 12. What the visible layers cover (each a pixel more on every side, see PaintBounds).
    const QRect covered = Src.LayerBounds();
    TRect bounds = covered.isEmpty() ? TRect{}
                                     : TRect{covered.left(), covered.top(), covered.right() + 1, covered.bottom() + 1};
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

    // 15-16. The window region, scanned in the region pass's buffer, which covers exactly the box.
    const QRect buf = Src.BufferRect();
    WindowRegion = CoverageToRegion(Src.Buffer(),
                                    TRect{bounds.Left - buf.left(), bounds.Top - buf.top(), bounds.Right - buf.left(),
                                          bounds.Bottom - buf.top()},
                                    buf.topLeft());

    // 17-18. Display pass and the veil.
    ComposeDisplay(!IsForeground());

    // 19-20. The picture first, then the outline that reveals it, so no stale pixel shows for a moment.
    BlitFrame();
    m_shape = WindowRegion;
    platform().setWindowShape(this, m_shape);

    s.RedrawPending = false;
    s.StoreTo(*Options);
    ++FramesRendered;
    if (Options->SmoothEdges) BackdropTimer.start(BackdropDelayMs);
}

void TfrmMain::ComposeDisplay(bool veiled) {
    // The key colour never shows: below the top quality edges blend with the skin's bleed colour, in the top
    // quality with the desktop behind the instrument.
    TTarvelSkin& skin = *Skins->Skin;
    const quint32 bleed = TTarvelSkin::ColorToPixel(skin.GetBleedColor());
    const QRect buf = Src.BufferRect();
    if (Options->SmoothEdges && BackdropLayer) {
        const QRect wanted = buf.adjusted(-BackdropMargin, -BackdropMargin, BackdropMargin, BackdropMargin)
                                 .intersected(QRect(QPoint(0, 0), Src.Size));
        // A part of the desktop not seen yet: look now, while the screen still shows the last frame.
        if (!EdgeBackdrop.rect.contains(wanted)) CaptureBackdrop(buf);
        ComposeOver(Src.Buffer(), buf.topLeft() - EdgeBackdrop.rect.topLeft(), EdgeBackdrop.bitmap, bleed);
    } else {
        ComposeOver(Src.Buffer(), bleed);
    }
    // The veil is one colour on top of everything: laid over the box, not painted as a picture.
    InactiveOverlayLayer->SetVisible(veiled);
    if (veiled && !Src.Buffer().Empty()) {
        QPainter p(&Src.Buffer().Image());
        InactiveOverlayLayer->Paint(p, buf.topLeft());
    }
    Src.MarkPainted();
}

void TfrmMain::RepaintDisplay() {
    const bool veiled = InactiveOverlayLayer->Visible();
    InactiveOverlayLayer->SetVisible(false);
    Src.Color = 0;
    Src.Repaint();
    ComposeDisplay(veiled);
}

void TfrmMain::BlitFrame() {
    if (Src.NeedsRepaint()) RepaintDisplay();
    const QRect old = VisibleRect;
    const QRect frame = State.FrameBounds.toQRect();
    const QRect buf = Src.BufferRect();
    VisibleRect = frame.intersected(buf);
    if (VisibleRect.isEmpty()) {
        VisibleFrame = QImage();
    } else if (VisibleRect == buf) {
        // The buffer covers exactly the frame: hand it over and paint the next frame into the previous one,
        // which saves a copy of the box and an allocation.
        Src.SwapBuffer(VisibleFrame);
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

void TfrmMain::CaptureBackdrop(const QRect& area) {
    if (!Skins || !Skins->Skin || !BackdropLayer) return;
    TTarvelSkin& skin = *Skins->Skin;
    const QRect image(QPoint(0, 0), Src.Size.isEmpty() ? DesktopRect.size() : Src.Size);
    const QRect wanted =
        area.adjusted(-BackdropMargin, -BackdropMargin, BackdropMargin, BackdropMargin).intersected(image);
    if (wanted.isEmpty()) return;
    const quint32 trans = TTarvelSkin::ColorToPixel(skin.GetTransColor());
    // What the screen shows of the instrument right now is the shape last sent; those pixels are its own.
    TBitmap32 shown;
    shown.SetSize(wanted.width(), wanted.height());
    shown.Clear(trans);
    if (isVisible())
        for (const QRect& r : m_shape.rects()) {
            const QRect part = r.intersected(wanted).translated(-wanted.topLeft());
            if (!part.isEmpty())
                shown.FillRect(part.left(), part.top(), part.right() + 1, part.bottom() + 1, trans ^ 0x00ffffffu);
        }
    WindowPicture target;
    CaptureDesktopBackdrop(EdgeBackdrop, target, shown, wanted, trans, DesktopRect.topLeft(), wanted,
                           TTarvelSkin::ColorToPixel(skin.GetBleedColor()));
}

void TfrmMain::RefreshBackdrop() {
    if (!BackdropLayer || !HasLayers() || State.RedrawPending || !isVisible()) return;
    CaptureBackdrop(State.FrameBounds.toQRect());
    RepaintDisplay();
    BlitFrame();
}
