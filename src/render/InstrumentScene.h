#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include <array>
#include <vector>

#include "Compositor.h"
#include "RotatedLayer.h"
#include "VeilLayer.h"
#include "core/Options.h"
#include "skin/Skin.h"

struct InstrumentState;

// The look of an on-skin button.
enum class Look { Normal, Down, Over };

// What the scene takes from the options.
struct SceneSettings {
    Quality quality = Quality::Normal;
    bool showColorBars = true;
    bool thinColorBars = true;
    qint32 maxSlideLength = 0;
};

// The instrument's layer set, built from a skin and a quality, placed for the instrument state, bottom first:
// the backdrop (top quality only), the base with its buttons and read-out, slide A with its buttons and
// colour bar, slide B likewise, and the veil. The stack owns the layers; the handles here are theirs.
class InstrumentScene {
public:
    // Builds the layers from the skin's image `picture` (as read). False, with nothing built, for an empty picture
    // or for a picture and layers that would take more than the skin memory budget.
    bool build(const Skin& skin, const QImage& picture, const SceneSettings& settings);
    // The pixels the layer set takes: the picture, every cut-out and the colour bars.
    static qint64 pixelsFor(const Skin& skin, const QImage& picture, const SceneSettings& settings);
    bool hasLayers() const { return m_compositor.layers().count() > 0; }
    void clear();

    // Places every layer for the state: base, slides, colour bars, read-out text and buttons. Right angles
    // switch every picture to nearest-neighbour drawing, so the instrument stays crisp.
    void place(Skin& skin, const InstrumentState& state);

    // The pivot in window coordinates.
    QPointF pivot(const InstrumentState& state) const;
    // Where the element's picture for `slot` has its corner before any turn, window coordinates.
    QPointF buttonPosition(const Skin& skin, const SkinElement& element, Slot slot, const InstrumentState& state) const;
    bool isAxisAligned() const { return m_axisAligned; }

    Compositor& compositor() { return m_compositor; }
    const Compositor& compositor() const { return m_compositor; }
    const SceneSettings& settings() const { return m_settings; }

    RotatedLayer* backdrop() const { return m_backdrop; }
    RotatedLayer* base() const { return m_base; }
    RotatedLayer* readout() const { return m_readout; }
    RotatedLayer* slideA() const { return m_slideA; }
    RotatedLayer* colorBarA() const { return m_colorBarA; }
    RotatedLayer* slideB() const { return m_slideB; }
    RotatedLayer* colorBarB() const { return m_colorBarB; }
    VeilLayer* veil() const { return m_veil; }
    // Null for a button the skin does not place.
    RotatedLayer* button(ButtonId b, Look look) const { return m_buttons[size_t(b)][size_t(look)]; }
    // The part a button is fixed to, as the skin says, whether it has layers or not.
    Mount mountOf(ButtonId b) const { return m_mounts[size_t(b)]; }
    // Whether the pointer at `p` (window pixels) is on a pixel of `layer` as last painted; never for no layer.
    static bool isOn(const Layer* layer, QPoint p) { return layer && layer->hitTest(p.x(), p.y()); }

    // The veil over an inactive instrument: grey 128 at alpha 80.
    static constexpr quint32 VeilColor = 0x50808080u;

private:
    // The skin's picture with the colour that stands for transparency and what it becomes in the cut-outs.
    struct Picture {
        Bitmap pixels;
        quint32 key = 0, bleed = 0;
    };
    RotatedLayer& addPicture(const Rect& rect, const Picture& picture, Filter filter);
    void buildButtons(const Skin& skin, const Picture& picture, Mount mount);
    void buildReadout(const Skin& skin);
    RotatedLayer& addColorBar();
    void placeSlide(Skin& skin, RotatedLayer* slide, RotatedLayer* bar, float length, float angle, quint32 color,
                    QPointF pivot);
    void placeReadout(const Skin& skin, const InstrumentState& state, QPointF pivot);
    void placeButton(const Skin& skin, ButtonId b, const InstrumentState& state, QPointF pivot);
    void setAxisAligned(bool aligned);

    Compositor m_compositor;
    SceneSettings m_settings;
    RotatedLayer* m_backdrop = nullptr;
    RotatedLayer* m_base = nullptr;
    RotatedLayer* m_readout = nullptr;
    RotatedLayer* m_slideA = nullptr;
    RotatedLayer* m_colorBarA = nullptr;
    RotatedLayer* m_slideB = nullptr;
    RotatedLayer* m_colorBarB = nullptr;
    VeilLayer* m_veil = nullptr;
    std::array<std::array<RotatedLayer*, 3>, ButtonCount> m_buttons{};
    std::array<Mount, ButtonCount> m_mounts{};
    // Every picture layer in stack order with the filter it was built with, for leaving right angles.
    std::vector<std::pair<AffineLayer*, Filter>> m_pictures;
    bool m_axisAligned = false;
    QString m_readoutDrawn; // the text the read-out holds, so unchanged text is not drawn again
    // What the colour bars hold, likewise.
    struct BarLook {
        int width = 0, height = 0, begin = 0;
        quint32 pixel = 0;
        bool operator==(const BarLook&) const = default;
    };
    BarLook m_barDrawnA, m_barDrawnB;
};
