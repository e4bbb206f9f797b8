#include "FrameRenderer.h"

#include "DesktopBackdrop.h"
#include "InstrumentScene.h"
#include "PixelOps.h"

#include <QPainter>

#include <algorithm>

bool FrameRenderer::paintOutline(InstrumentScene& scene) {
    Compositor& c = scene.compositor();
    // The instrument is painted over nothing, so each pixel's alpha tells whether anything lies there.
    c.setBackground(0);
    if (scene.backdrop()) scene.backdrop()->setVisible(false);
    if (scene.veil()) scene.veil()->setVisible(false);
    c.repaint();

    // Each layer's bounds take a pixel more on every side (see AffineLayer::paintBounds()).
    const QRect covered = c.layerBounds();
    Rect box = covered.isEmpty() ? Rect{} : Rect::fromQRect(covered);
    const int w = c.size().width(), h = c.size().height();
    if (box.top > h || box.bottom < 0 || box.left > w || box.right < 0) return false;
    box.left = std::clamp(box.left, 0, std::max(0, w - 1));
    box.top = std::clamp(box.top, 0, std::max(0, h - 1));
    box.right = std::clamp(box.right, 0, w);
    box.bottom = std::clamp(box.bottom, 0, h);
    m_box = box;

    m_outline = c.coveredRegion(box.toQRect());
    // Bounds that reach the image need not bring a pixel with them: the extra pixel around them, the corner of a
    // turned slide's box or of a round base's square. Shown, such an outline would hide the whole instrument.
    return !m_outline.isEmpty();
}

namespace {

// The key colour never shows: edges blend with the bleed colour, or with the desktop behind. The veil is one
// colour on top of everything, laid over the picture rather than painted as one.
void layRunsUnder(Bitmap& picture, QPoint at, std::span<const CoveredRun> runs, std::optional<quint32> bleed,
                  const DesktopBackdrop* backdrop) {
    if (!bleed) return;
    if (backdrop) {
        backdrop->layRunsUnder(picture, at, runs, *bleed);
        return;
    }
    for (const CoveredRun& run : runs)
        composeRowOver(picture.scanLine(run.y - at.y()) + (run.left - at.x()), run.right - run.left, nullptr,
                       *bleed | 0xff000000u);
}

// The veil, in its premultiplied `color`, over the painted runs alone: elsewhere the picture is clear, and stays so.
void veilRuns(Bitmap& picture, QPoint at, std::span<const CoveredRun> runs, quint32 color) {
    for (const CoveredRun& run : runs)
        veilRow(picture.scanLine(run.y - at.y()) + (run.left - at.x()), run.right - run.left, color);
}

void veilOver(Bitmap& picture, QPoint at, VeilLayer* veil) {
    if (!veil || picture.isEmpty()) return;
    QPainter p(&picture.image());
    veil->paint(p, at);
}

void finishPicture(Bitmap& picture, QPoint at, std::optional<quint32> bleed, const DesktopBackdrop* backdrop,
                   VeilLayer* veil) {
    if (bleed && backdrop)
        backdrop->layUnder(picture, at, *bleed);
    else if (bleed)
        composeOver(picture, *bleed);
    veilOver(picture, at, veil);
}

} // namespace

void FrameRenderer::composePicture(InstrumentScene& scene, std::optional<quint32> bleed,
                                   const DesktopBackdrop* backdrop, bool veiled) {
    Compositor& c = scene.compositor();
    VeilLayer* veil = scene.veil();
    if (veil) veil->setVisible(veiled);
    const Finish finish{bleed, backdrop != nullptr, veiled && veil};
    if (finish != m_finish || m_finishGeneration == 0) {
        m_finish = finish;
        ++m_finishGeneration;
    }
    // Pieces the compositor kept are finished already, unless they were finished otherwise or the desktop seen
    // behind them changed since.
    auto& pieces = c.picture().pieces();
    const bool veiling = veiled && veil;
    const quint32 veilColor = veiling ? veil->fillColor() : 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const quint64 tag =
            m_finishGeneration << 32 | (backdrop ? backdrop->revision(pieces[i].rect) & 0xffffffffu : 0);
        if (c.tag(i) == tag) continue;
        if (c.tag(i) != 0) c.repaintPiece(i);
        FramePicture::Piece& p = pieces[i];
        if (p.pixels.isEmpty()) continue;
        // Only what the outline shows needs laying over anything.
        layRunsUnder(p.pixels, p.rect.topLeft(), c.coverage(i), bleed, backdrop);
        if (veiling) veilRuns(p.pixels, p.rect.topLeft(), c.coverage(i), veilColor);
        c.setTag(i, tag);
    }
    c.markPainted();
}

QImage FrameRenderer::paintArea(const InstrumentScene& scene, const QRect& area, std::optional<quint32> bleed,
                                const DesktopBackdrop* backdrop) const {
    VeilLayer* veil = scene.veil();
    Bitmap part = scene.compositor().paintArea(area, veil);
    finishPicture(part, area.topLeft(), bleed, backdrop, veil && veil->isVisible() ? veil : nullptr);
    return part.image();
}

bool FrameRenderer::repaintLayers(InstrumentScene& scene) {
    VeilLayer* veil = scene.veil();
    const bool veiled = veil && veil->isVisible();
    if (veil) veil->setVisible(false);
    scene.compositor().setBackground(0);
    scene.compositor().repaint();
    return veiled;
}

FramePicture FrameRenderer::picture(const InstrumentScene& scene) const {
    return scene.compositor().picture();
}
