#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <optional>

// A slide as the edge detector reads it: where it turns (window pixels, a pixel's coordinates naming its
// middle), which way it points (degrees, 0 right, clockwise on the screen, in any turn) and how long it is.
struct SlideRay {
    QPointF pivot;
    float angle = 0;
    float length = 0;
};

// Finds the straight edge through a slide's pivot that the slide lies near, in a picture of the desktop. It reads
// a band along the slide and as far again beyond its point, up to MaxRadius from the pivot. Each pixel there whose
// brightness changes sharply across the direction from the pivot to it votes, by its contrast and distance, for that
// direction; the clearest peak of the votes within Reach degrees of the slide wins. The two edges of a thin line count
// as one, at its middle. Without an edge that is long enough, stands out of the noise and clearly beats every other,
// there is no answer.
class EdgeDetector {
public:
    // Degrees either side of the slide an edge is looked for.
    static constexpr float Reach = 5;
    // How far from the pivot the band reaches at most: an edge's direction is settled long before.
    static constexpr float MaxRadius = 640;

    // The window rectangle the detector reads for `slide`.
    static QRect bandRect(const SlideRay& slide);
    // The rectangle that holds the bands of a slide this long about this pivot, whichever way it points.
    static QRect reachRect(QPointF pivot, float length);

    // The edge's angle, in the turn of `slide.angle`, or nothing. `desktop` shows the desktop with its top-left
    // pixel at `origin` (window pixels); its transparent pixels are not known (the instrument's own, or never
    // seen), and no pixel next to one votes, so the border of what is known never passes for an edge.
    static std::optional<float> findEdge(const QImage& desktop, QPoint origin, const SlideRay& slide);
};
