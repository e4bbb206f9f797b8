#pragma once

#include <QRect>
#include <QtGlobal>

// A rectangle as skins and frames count it: right and bottom exclusive, so an empty rectangle has equal edges.
struct Rect {
    qint32 left = 0, top = 0, right = 0, bottom = 0;

    qint32 width() const { return right - left; }
    qint32 height() const { return bottom - top; }
    bool isAllZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static Rect fromQRect(const QRect& r) { return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
    bool operator==(const Rect&) const = default;
};

// Rectangles gathered into one box while it holds at most `slack` pixels more than they cover: what lies close
// together goes to the X server in one request, what lies apart in several.
class TightBox {
public:
    explicit TightBox(qint64 slack) : m_slack(slack) {}
    // Takes `r` in, unless that would make the box too loose: then nothing changes.
    bool join(const QRect& r) {
        const qint64 pixels = qint64(r.width()) * r.height();
        const QRect joined = m_box | r;
        if (!m_box.isEmpty() && qint64(joined.width()) * joined.height() > m_covered + pixels + m_slack) return false;
        m_box = joined;
        m_covered += pixels;
        return true;
    }
    // Starts a new box with `r`.
    void restart(const QRect& r) {
        m_box = r;
        m_covered = qint64(r.width()) * r.height();
    }
    const QRect& box() const { return m_box; }

private:
    qint64 m_slack;
    QRect m_box;
    qint64 m_covered = 0;
};
