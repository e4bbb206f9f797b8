#include "EdgeDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr float Degrees = 180 / std::numbers::pi_v<float>;

// Nearer the pivot a pixel's direction is too coarse to vote.
constexpr float MinRadius = 8;
// Degrees either side of the slide that are read and counted: beyond the reach, so that both edges of a thin
// line at its rim are in.
constexpr float HalfSpan = EdgeDetector::Reach + 3;
// Around the band, for the gradient's neighbours and rounding.
constexpr int BandMargin = 2;
constexpr float BinDegrees = 0.02f;
// The spread the votes are smoothed with, as one standard deviation.
constexpr float SmoothDegrees = 0.08f;
// How far a pixel's edge may run from the direction to it and still vote.
constexpr float AgreeDegrees = 12;
// The gradient a step of six grey levels makes; weaker ones never vote.
constexpr float ContrastFloor = 24;
// Against noise: a pixel votes only with this many times the band's median gradient.
constexpr float NoiseFactor = 1.5f;
// Peaks below this share of the highest are not told apart from noise.
constexpr float MinPeakShare = 0.05f;
// Two peaks of one kind closer than this are one.
constexpr float PeakSeparation = 0.25f;
// A rising and a falling edge this close together (pixels across the slide) are the two sides of one line...
constexpr float LineWidth = 10;
// ...when the weaker has at least this share of the stronger's votes.
constexpr float PairShare = 0.5f;
// Candidates closer than this (pixels across, where their votes lie) are pieces of one edge.
constexpr float MergeDistance = 1;
// The contest: an edge this many degrees from where the pointer puts the slide counts half, and the winner
// needs this many times the runner-up's score.
constexpr float NearDegrees = 3;
constexpr float ClearRatio = 1.5f;
// The winner also needs this many times the mean of the votes over all directions: clutter votes everywhere.
constexpr float MinProminence = 6;
// Support: the slide is read in rings this wide; a ring supports an edge with a vote this close to it...
constexpr float RingWidth = 4;
constexpr float SupportDistance = 1.5f;
// ...and an edge needs supported rings over this many pixels in one stretch, and this share of the rings where
// it is known.
constexpr float MinStretch = 48;
constexpr float MinCoverage = 0.35f;
// How far (degrees) each side of an edge may turn from the candidate's direction along its length.
constexpr float MaxSkew = 0.5f;

// How far out the band reaches: the slide's picture and the edge being measured go on past the slide point, and
// near the pivot the base hides the desktop, so the band reads as far again beyond it.
float outerRadius(const SlideRay& slide) {
    return std::min(2 * slide.length, EdgeDetector::MaxRadius);
}

// Brightness of the pixels a band reads, -1 where they are not known; outside the area nothing is known.
class GreyPatch {
public:
    GreyPatch(const QImage& desktop, QPoint origin, const QRect& area) : m_area(area) {
        m_grey.assign(size_t(area.width()) * size_t(area.height()), -1);
        const QImage picture = desktop.convertToFormat(QImage::Format_ARGB32);
        const QRect have = area.intersected(QRect(origin, picture.size()));
        for (int y = have.top(); y <= have.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y - origin.y()));
            short* out = row(y);
            for (int x = have.left(); x <= have.right(); ++x) {
                const QRgb p = line[x - origin.x()];
                if (qAlpha(p) != 0) out[x - area.left()] = short((qRed(p) * 77 + qGreen(p) * 150 + qBlue(p) * 29) >> 8);
            }
        }
    }

    // Whether the pixel and its eight neighbours are known.
    bool isKnownAround(int x, int y) const {
        if (x <= m_area.left() || x >= m_area.right() || y <= m_area.top() || y >= m_area.bottom()) return false;
        for (int j = -1; j <= 1; ++j) {
            const short* r = row(y + j) + (x - m_area.left());
            if (r[-1] < 0 || r[0] < 0 || r[1] < 0) return false;
        }
        return true;
    }

    // The Sobel gradient at a pixel known around.
    std::pair<int, int> gradient(int x, int y) const {
        const short* up = row(y - 1) + (x - m_area.left());
        const short* mid = row(y) + (x - m_area.left());
        const short* down = row(y + 1) + (x - m_area.left());
        const int gx = (up[1] + 2 * mid[1] + down[1]) - (up[-1] + 2 * mid[-1] + down[-1]);
        const int gy = (down[-1] + 2 * down[0] + down[1]) - (up[-1] + 2 * up[0] + up[1]);
        return {gx, gy};
    }

    const QRect& area() const { return m_area; }

private:
    short* row(int y) { return m_grey.data() + size_t(y - m_area.top()) * size_t(m_area.width()); }
    const short* row(int y) const { return m_grey.data() + size_t(y - m_area.top()) * size_t(m_area.width()); }

    QRect m_area;
    std::vector<short> m_grey;
};

// One pixel's vote: its direction from the slide (degrees, clockwise positive), its distance from the pivot,
// its contrast and weight, and whether brightness rises clockwise across it.
struct Vote {
    float delta, radius, magnitude, weight;
    bool rising;
};

struct BandReading {
    std::vector<Vote> votes;
    float threshold = ContrastFloor;
};

// A pixel of the band as the slide sees it: where it lies along and across the slide, and its gradient.
struct BandPixel {
    float along, across, radius;
    int gx, gy;
    float magnitude;
};

// The pixel's vote, when its edge runs along the direction from the pivot to it.
std::optional<Vote> voteOf(const BandPixel& p, float c, float s) {
    static const float SinAgree = std::sin(AgreeDegrees / Degrees);
    // Turned into the slide's frame, the gradient's share along the radius is the sine of the edge's turn from it.
    const float gAlong = float(p.gx) * c + float(p.gy) * s, gAcross = float(p.gy) * c - float(p.gx) * s;
    const float off = (gAlong * p.along + gAcross * p.across) / (p.magnitude * p.radius);
    if (std::fabs(off) > SinAgree) return std::nullopt;
    const float agreement = 1 - (off / SinAgree) * (off / SinAgree);
    return Vote{std::atan2(p.across, p.along) * Degrees, p.radius, p.magnitude, p.magnitude * agreement * p.radius,
                gAcross > 0};
}

// The band's outline: the pivot and its rim, by chords just outside it, for where each row of it begins and ends.
class Sector {
public:
    explicit Sector(const SlideRay& slide) {
        constexpr int Chords = 8;
        const float rim = (outerRadius(slide) + 2) / std::cos(HalfSpan / Chords / Degrees);
        m_corners.push_back(slide.pivot);
        for (int k = 0; k <= Chords; ++k) {
            const float a = (slide.angle - HalfSpan + 2 * HalfSpan * float(k) / Chords) / Degrees;
            m_corners.push_back(slide.pivot + QPointF(rim * std::cos(a), rim * std::sin(a)));
        }
    }

    // The first and last column of row `y` that may lie in the band; empty when first > last.
    std::pair<int, int> row(int y) const {
        double left = 1e9, right = -1e9;
        for (size_t i = 0; i < m_corners.size(); ++i) {
            const QPointF p = m_corners[i], q = m_corners[(i + 1) % m_corners.size()];
            if ((y < p.y() && y < q.y()) || (y > p.y() && y > q.y())) continue;
            const double x = p.y() == q.y() ? p.x() : p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y());
            left = std::min({left, x, p.y() == q.y() ? q.x() : x});
            right = std::max({right, x, p.y() == q.y() ? q.x() : x});
        }
        return {int(std::floor(left)) - 1, int(std::ceil(right)) + 1};
    }

private:
    std::vector<QPointF> m_corners;
};

// The median of gradient magnitudes, counted in whole steps: the largest a Sobel gradient of 8 bits can be.
class MagnitudeCount {
public:
    void add(float magnitude) {
        ++m_counts[std::min(size_t(magnitude), m_counts.size() - 1)];
        ++m_total;
    }
    float median() const {
        size_t seen = 0;
        for (size_t i = 0; i < m_counts.size(); ++i)
            if ((seen += m_counts[i]) * 2 > m_total) return float(i);
        return 0;
    }

private:
    std::vector<size_t> m_counts = std::vector<size_t>(1444, 0);
    size_t m_total = 0;
};

// Every vote of the band, and the contrast that stands out of its noise.
BandReading readBand(const GreyPatch& patch, const SlideRay& slide) {
    const float a = slide.angle / Degrees, c = std::cos(a), s = std::sin(a);
    const float outer = outerRadius(slide), tanSpan = std::tan(HalfSpan / Degrees);
    const Sector sector(slide);
    std::vector<BandPixel> strong;
    MagnitudeCount magnitudes;
    const QRect& area = patch.area();
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        const auto [first, last] = sector.row(y);
        for (int x = std::max(first, area.left() + 1); x <= std::min(last, area.right() - 1); ++x) {
            const float dx = float(x - slide.pivot.x()), dy = float(y - slide.pivot.y());
            const float along = dx * c + dy * s, across = dy * c - dx * s;
            const float r2 = dx * dx + dy * dy;
            if (along <= 0 || std::fabs(across) > along * tanSpan || r2 < MinRadius * MinRadius ||
                r2 > (outer + 1) * (outer + 1) || !patch.isKnownAround(x, y))
                continue;
            const auto [gx, gy] = patch.gradient(x, y);
            const float magnitude = std::sqrt(float(gx * gx + gy * gy));
            magnitudes.add(magnitude);
            if (magnitude >= ContrastFloor) strong.push_back({along, across, std::sqrt(r2), gx, gy, magnitude});
        }
    }
    BandReading reading;
    reading.threshold = std::max(ContrastFloor, NoiseFactor * magnitudes.median());
    for (const BandPixel& p : strong)
        if (p.magnitude >= reading.threshold)
            if (const auto v = voteOf(p, c, s)) reading.votes.push_back(*v);
    return reading;
}

// The votes of one kind of edge over the directions, smoothed, with the weighted distance of each bin's votes.
struct Histogram {
    std::vector<float> smooth, weight, weightedRadius;
};

constexpr int binCount() {
    return int(2 * HalfSpan / BinDegrees) + 2;
}

float binDelta(float index) {
    return -HalfSpan + index * BinDegrees;
}

Histogram histogramOf(const std::vector<Vote>& votes, bool rising) {
    Histogram h;
    h.weight.assign(binCount(), 0);
    h.weightedRadius.assign(binCount(), 0);
    for (const Vote& v : votes) {
        if (v.rising != rising) continue;
        const float f = (v.delta + HalfSpan) / BinDegrees;
        const int i = std::clamp(int(std::floor(f)), 0, binCount() - 2);
        const float frac = std::clamp(f - float(i), 0.0f, 1.0f);
        h.weight[i] += v.weight * (1 - frac);
        h.weight[i + 1] += v.weight * frac;
        h.weightedRadius[i] += v.weight * v.radius;
    }
    const int reach = int(std::ceil(3 * SmoothDegrees / BinDegrees));
    std::vector<float> kernel(2 * reach + 1);
    for (int k = -reach; k <= reach; ++k) {
        const float t = float(k) * BinDegrees / SmoothDegrees;
        kernel[k + reach] = std::exp(-0.5f * t * t);
    }
    h.smooth.assign(binCount(), 0);
    for (int i = 0; i < binCount(); ++i)
        for (int k = -reach; k <= reach; ++k)
            if (i + k >= 0 && i + k < binCount()) h.smooth[i] += h.weight[i + k] * kernel[k + reach];
    return h;
}

struct Peak {
    float delta, height, radius;
    bool rising;
};

// Where the smoothed votes peak, between bins, with the mean distance of the votes there.
Peak peakAt(const Histogram& h, int i, bool rising) {
    const float l = h.smooth[i - 1], m = h.smooth[size_t(i)], r = h.smooth[i + 1];
    const float bend = l - 2 * m + r;
    const float shift = bend < 0 ? std::clamp(0.5f * (l - r) / bend, -0.5f, 0.5f) : 0.0f;
    float weight = 0, weightedRadius = 0;
    const int reach = int(std::ceil(2 * SmoothDegrees / BinDegrees));
    for (int k = std::max(0, i - reach); k <= std::min(binCount() - 1, i + reach); ++k) {
        weight += h.weight[size_t(k)];
        weightedRadius += h.weightedRadius[size_t(k)];
    }
    return Peak{binDelta(float(i) + shift), m, weight > 0 ? weightedRadius / weight : 0, rising};
}

void addPeaks(const Histogram& h, bool rising, std::vector<Peak>& peaks) {
    const float top = *std::max_element(h.smooth.begin(), h.smooth.end());
    if (top <= 0) return;
    std::vector<Peak> found;
    for (int i = 1; i + 1 < binCount(); ++i) {
        const float m = h.smooth[size_t(i)];
        if (m >= MinPeakShare * top && m > h.smooth[i - 1] && m >= h.smooth[i + 1])
            found.push_back(peakAt(h, i, rising));
    }
    std::sort(found.begin(), found.end(), [](const Peak& a, const Peak& b) { return a.height > b.height; });
    for (const Peak& p : found) {
        const auto near = [&](const Peak& q) {
            return q.rising == rising && std::fabs(q.delta - p.delta) < PeakSeparation;
        };
        if (std::none_of(peaks.begin(), peaks.end(), near)) peaks.push_back(p);
    }
}

// An edge the slide could lie on: a single edge, or the middle of a thin line; its width across, in pixels.
struct Candidate {
    float delta, strength, width, radius;
};

float pixelsApart(const Peak& a, const Peak& b) {
    return std::fabs(a.delta - b.delta) / Degrees * 0.5f * (a.radius + b.radius);
}

// Each peak with the nearest peak of the other kind that makes a thin line with it, or alone.
std::vector<Candidate> pairPeaks(std::vector<Peak> peaks) {
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.height > b.height; });
    std::vector<bool> used(peaks.size(), false);
    std::vector<Candidate> out;
    for (size_t i = 0; i < peaks.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        const Peak& p = peaks[i];
        size_t partner = i;
        for (size_t j = i + 1; j < peaks.size(); ++j) {
            const Peak& q = peaks[j];
            if (used[j] || q.rising == p.rising || q.height < PairShare * p.height || pixelsApart(p, q) > LineWidth)
                continue;
            if (partner == i || pixelsApart(p, q) < pixelsApart(p, peaks[partner])) partner = j;
        }
        if (partner == i) {
            out.push_back(Candidate{p.delta, p.height, 0, p.radius});
            continue;
        }
        const Peak& q = peaks[partner];
        used[partner] = true;
        out.push_back(Candidate{0.5f * (p.delta + q.delta), p.height + q.height, pixelsApart(p, q),
                                0.5f * (p.radius + q.radius)});
    }
    return out;
}

// Candidates that lie on one line are one: the pieces of an edge broken by what crosses it.
std::vector<Candidate> candidatesOf(std::vector<Peak> peaks) {
    std::vector<Candidate> out;
    for (const Candidate& c : pairPeaks(std::move(peaks))) {
        const auto same = [&](const Candidate& o) {
            return std::fabs(o.delta - c.delta) / Degrees * 0.5f * (o.radius + c.radius) <= MergeDistance;
        };
        const auto it = std::find_if(out.begin(), out.end(), same);
        if (it == out.end()) {
            out.push_back(c);
            continue;
        }
        // The stronger keeps its place: it is the better measured.
        it->strength += c.strength;
        it->width = std::max(it->width, c.width);
    }
    return out;
}

// The candidate within reach that clearly beats the others, those nearer the pointer counting more.
std::optional<Candidate> clearWinner(const std::vector<Candidate>& candidates) {
    const auto score = [](const Candidate& c) {
        return c.strength / (1 + (c.delta / NearDegrees) * (c.delta / NearDegrees));
    };
    const Candidate* best = nullptr;
    float bestScore = 0, second = 0;
    for (const Candidate& c : candidates) {
        if (std::fabs(c.delta) > EdgeDetector::Reach) continue;
        const float s = score(c);
        if (s > bestScore) {
            second = bestScore;
            bestScore = s;
            best = &c;
        } else {
            second = std::max(second, s);
        }
    }
    if (!best || bestScore < ClearRatio * second) return std::nullopt;
    return *best;
}

bool supports(const Vote& v, const Candidate& c) {
    return std::fabs(v.radius * std::sin((v.delta - c.delta) / Degrees)) <= 0.5f * c.width + SupportDistance;
}

// Whether each side of the edge keeps its distance from the candidate's line all along: an edge that passes
// beside the pivot comes closer to the line as it goes out, and its votes peak where the two cross.
bool runsThroughPivot(const Candidate& c, const BandReading& reading) {
    for (bool rising : {true, false}) {
        // A straight line through the side's votes, distance across against distance out, by least squares.
        double w = 0, wr = 0, wd = 0, wrr = 0, wrd = 0;
        for (const Vote& v : reading.votes) {
            if (v.rising != rising || !supports(v, c)) continue;
            const double r = v.radius, d = r * std::sin((v.delta - c.delta) / Degrees), m = v.magnitude;
            w += m, wr += m * r, wd += m * d, wrr += m * r * r, wrd += m * r * d;
        }
        const double spread = w * wrr - wr * wr;
        if (w > 0 && spread > 0 && std::fabs(std::atan((w * wrd - wr * wd) / spread)) * Degrees > MaxSkew) return false;
    }
    return true;
}

// Whether the votes along the edge cover enough of the slide where the edge's pixels are known, in one stretch:
// clutter (text, foliage) has votes beside any line, but only here and there.
bool isSupported(const Candidate& c, const BandReading& reading, const GreyPatch& patch, const SlideRay& slide) {
    const int rings = int(std::ceil((outerRadius(slide) - MinRadius) / RingWidth));
    if (rings <= 0) return false;
    std::vector<bool> supported(size_t(rings), false);
    for (const Vote& v : reading.votes) {
        const int ring = int((v.radius - MinRadius) / RingWidth);
        if (ring >= 0 && ring < rings && supports(v, c)) supported[size_t(ring)] = true;
    }
    const float a = (slide.angle + c.delta) / Degrees;
    int known = 0, covered = 0, stretch = 0, longest = 0;
    for (int ring = 0; ring < rings; ++ring) {
        const float r = MinRadius + (float(ring) + 0.5f) * RingWidth;
        const bool isKnown = patch.isKnownAround(int(std::lround(slide.pivot.x() + r * std::cos(a))),
                                                 int(std::lround(slide.pivot.y() + r * std::sin(a))));
        // Where the edge lies under the instrument, a stretch goes on.
        if (!supported[size_t(ring)] && !isKnown) continue;
        ++known;
        stretch = supported[size_t(ring)] ? stretch + 1 : 0;
        covered += supported[size_t(ring)];
        longest = std::max(longest, stretch);
    }
    return float(longest) * RingWidth >= MinStretch && float(covered) >= MinCoverage * float(known);
}

} // namespace

QRect EdgeDetector::bandRect(const SlideRay& slide) {
    const float outer = outerRadius(slide);
    if (outer <= MinRadius) return QRect();
    float left = float(slide.pivot.x()), right = left, top = float(slide.pivot.y()), bottom = top;
    const auto add = [&](float r, float degrees) {
        const float x = float(slide.pivot.x()) + r * std::cos(degrees / Degrees);
        const float y = float(slide.pivot.y()) + r * std::sin(degrees / Degrees);
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    };
    for (float side : {-HalfSpan, HalfSpan}) add(outer, slide.angle + side);
    // Where the arc's rim crosses an axis it reaches furthest that way.
    for (float axis = std::ceil((slide.angle - HalfSpan) / 90) * 90; axis < slide.angle + HalfSpan; axis += 90)
        add(outer, axis);
    return QRect(QPoint(int(std::floor(left)) - BandMargin, int(std::floor(top)) - BandMargin),
                 QPoint(int(std::ceil(right)) + BandMargin, int(std::ceil(bottom)) + BandMargin));
}

QRect EdgeDetector::reachRect(QPointF pivot, float length) {
    const int r = int(std::ceil(outerRadius(SlideRay{pivot, 0, length}))) + BandMargin;
    const QPoint p(int(std::lround(pivot.x())), int(std::lround(pivot.y())));
    return QRect(p - QPoint(r, r), p + QPoint(r, r));
}

std::optional<float> EdgeDetector::findEdge(const QImage& desktop, QPoint origin, const SlideRay& slide) {
    const QRect band = bandRect(slide).intersected(QRect(origin, desktop.size()));
    if (band.width() < 3 || band.height() < 3) return std::nullopt;
    const GreyPatch patch(desktop, origin, band);
    const BandReading reading = readBand(patch, slide);
    std::vector<Peak> peaks;
    float level = 0;
    for (bool rising : {true, false}) {
        const Histogram h = histogramOf(reading.votes, rising);
        addPeaks(h, rising, peaks);
        for (float v : h.smooth) level += v / float(binCount());
    }
    const std::optional<Candidate> winner = clearWinner(candidatesOf(std::move(peaks)));
    if (!winner || winner->strength < MinProminence * level || !isSupported(*winner, reading, patch, slide) ||
        !runsThroughPivot(*winner, reading))
        return std::nullopt;
    return slide.angle + winner->delta;
}
