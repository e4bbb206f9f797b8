#include "InstrumentScene.h"

#include "PixelOps.h"
#include "core/InstrumentState.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// How each kind of picture is resampled when it turns, by quality. The base and its buttons never turn.
struct QualityFilters {
    Filter slide, slideButton, readout, bar;
};

QualityFilters filtersFor(Quality q) {
    constexpr Filter N = Filter::Nearest, L = Filter::Linear;
    switch (q) {
    case Quality::Low: return {N, N, N, N};
    case Quality::Normal: return {N, L, L, N};
    case Quality::High: return {L, L, L, N};
    case Quality::HighSmooth: return {L, L, L, L};
    }
    return {N, L, L, N};
}

// Colour bars are thin (three pixels, one of colour) or thick (five, three of colour); the rest is clear.
int barHeight(bool thin) {
    return thin ? 3 : 5;
}

bool isRightAngle(float a) {
    const double r = std::nearbyint(double(a));
    if (std::fabs(r) > 2e9) return false;
    return double(a) / 90.0 == double(qint64(r) / 90);
}

// No read-out box is taller.
constexpr qint64 MaxFontPixels = 400;

// Font heights as skins give them, in pixels: a positive height is the character cell's, a negative one the
// characters' own (the em, without the leading), and 0 the default size. Qt sizes fonts by the em, so a cell
// height is scaled to fit.
QFont readoutFont(const Skin& skin) {
    QFont f(skin.fontFace);
    f.setBold(skin.fontBold);
    f.setItalic(skin.fontItalic);
    f.setStyleStrategy(QFont::PreferAntialias);
    const qint64 size = skin.fontSize == 0 ? DefaultFontSize : skin.fontSize;
    if (size < 0) {
        f.setPixelSize(int(std::min(-size, MaxFontPixels)));
        return f;
    }
    const int height = int(std::min(size, MaxFontPixels));
    f.setPixelSize(height);
    const int cell = QFontMetrics(f).height();
    if (cell > height) f.setPixelSize(std::max(1, height * height / cell));
    return f;
}

// Straight-alpha "over" of `rgb` at coverage `a` onto the pixel `d`.
quint32 blendOver(quint32 d, quint32 rgb, quint32 a) {
    const quint32 da = d >> 24;
    if (da == 0) return (a << 24) | rgb;
    const quint32 outA = a + da * (255 - a) / 255;
    auto ch = [&](int shift) {
        const quint32 s = (rgb >> shift) & 0xff, t = (d >> shift) & 0xff;
        return ((s * a + t * da * (255 - a) / 255) / outA) & 0xff;
    };
    return (outA << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// The read-out text: drawn white on black, that intensity is the coverage of the font colour.
void drawReadout(Bitmap& bmp, const QString& whole, quint32 background) {
    bmp.clear(background);
    if (bmp.isEmpty() || whole.isEmpty()) return;
    QImage coverage(bmp.width(), bmp.height(), QImage::Format_Grayscale8);
    coverage.fill(0);
    const QFontMetrics fm(bmp.font);
    // A text longer than the box shows its end, where typing happens. A reading that fits, as nearly every
    // one does, is laid out once to measure it, not again to elide it.
    const int room = std::max(1, bmp.width() - 2);
    const qreal wholeWidth = QFontMetricsF(bmp.font).horizontalAdvance(whole);
    const bool fits = wholeWidth <= room;
    const QString text = fits ? whole : fm.elidedText(whole, Qt::ElideLeft, room);
    const int advance = fits ? qRound(wholeWidth) : fm.horizontalAdvance(text);
    const int x = std::max(1, int(std::nearbyint(bmp.width() / 2.0 - advance / 2.0 - 1)));
    {
        QPainter p(&coverage);
        p.setFont(bmp.font);
        p.setPen(Qt::white);
        p.drawText(x, fm.ascent(), text);
    }
    const quint32 rgb = bmp.fontColor & 0x00ffffffu;
    for (int y = 0; y < bmp.height(); ++y) {
        const uchar* c = coverage.constScanLine(y);
        quint32* d = bmp.scanLine(y);
        for (int i = 0; i < bmp.width(); ++i)
            if (c[i] != 0) d[i] = blendOver(d[i], rgb, c[i]);
    }
}

} // namespace

void InstrumentScene::clear() {
    m_compositor.layers().clear();
    m_backdrop = m_base = m_readout = m_slideA = m_colorBarA = m_slideB = m_colorBarB = nullptr;
    m_barDrawnA = m_barDrawnB = BarLook{};
    m_veil = nullptr;
    m_buttons = {};
    m_mounts = {};
    m_pictures.clear();
    m_readoutDrawn.clear();
    m_axisAligned = false;
}

RotatedLayer& InstrumentScene::addPicture(const Rect& rect, const Picture& picture, Filter filter) {
    auto& l = m_compositor.layers().add<RotatedLayer>();
    // Keyed in the cut-out rather than in a copy of the whole picture: one picture for the skin, not three.
    cutOut(rect, picture.pixels, l.bitmap());
    keyColorToTransparent(l.bitmap(), picture.key, picture.bleed);
    l.bitmap().drawMode = DrawMode::Blend;
    l.bitmap().filter = filter;
    l.setOpaqueHitsOnly(true);
    m_pictures.emplace_back(&l, filter);
    return l;
}

qint64 InstrumentScene::pixelsFor(const Skin& skin, const QImage& image, const SceneSettings& settings) {
    const qint64 bars = settings.showColorBars
                            ? 2 * qint64(std::max(settings.maxSlideLength, 1)) * barHeight(settings.thinColorBars)
                            : 0;
    return qint64(image.width()) * image.height() + skin.layerPixels() + bars;
}

bool InstrumentScene::build(const Skin& skin, const QImage& image, const SceneSettings& settings) {
    clear();
    m_settings = settings;
    for (ButtonId b : allButtons()) m_mounts[size_t(b)] = skin.button(b).mount;
    if (image.isNull() || LayerPixelBytes * pixelsFor(skin, image, settings) > SkinMemoryBudget) return false;
    const QualityFilters filters = filtersFor(settings.quality);

    if (settings.quality == Quality::HighSmooth) {
        // Stands for the desktop behind the instrument, which the renderer lays under the picture.
        m_backdrop = &m_compositor.layers().add<RotatedLayer>();
        m_backdrop->setCoversPaintArea(true);
        m_pictures.emplace_back(m_backdrop, Filter::Nearest);
    }

    const quint32 trans = Skin::colorToPixel(skin.transColor);
    Picture picture{Bitmap(), trans, Skin::colorToPixel(skin.bleedColor)};
    picture.pixels.assign(image);
    const Picture buttonPicture{picture.pixels, trans, Skin::colorToPixel(skin.buttonBleedColor)};

    m_base = &addPicture(skin.baseRect, picture, Filter::Nearest);
    m_base->setPivot(QPointF(skin.baseCenter.x() - skin.baseRect.left, skin.baseCenter.y() - skin.baseRect.top));
    buildButtons(skin, buttonPicture, Mount::Base);
    buildReadout(skin);

    m_slideA = &addPicture(skin.slideRect, picture, filters.slide);
    buildButtons(skin, buttonPicture, Mount::SlideA);
    if (settings.showColorBars) m_colorBarA = &addColorBar();
    m_slideB = &addPicture(skin.slideRect, picture, filters.slide);
    buildButtons(skin, buttonPicture, Mount::SlideB);
    if (settings.showColorBars) m_colorBarB = &addColorBar();

    m_veil = &m_compositor.layers().add<VeilLayer>(VeilColor);
    m_veil->setVisible(false);
    return true;
}

void InstrumentScene::buildButtons(const Skin& skin, const Picture& picture, Mount mount) {
    const QualityFilters filters = filtersFor(m_settings.quality);
    for (ButtonId b : allButtons()) {
        const SkinElement& e = skin.button(b);
        if (e.mount != mount || e.slot(Slot::Layout).isAllZero()) continue;
        const Filter filter = e.onBase() ? Filter::Nearest : filters.slideButton;
        auto& looks = m_buttons[size_t(b)];
        looks[size_t(Look::Normal)] = &addPicture(e.slot(Slot::Normal), picture, filter);
        looks[size_t(Look::Down)] = &addPicture(e.slot(Slot::Down), picture, filter);
        looks[size_t(Look::Over)] = &addPicture(e.slot(Slot::Over), picture, filter);
        looks[size_t(Look::Down)]->setVisible(false);
        looks[size_t(Look::Over)]->setVisible(false);
    }
}

void InstrumentScene::buildReadout(const Skin& skin) {
    const Rect size = skin.sizeRect.slot(Slot::Layout);
    if (size.isAllZero()) return;
    m_readout = &m_compositor.layers().add<RotatedLayer>();
    Bitmap& b = m_readout->bitmap();
    b.setSize(size.width(), size.height());
    b.drawMode = DrawMode::Blend;
    b.filter = filtersFor(m_settings.quality).readout;
    b.font = readoutFont(skin);
    b.fontColor = Skin::colorToPixel(skin.fontColor);
    m_readout->setOpaqueHitsOnly(true);
    m_pictures.emplace_back(m_readout, b.filter);
}

RotatedLayer& InstrumentScene::addColorBar() {
    auto& l = m_compositor.layers().add<RotatedLayer>();
    l.bitmap().drawMode = DrawMode::Blend;
    l.bitmap().filter = filtersFor(m_settings.quality).bar;
    l.bitmap().setSize(m_settings.maxSlideLength, barHeight(m_settings.thinColorBars));
    l.setOpaqueHitsOnly(true);
    m_pictures.emplace_back(&l, l.bitmap().filter);
    return l;
}

QPointF InstrumentScene::pivot(const InstrumentState& s) const {
    const QPointF p = m_base ? m_base->pivot() : QPointF(0, 0);
    return QPointF(s.baseX + p.x(), s.baseY + p.y());
}

QPointF InstrumentScene::buttonPosition(const Skin& skin, const SkinElement& e, Slot slot,
                                        const InstrumentState& s) const {
    const Rect r = e.slot(slot);
    const qint64 left = qint64(r.left) + s.baseX - skin.baseRect.left;
    const float y = float(qint64(r.top) + s.baseY - skin.baseRect.top);
    if (e.onSlideA()) return QPointF(float(double(left) + double(s.lengthA)), y);
    if (e.onSlideB()) return QPointF(float(double(left) + double(s.lengthB)), y);
    return QPointF(float(left), y);
}

void InstrumentScene::setAxisAligned(bool aligned) {
    if (aligned == m_axisAligned) return;
    m_axisAligned = aligned;
    for (auto& [layer, own] : m_pictures) layer->bitmap().filter = aligned ? Filter::Nearest : own;
}

void InstrumentScene::place(Skin& skin, const InstrumentState& s) {
    if (!m_base) return;
    setAxisAligned(isRightAngle(s.angleA) && isRightAngle(s.angleB));
    const QPointF p = pivot(s);
    m_base->setPosition(QPointF(s.baseX, s.baseY));
    placeSlide(skin, m_slideA, m_colorBarA, s.lengthA, s.angleA, skin.slideAColor(), p);
    placeSlide(skin, m_slideB, m_colorBarB, s.lengthB, s.angleB, skin.slideBColor(), p);
    placeReadout(skin, s, p);
    for (ButtonId b : allButtons()) placeButton(skin, b, s, p);
}

void InstrumentScene::placeSlide(Skin& skin, RotatedLayer* slide, RotatedLayer* bar, float length, float angle,
                                 quint32 color, QPointF pivot) {
    const double cx = skin.slideCenter.x() - skin.slideRect.left, cy = skin.slideCenter.y() - skin.slideRect.top;
    slide->setPosition(QPointF(pivot.x() - cx + length, pivot.y() - cy));
    slide->setPivot(QPointF(cx - length, cy));
    slide->setAngle(-angle);
    if (!bar) return;
    const bool thin = m_settings.thinColorBars;
    const int k = thin ? 1 : 2;
    // Only the part up to the slide's end can hold colour, so the bar is no longer than that. Skin values may
    // be anything, so the sums are taken wide and clamped to the bar.
    const int full = std::max(1, m_settings.maxSlideLength);
    const int end = int(std::clamp<qint64>(qint64(length) + skin.slideEdge, 0, full));
    const int begin = int(std::clamp<qint64>(skin.baseEdge, 0, full));
    Bitmap& b = bar->bitmap();
    const quint32 pixel = Skin::colorToPixel(color);
    // Drawn only when it changes: frames keep what is painted from pictures that stay the same.
    // A clear column past the end keeps the bar's rim clear, so that it turns smoothly without antialiasing.
    const BarLook look{std::max(1, end) + 1, barHeight(thin), begin, pixel};
    BarLook& drawn = bar == m_colorBarA ? m_barDrawnA : m_barDrawnB;
    if (look != drawn || b.width() != look.width || b.height() != look.height) {
        b.setSize(look.width, look.height);
        b.clear(pixel & 0x00ffffffu);
        b.fillRect(begin, 1, end, look.height - 1, pixel);
        drawn = look;
        bar->changed();
    }
    bar->setPosition(QPointF(pivot.x() - cx, pivot.y() - k));
    bar->setPivot(QPointF(cx, k));
    bar->setAngle(-angle);
}

void InstrumentScene::placeReadout(const Skin& skin, const InstrumentState& s, QPointF pivot) {
    if (!m_readout) return;
    m_readout->setPosition(buttonPosition(skin, skin.sizeRect, Slot::Layout, s));
    if (s.readoutText != m_readoutDrawn || m_readout->bitmap().isEmpty()) {
        // The background is the colour value taken as a pixel as it stands: transparent, channels swapped.
        drawReadout(m_readout->bitmap(), s.readoutText, skin.fontColorBack);
        m_readoutDrawn = s.readoutText;
        m_readout->changed();
    }
    m_readout->setPivot(pivot - m_readout->position());
    if (skin.sizeRect.onSlideA()) m_readout->setAngle(-s.angleA);
    if (skin.sizeRect.onSlideB()) m_readout->setAngle(-s.angleB);
}

void InstrumentScene::placeButton(const Skin& skin, ButtonId b, const InstrumentState& s, QPointF pivot) {
    const auto& looks = m_buttons[size_t(b)];
    RotatedLayer* normal = looks[size_t(Look::Normal)];
    if (!normal) return;
    const SkinElement& e = skin.button(b);
    normal->setPosition(buttonPosition(skin, e, Slot::Layout, s));
    if (!e.onBase()) {
        normal->setPivot(pivot - normal->position());
        normal->setAngle(e.onSlideA() ? -s.angleA : -s.angleB);
    }
    for (Look look : {Look::Down, Look::Over}) {
        RotatedLayer* l = looks[size_t(look)];
        l->setPosition(normal->position());
        l->setPivot(normal->pivot());
        l->setAngle(normal->angle());
    }
}
