#include "EdgeSnapper.h"

#include "platform/Platform.h"
#include "platform/WindowPlacement.h"

#include <QRegion>

namespace {
// Time for the windows below to redraw where the instrument no longer lies.
constexpr quint32 RedrawMs = 150;

// The parts of `area` (desktop coordinates) that lie on no monitor: the screen shows nothing there.
Region offScreen(const QRect& area, const WindowPlacement& placement) {
    QRegion rest(area);
    for (const QRect& m : platform().monitors()) rest -= QRegion(m.translated(-placement.desktopOrigin()));
    return Region::fromRects(QVector<QRect>(rest.begin(), rest.end()));
}
} // namespace

std::optional<float> EdgeSnapper::find(const SlideRay& slide, const Region& shown, const WindowPlacement& placement) {
    const Region hidden = hiddenNow(shown);
    // At the first look everything the slide may turn to is seen, before the slide comes to hide any of it.
    if (m_looks.isEmpty())
        look(EdgeDetector::reachRect(slide.pivot, slide.length), hidden, placement);
    else
        look(EdgeDetector::bandRect(slide), hidden, placement);
    if (m_looks.isEmpty()) return std::nullopt;
    return EdgeDetector::findEdge(m_looks.picture(), m_looks.rect().topLeft(), slide);
}

void EdgeSnapper::forget() {
    m_looks.clear();
    m_shownLately = m_shownBefore = Region();
}

Region EdgeSnapper::hiddenNow(const Region& shown) {
    const quint32 now = platform().milliseconds();
    if (m_shownLately.isEmpty() && m_shownBefore.isEmpty()) m_lateSince = now;
    // The clock wraps; the difference does not mind.
    const quint32 since = now - m_lateSince;
    if (since >= RedrawMs) {
        m_shownBefore = since >= 2 * RedrawMs ? Region() : std::move(m_shownLately);
        m_shownLately = Region();
        m_lateSince = now;
    }
    m_shownLately.unite(shown);
    return m_shownLately.united(m_shownBefore);
}

void EdgeSnapper::look(const QRect& area, const Region& hidden, const WindowPlacement& placement) {
    const QRect desktop(QPoint(0, 0), platform().virtualDesktop().size());
    const QRect wanted = area.intersected(desktop);
    if (wanted.isEmpty()) return;
    m_looks.take(platform().grabScreen(placement.toScreen(wanted)), wanted,
                 hidden.united(offScreen(wanted, placement)));
}
