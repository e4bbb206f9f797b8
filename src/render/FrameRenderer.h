#pragma once

#include <QImage>
#include <QRect>

#include <optional>

#include "core/Rect.h"
#include "core/Region.h"

class DesktopBackdrop;
class FramePicture;
class InstrumentScene;

// Turns a placed scene into a frame: the outline of the pixels the instrument covers, and the picture shown
// inside it, laid over the skin's bleed colour or the desktop behind and veiled while another window is active.
class FrameRenderer {
public:
    // Paints the scene over nothing and takes its outline from what was painted. False when no pixel of the
    // instrument lies on the image; then there is no frame.
    bool paintOutline(InstrumentScene& scene);
    // The picture the user sees, from the buffer paintOutline() (or repaintPicture()) left: the painted
    // instrument over `bleed` (an opaque pixel), or over `backdrop` where one is given, then the veil. Without a
    // bleed colour it is laid over nothing, edges keeping their alpha, for a compositor to blend.
    void composePicture(InstrumentScene& scene, std::optional<quint32> bleed, const DesktopBackdrop* backdrop,
                        bool veiled);
    // Paints the layers again as they stand (a button's look changed), keeping the outline, for
    // composePicture(); returns whether the picture was veiled.
    bool repaintLayers(InstrumentScene& scene);

    // The picture of `area` alone painted afresh as composePicture() would, for a change of looks only.
    QImage paintArea(const InstrumentScene& scene, const QRect& area, std::optional<quint32> bleed,
                     const DesktopBackdrop* backdrop) const;

    // The frame's picture, sharing its pixels: the compositor keeps what does not change for the next frame.
    FramePicture picture(const InstrumentScene& scene) const;

    // What the visible layers of the last frame cover, and the outline of their pixels (window coordinates).
    Rect box() const { return m_box; }
    const Region& outline() const { return m_outline; }

private:
    // What a picture was laid over last.
    struct Finish {
        std::optional<quint32> bleed;
        bool backdrop = false;
        bool veiled = false;
        bool operator==(const Finish&) const = default;
    };

    Rect m_box;
    Region m_outline;
    Finish m_finish;
    quint64 m_finishGeneration = 0;
};
