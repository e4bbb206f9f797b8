#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

// A surface shown from a few buffers in turn: each buffer holds the picture as it was when it was last shown,
// so before it is shown again it takes what changed since. Tracks, for each buffer, where it is behind the
// picture, so that a frame copies only that and tells the compositor only what changed.
class BufferDamage {
public:
    explicit BufferDamage(QSize size = {}) : m_size(size) {}

    // A new buffer, behind everywhere; its index.
    int addBuffer();
    int bufferCount() const { return int(m_behind.size()); }
    // The picture changed in `area` (clipped to the surface).
    void changed(const QRegion& area);
    // What changed since the last frame shown: the damage to tell the compositor.
    const QRegion& frameDamage() const { return m_frame; }
    bool hasFrame() const { return !m_frame.isEmpty(); }
    // Buffer `buffer` is to show the next frame: where it must be brought up to date. It is then, and the
    // frame's damage starts again.
    QRegion showIn(int buffer);
    // Everything changed, as when the surface is shown anew.
    void changedAll() { changed(QRegion(QRect(QPoint(0, 0), m_size))); }

private:
    QSize m_size;
    std::vector<QRegion> m_behind;
    QRegion m_frame;
};
