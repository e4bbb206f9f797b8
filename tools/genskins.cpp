// Draws the shipped skins: the default one into <app>/default and the others into <app>/skins/<Folder>.
// `genskins --preview <folder>` writes pictures of each skin as the program composes it, for looking at.

#include "formats/Dib.h"
#include "formats/IniDocument.h"
#include "skin/ButtonId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// The order here carries no meaning. A button's place in the skin comes from the indices buildSkin
// passes, and its place on the slide from SlideOrder.
enum class Icon {
    Close,
    ColorA,
    ColorB,
    Menu,
    TurnCw45,
    TurnCcw45,
    TurnCw1,
    TurnCcw1,
    Inwards,
    Outwards,
    Shorter,
    Longer,
    Left,
    Up,
    Right,
    Down
};
// The values serve as indices: buildSkin casts 0 to 2 to Look, and both ButtonEntry::looks and the
// three control sections of the ini follow this order.
enum class Look { Normal, Over, Down };

// The face is a vertical gradient from `top` to `bottom`; `icon` is the colour drawIcon paints
// with.
struct ButtonLook {
    QColor top, bottom, icon;
};

// Some of these are more than paint: buildSkin also writes rim, buttonEdge, reading and readout
// into the ini, so a change to them alters both the picture and its description.
struct Palette {
    QColor rim;        // every outer edge of base and slide; the bleed colour
    QColor ring;       // the scale band
    QColor ink;        // ticks and numbers
    QColor accent;     // the numbers every 30 degrees and the ticks at the 45 degree stops
    QColor face;       // the panels inside the scale
    QColor faceLine;   // the line between scale and panels
    QColor hair, halo; // the cross-hair and the light lines beside it
    QColor readout, readoutLine;
    QColor reading;    // the text the program writes on the read-out
    QColor body;       // the slide
    QColor buttonEdge; // every button's outline; the button bleed colour
    ButtonLook normal, over, down;
    QColor dotInk; // outline of the colour dots
};

// Band is a strip across the whole face, trimmed to the circle inside the scale. Round is a disc
// around the pivot.
enum class Window { Band, Round };

// All that sets one skin apart from another, in pixels unless noted. The plain numbers have no
// defaults, so a Style must be filled in completely or copied from a complete one, as skins()
// does.
struct Style {
    QString folder; // empty: the default skin
    QString file;
    QString name, description;
    Palette pal;
    int radius; // of the base
    int ring;   // width of the scale band
    int tick1, tick5, tick10;
    int labelStep; // degrees between numbers; the ones every 30 are bold
    int labelPx, majorLabelPx;
    Window window;
    int windowSize; // half height of the band, or the radius of the round window
    int haloReach;  // how far from the pivot the hairs have light lines beside them
    int button;     // buttons are square, but for the wider colour buttons
    int colorButtonWidth;
    QString fontFace;
    int fontSize;
    bool fontBold;
    QSize readout;
    // Positions relative to the pivot pixel: top-left corners.
    QPoint readoutAt, closeAt, menuAt, colorAAt, colorBAt;
    QPoint padAt;  // centre of the move pad
    int markPx;    // size of the name on the face; 0: none
    QPoint markAt; // top centre of the name
    // Hex colours separated by a comma and one space, because drawIcon splits on exactly that
    // text. The string goes unchanged into the ini, and its first four colours appear on the
    // colour button's dot.
    QString slideAColors, slideBColors;
};

// Linear blend: t = 0 gives a, t = 1 gives b, and t must stay between them. Alpha is not carried
// over, so the result is opaque.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Six digits without a leading '#', the form the ini uses; SkinFiles::color puts the '#' back when
// reading. Alpha is dropped.
QString hex(const QColor& c) {
    return QString::asprintf("%02x%02x%02x", c.red(), c.green(), c.blue());
}

// The fill is needed because a new QImage has undefined pixels. The premultiplied format suits
// painting; buildSkin converts to straight alpha when it assembles the sheet.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Sizes are in pixels rather than points, so the drawn text does not grow or shrink with the
// screen's resolution. Subpixel antialiasing is off because its coloured fringes would be baked
// into the picture.
QFont pixelFont(const QString& face, int px, bool bold) {
    QFont f(face);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return f;
}

// ---------------------------------------------------------------------------------------------------------------
// The base

struct BasePicture {
    QImage image;
    QPoint pivot;
};

// The outline is used twice by drawBase, to cut the hole and to stroke the bezel, so both follow
// the same edge.
QPainterPath windowPath(const Style& st, QPointF c) {
    QPainterPath p;
    // Three pixels inside the scale's inner edge, which leaves room for the bezel: the default
    // skin has 150 - 44 - 3 = 103.
    const double inner = st.radius - st.ring - 3;
    if (st.window == Window::Round) {
        p.addEllipse(c, st.windowSize, st.windowSize);
        return p;
    }
    QPainterPath circle;
    circle.addEllipse(c, inner, inner);
    QPainterPath band;
    // The strip is as wide as the circle, so its corners fall outside the circle and the
    // intersection gives it ends that follow the scale.
    band.addRoundedRect(QRectF(c.x() - inner, c.y() - st.windowSize, 2 * inner, 2 * st.windowSize), 4, 4);
    return circle.intersected(band);
}

// Paints from back to front. The window is cut only after the discs, ticks and numbers, since it
// must go through all of them, and the cross-hair comes after the cut because it lies inside the
// hole.
BasePicture drawBase(const Style& st) {
    const Palette& pal = st.pal;
    const int r = st.radius;
    BasePicture out;
    // The odd size gives the pivot a true middle pixel. Radius 150 makes a 303-pixel square with
    // the pivot at 151 and its centre at 151.5; the disc then runs from 1.5 to 301.5, clear of the
    // picture's border.
    out.image = canvas(2 * r + 3, 2 * r + 3);
    out.pivot = QPoint(r + 1, r + 1);
    const QPointF c(r + 1.5, r + 1.5); // centre of the pivot pixel
    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Rim, scale band, panels.
    p.setBrush(pal.rim);
    p.drawEllipse(c, r, r);
    // Each smaller disc leaves a rim of the one before it in sight: here 1.5 px of the rim colour,
    // then 1 px of a lightened line before the scale band starts.
    p.setBrush(mix(pal.ring, Qt::white, 0.6));
    p.drawEllipse(c, r - 1.5, r - 1.5);
    p.setBrush(pal.ring);
    p.drawEllipse(c, r - 2.5, r - 2.5);
    const double inner = r - st.ring;
    p.setBrush(pal.faceLine);
    p.drawEllipse(c, inner, inner);
    p.setBrush(pal.face);
    p.drawEllipse(c, inner - 1, inner - 1);

    // Degree ticks, from just inside the rim inwards.
    const double outer = r - 3;
    // Angles grow clockwise because y grows downwards, so tick 90 is at the bottom.
    for (int d = 0; d < 360; ++d) {
        // The stops of the 45 degree turns stand out in the accent colour.
        const bool stop = d % 45 == 0;
        // `stop` is tested together with the tens because 45, 135, 225 and 315 are not multiples
        // of 10 and would otherwise get only the middle length.
        const int len = d % 10 == 0 || stop ? st.tick10 : d % 5 == 0 ? st.tick5 : st.tick1;
        const double a = d * Pi / 180;
        const QPointF dir(std::cos(a), std::sin(a));
        // Flat caps keep the ticks at their exact length; other caps would add half the pen's
        // width at each end.
        p.setPen(QPen(stop ? pal.accent : pal.ink, stop ? 1.5 : d % 10 == 0 ? 1.15 : 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c + dir * outer, c + dir * (outer - len));
    }
    // The baseline the ticks hang from.
    p.setPen(QPen(pal.ink, 1.0));
    // The circle passes through the inner ends of the 1 degree ticks, at radius 147 - 6 = 141 in
    // the default skin, so the longer ticks cross it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, outer - st.tick1, outer - st.tick1);

    // Numbers, upright, clockwise from 0 at the right as the program measures. Each box is pushed in until it
    // clears the longest ticks by the same gap, whatever its shape.
    const double labelsOut = outer - st.tick10 - 2.5;
    // labelStep must be above zero or this loop does not end. It should also divide 360, so that
    // the gap between the last number and 0 matches the others.
    for (int d = 0; d < 360; d += st.labelStep) {
        const bool major = d % 30 == 0;
        const QFont f = pixelFont(QStringLiteral("DejaVu Sans"), major ? st.majorLabelPx : st.labelPx, major);
        const QString text = QString::number(d);
        // The rectangle is measured from the text's baseline origin and its top is usually
        // negative. That is why left() and top() are subtracted when the origin is worked out
        // below.
        const QRectF tight = QFontMetricsF(f).tightBoundingRect(text);
        const double a = d * Pi / 180;
        const QPointF dir(std::cos(a), std::sin(a));
        // How far the box extends from its middle towards the rim. A box of 20 by 8 reaches 10 at
        // 0 degrees, 4 at 90 and about 9.9 at 45; pulling the middle in by that much keeps the
        // outer side clear of the ticks.
        const double reach = std::abs(dir.x()) * tight.width() / 2 + std::abs(dir.y()) * tight.height() / 2;
        const QPointF mid = c + dir * (labelsOut - reach);
        // Whole-pixel baselines keep the digits crisp.
        const QPointF origin(std::round(mid.x() - tight.width() / 2 - tight.left()),
                             std::round(mid.y() - tight.height() / 2 - tight.top()));
        p.setFont(f);
        p.setPen(major ? pal.accent : pal.ink);
        p.drawText(origin, text);
    }
    // The see-through window, with a bezel in the rim colour so its edge bleeds cleanly.
    const QPainterPath win = windowPath(st, c);
    // Clear mode erases whatever the path covers, so the brush colour does not matter, only that
    // there is a brush. The half-erased pixels along the edge are then covered by the 2 px bezel.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(win);
    // Without going back to SourceOver the bezel and everything after it would erase instead of
    // paint.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pal.rim, 2.0));
    p.drawPath(win);

    // Cross-hair: dark hairlines with light lines beside them, stopping 3 px short of the pivot pixel so it
    // stays visible. Drawn on whole pixels, without antialiasing.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF bounds = win.boundingRect();
    const int px = out.pivot.x(), py = out.pivot.y();
    // The insets keep the hairs off the bezel and make them equally long on both sides. In the
    // default skin the bounds 48.5 and 254.5 give columns 50 and 252, each 101 away from the pivot
    // at 151. `right` and `bottom` are the last pixels drawn, not one past them.
    const int left = int(std::ceil(bounds.left())) + 1, right = int(std::floor(bounds.right())) - 2;
    const int top = int(std::ceil(bounds.top())) + 1, bottom = int(std::floor(bounds.bottom())) - 2;
    // The light lines beside the hairs only near the pivot: enough to find it on any background without
    // hiding much of the picture under the window.
    const int near = st.haloReach;
    // With a reach of 24 this covers columns px - 24 to px - 3, and the next call mirrors it from
    // px + 3 to px + 24. Each strip is three pixels thick, and the hair painted afterwards takes
    // its middle line. The reach must be more than 2 for a strip to have any width.
    p.fillRect(QRect(px - near, py - 1, near - 2, 3), pal.halo);
    p.fillRect(QRect(px + 3, py - 1, near - 2, 3), pal.halo);
    p.fillRect(QRect(px - 1, py - near, 3, near - 2), pal.halo);
    p.fillRect(QRect(px - 1, py + 3, 3, near - 2), pal.halo);
    // The + 1 counts both end pixels. Together the four hairs leave a block of 5 by 5 pixels
    // around the pivot untouched.
    p.fillRect(QRect(left, py, px - 3 - left + 1, 1), pal.hair);
    p.fillRect(QRect(px + 3, py, right - px - 3 + 1, 1), pal.hair);
    p.fillRect(QRect(px, top, 1, py - 3 - top + 1), pal.hair);
    p.fillRect(QRect(px, py + 3, 1, bottom - py - 3 + 1), pal.hair);

    // The read-out panel; the program writes the reading over it.
    p.setRenderHint(QPainter::Antialiasing);
    // The same rectangle goes into the ini as SizeRect, so the panel and the place for the reading
    // stay together.
    const QRect ro(out.pivot + st.readoutAt, st.readout);
    p.setPen(QPen(pal.readoutLine, 1.0));
    p.setBrush(pal.readout);
    // Moving the edges in by half a pixel centres the 1 px pen on the outermost pixels, so the
    // border is sharp and stays within `ro`.
    p.drawRoundedRect(QRectF(ro).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    // A size of 0 must skip this block, because Qt accepts only pixel sizes above zero.
    if (st.markPx > 0) {
        const QFont f = pixelFont(QStringLiteral("DejaVu Sans"), st.markPx, true);
        QFont spaced = f;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        p.setFont(spaced);
        p.setPen(pal.faceLine);
        // The box is 121 wide and starts 60 to the left, so its middle column is the one markAt
        // names.
        p.drawText(QRect(out.pivot + st.markAt - QPoint(60, 0), QSize(121, st.markPx + 4)),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("TARVEL"));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// The slide: a slim head at the slide's outer end. The axis runs along a see-through slot between a thin rail and
// the body that carries the buttons; the slide point is marked by pointers on both sides of the slot.

struct SlidePicture {
    // The image has a one-pixel clear margin. `center` is counted in its pixels, while `buttons`
    // are offsets from `center`.
    QImage image;
    QPoint center;               // the slide point
    int slotEnd = 0;             // last column of the slot, where the bar ends
    std::vector<QPoint> buttons; // top-left of each slide button relative to the slide point, in SlideOrder
};

// Slide buttons from the slide point outwards.
const std::array<Icon, 8> SlideOrder = {Icon::Shorter, Icon::Longer,   Icon::TurnCcw45, Icon::TurnCcw1,
                                        Icon::TurnCw1, Icon::TurnCw45, Icon::Inwards,   Icon::Outwards};

// The layout is worked out first and grows with the button size. With 14 px buttons the rail takes
// rows 1 to 3, the slot rows 4 to 8 around the axis at row 6, and the body rows 9 to 24.
SlidePicture drawSlide(const Style& st) {
    const Palette& pal = st.pal;
    const int bs = st.button;
    const int rail = 3, slotHalf = 2, cap = 5;
    const int bodyH = bs + 2;
    const int axis = 1 + rail + slotHalf; // row of the axis
    const int bodyTop = axis + slotHalf + 1;
    const int bottom = bodyTop + bodyH; // one past the last row
    const int cx = 4;                   // column of the slide point
    std::vector<int> xs;
    int x = cx + 5;
    for (size_t i = 0; i < SlideOrder.size(); ++i) {
        // The indices are places in SlideOrder, so reordering that array means moving the gaps
        // too. For 14 px buttons the columns come out as 9, 24, 42, 57, 72, 87, 105 and 120, and x
        // ends at 135.
        if (i == 2 || i == 6) x += 3; // gaps between the length, turn and move groups
        xs.push_back(x);
        x += bs + 1;
    }
    const int capLeft = x + 1;
    const int right = capLeft + cap; // one past the last column
    SlidePicture out;
    out.image = canvas(right + 1, bottom + 1);
    out.center = QPoint(cx, axis);
    out.slotEnd = capLeft - 1;
    // Buttons start one pixel below the body's top edge. With 14 px buttons the first offset is
    // (5, 4).
    for (int bx : xs) out.buttons.push_back(QPoint(bx - cx, bodyTop + 1 - axis));

    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // One frame: the rail above the slot, the body below it, joined by a cap at the outer end. The slot stays
    // open towards the pivot, so the bar runs into it unbroken.
    const double left = 1;
    QPainterPath frame;
    frame.addRoundedRect(QRectF(left, 1, right - left, bottom - 1), 3, 3);
    QPainterPath slot;
    // The slot starts at column 0, left of the frame itself, so that subtracting it also removes
    // the frame's left wall there.
    slot.addRect(QRectF(0, axis - slotHalf, capLeft, 2 * slotHalf + 1));
    frame = frame.subtracted(slot);
    p.setBrush(pal.rim);
    p.drawPath(frame);
    QPainterPath inside;
    inside.addRoundedRect(QRectF(left + 1, 2, right - left - 2, bottom - 3), 2, 2);
    QPainterPath slotEdge;
    // One pixel larger than the slot above, below and towards the cap, so a line in the rim colour
    // remains along the slot's edges when the lighter inside is painted.
    slotEdge.addRect(QRectF(0, axis - slotHalf - 1, capLeft + 1, 2 * slotHalf + 3));
    inside = inside.subtracted(slotEdge);
    QLinearGradient g(0, 1, 0, bottom);
    g.setColorAt(0, pal.body);
    g.setColorAt(1, mix(pal.body, pal.rim, 0.2));
    p.setBrush(g);
    p.drawPath(inside);

    // Slide point: pointers on both sides of the slot aiming at the axis, and a hairline down the body.
    const double mx = cx + 0.5;
    // Both tips lie on the slot's edges, not in it, so the pointers leave the axis itself
    // see-through.
    p.setBrush(pal.hair);
    p.drawPolygon(QPolygonF({QPointF(mx - 3, 1), QPointF(mx + 3, 1), QPointF(mx, axis - slotHalf)}));
    p.drawPolygon(
        QPolygonF({QPointF(mx - 3.5, bodyTop + 5), QPointF(mx + 3.5, bodyTop + 5), QPointF(mx, axis + slotHalf + 1)}));
    // Without antialiasing the hairline fills exactly column cx, the same column that is given as
    // the slide point.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(cx, bodyTop, 1, bodyH - 2), pal.hair);
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons

void arcArrow(QPainter& p, QPointF c, double rad, double fromDeg, double toDeg, double pen) {
    // Angles grow clockwise on screen, like the program's.
    QPainterPath arc;
    // The arc is made of 24 straight pieces, so it can use the clockwise angles directly instead
    // of turning them round for Qt's own arcs.
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double a = (fromDeg + (toDeg - fromDeg) * i / steps) * Pi / 180;
        const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * rad;
        if (i == 0)
            arc.moveTo(pt);
        else
            arc.lineTo(pt);
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The order of the angles gives the turning sense: 160 to 380 runs clockwise, 20 to -200 runs
    // back. The sign flips the tangent so the head points along the movement.
    const double sign = toDeg > fromDeg ? 1 : -1;
    const double a = toDeg * Pi / 180;
    const QPointF tipPt = c + QPointF(std::cos(a), std::sin(a)) * rad;
    const QPointF tangent = QPointF(-std::sin(a), std::cos(a)) * sign;
    const QPointF normal(std::cos(a), std::sin(a));
    // `pen` sets only the size of the head. The arc's thickness and the colour of both come from
    // the pen the caller has set on the painter.
    const double hl = pen * 2.2;
    const QColor ink = p.pen().color();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF(
        {tipPt + tangent * hl, tipPt - tangent * hl * 0.35 + normal * hl, tipPt - tangent * hl * 0.35 - normal * hl}));
    p.restore();
}

// Paints over whatever face is already there and leaves the painter's pen and brush changed. The
// square icons take their measurements from the height; only the colour buttons make use of a
// larger width.
void drawIcon(QPainter& p, Icon icon, QSizeF size, const QColor& ink, const Style& st) {
    const double s = size.height();
    // The shapes are laid out for a 14 px button and scaled from there. At 11 px k is about 0.79,
    // and the pen would be 1.18 wide, so the lower limit of 1.25 applies.
    const double k = s / 14.0;
    const QPointF c(size.width() / 2, s / 2);
    const double pw = std::max(1.25, 1.5 * k);
    p.setPen(QPen(ink, pw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A filled triangle with its tip at `tip`, pointing along `dir`, which must have length 1.
    // Saving and restoring keeps the stroke pen for lines drawn afterwards.
    const auto tri = [&](QPointF tip, QPointF dir, double len, double half) {
        const QPointF n(-dir.y(), dir.x());
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({tip, tip - dir * len + n * half, tip - dir * len - n * half}));
        p.restore();
    };
    switch (icon) {
    case Icon::Close: {
        const double d = 3.2 * k;
        p.setPen(QPen(ink, pw * 1.15, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
        p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
        break;
    }
    case Icon::Menu: {
        p.setRenderHint(QPainter::Antialiasing, false);
        const int w = int(std::round(8 * k)), x0 = int(std::round((s - w) / 2));
        // Small buttons get thin bars with wider gaps so the three stay apart. At 14 px the bars
        // are 2 high with gaps of 1, 8 rows in all starting at row 3; at 11 px they are 1 high
        // with gaps of 2, 7 rows in all.
        const int h = s >= 13 ? 2 : 1, gap = s >= 13 ? 1 : 2;
        const int total = 3 * h + 2 * gap, y0 = int(std::round((s - total) / 2.0));
        for (int i = 0; i < 3; ++i) p.fillRect(QRect(x0, y0 + i * (h + gap), w, h), ink);
        p.setRenderHint(QPainter::Antialiasing);
        break;
    }
    case Icon::ColorA:
    case Icon::ColorB: {
        // The slide's letter beside a dot in the colours it cycles through.
        const QFont f = pixelFont(QStringLiteral("DejaVu Sans"), int(std::round(10 * k)), true);
        p.setFont(f);
        const QString letter = icon == Icon::ColorA ? "A" : "B";
        const QRectF tight = QFontMetricsF(f).tightBoundingRect(letter);
        // Half-pixel radii give the dot an odd width, 7 px at k = 1.
        const double dr = std::round(4 * k) - 0.5;
        const double gap = 2.5 * k;
        // Letter, gap and dot are centred as one group, so the differing widths of A and B do not
        // push the pair to one side.
        const double total = tight.width() + gap + 2 * dr;
        const double x0 = std::round((size.width() - total) / 2);
        p.drawText(QPointF(x0 - tight.left(), std::round(s / 2 - tight.height() / 2 - tight.top())), letter);
        const QStringList cols = (icon == Icon::ColorA ? st.slideAColors : st.slideBColors).split(", ");
        const QPointF dc(x0 + tight.width() + gap + dr, s / 2);
        p.setPen(Qt::NoPen);
        // Quarters go clockwise from the top: the first colour is at the upper right, the second
        // at the lower right. The modulo starts over when the list has fewer than four colours,
        // and any beyond the fourth are not shown.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(QColor(QStringLiteral("#") + cols.value(i % cols.size())));
            p.drawPie(QRectF(dc.x() - dr, dc.y() - dr, 2 * dr, 2 * dr), 90 * 16 - i * 90 * 16, -90 * 16);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(st.pal.dotInk, 1.0));
        p.drawEllipse(dc, dr, dr);
        break;
    }
    // The tip lies 3.6 units from the centre and the base 2.4 behind it. The other three arrows
    // are this one turned.
    case Icon::Left: tri(c + QPointF(-3.6 * k, 0), QPointF(-1, 0), 6 * k, 4 * k); break;
    case Icon::Right: tri(c + QPointF(3.6 * k, 0), QPointF(1, 0), 6 * k, 4 * k); break;
    case Icon::Up: tri(c + QPointF(0, -3.6 * k), QPointF(0, -1), 6 * k, 4 * k); break;
    case Icon::Down: tri(c + QPointF(0, 3.6 * k), QPointF(0, 1), 6 * k, 4 * k); break;
    // Two heads in a row towards the pivot, which is on the left of an unrotated slide. The first
    // one's base is at the centre and the second one's tip 0.4 units to the right of it, so they
    // overlap slightly. Outwards mirrors this.
    case Icon::Inwards:
        tri(c + QPointF(-4.2 * k, 0), QPointF(-1, 0), 4.2 * k, 3.6 * k);
        tri(c + QPointF(0.4 * k, 0), QPointF(-1, 0), 4.2 * k, 3.6 * k);
        break;
    case Icon::Outwards:
        tri(c + QPointF(4.2 * k, 0), QPointF(1, 0), 4.2 * k, 3.6 * k);
        tri(c + QPointF(-0.4 * k, 0), QPointF(1, 0), 4.2 * k, 3.6 * k);
        break;
    case Icon::Shorter:
    case Icon::Longer: {
        p.setRenderHint(QPainter::Antialiasing, false);
        // The bar alone is a minus; Longer adds the upright one for a plus. At 14 px the bar is 8
        // by 2 and starts at (3, 6).
        const int len = int(std::round(8 * k)), th = s >= 13 ? 2 : 1;
        const int x0 = int(std::round((s - len) / 2.0)), y0 = int(std::round((s - th) / 2.0));
        p.fillRect(QRect(x0, y0, len, th), ink);
        if (icon == Icon::Longer)
            p.fillRect(QRect(int(std::round((s - th) / 2.0)), int(std::round((s - len) / 2.0)), th, len), ink);
        p.setRenderHint(QPainter::Antialiasing);
        break;
    }
    // Both arcs cover 220 degrees over the top of the circle and are mirror images, so the pair
    // differs only in where the head sits.
    case Icon::TurnCw1: arcArrow(p, c, 3.8 * k, 160, 380, pw * 0.9); break;
    case Icon::TurnCcw1: arcArrow(p, c, 3.8 * k, 20, -200, pw * 0.9); break;
    case Icon::TurnCw45:
    case Icon::TurnCcw45: {
        // The slide's direction and where a 45 degree step takes it: down for clockwise, up for back.
        const double sgn = icon == Icon::TurnCw45 ? 1 : -1;
        // Rounding to a half puts the 1 px line in the middle of one pixel row. Clockwise at 14 px
        // this gives 7 - 4 - 0.5 = 2.5, rounded to 3, so the line lies at 3.5.
        const double baseY = std::round(c.y() - sgn * 4.0 * k - 0.5) + 0.5;
        const QPointF v(c.x() - 4.0 * k, baseY);
        p.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(v, QPointF(c.x() + 4.5 * k, baseY));
        const QPointF end = v + QPointF(1, sgn) * (7.6 * k);
        const QPointF dir = QPointF(1, sgn) / std::sqrt(2.0);
        p.setPen(QPen(ink, pw, Qt::SolidLine, Qt::RoundCap));
        // The shaft stops short of `end` and the head reaches a little past it, so the shaft's
        // round cap is hidden inside the head.
        p.drawLine(v, end - dir * 2.0 * k);
        tri(end + dir * 0.6 * k, dir, 4.4 * k, 2.8 * k);
        break;
    }
    }
}

// The outline is a full rounded rectangle in the edge colour with the gradient face laid one pixel
// inside it. `size` comes from the button's layout rectangle, so a picture fits its place without
// scaling.
QImage drawButton(const Style& st, Icon icon, Look look, QSize size) {
    const int s = size.height(), w = size.width();
    QImage img = canvas(w, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const ButtonLook& bl = look == Look::Normal ? st.pal.normal : look == Look::Over ? st.pal.over : st.pal.down;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, bl.top);
    g.setColorAt(1, bl.bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(st.pal.buttonEdge);
    p.drawRoundedRect(QRectF(0, 0, w, s), 3, 3);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, w - 2, s - 2), 2, 2);
    if (look == Look::Down) {
        // An inner shadow along the top: the face is pushed in.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(2, 1, w - 4, 1), mix(bl.top, st.pal.buttonEdge, 0.5));
        p.setRenderHint(QPainter::Antialiasing);
        // Set after the shadow is drawn, so only the icon moves down by a pixel, not the button's
        // outline or face.
        p.translate(0, 1);
    }
    drawIcon(p, icon, QSizeF(w, s), bl.icon, st);
    return img;
}

// ---------------------------------------------------------------------------------------------------------------
// Putting a skin together

struct Placed {
    // A picture and its top-left corner on the sheet. `button` chooses which bleed colour its
    // transparent pixels get.
    QImage image;
    QPoint at;
    bool button = false;
};

// `layout` is where the button sits on the instrument, `looks` where its pictures are on the
// sheet. Slide buttons are laid out as if their slide point lay on the pivot. `mount` is 0 for the
// base, 1 for slide A and 2 for slide B.
struct ButtonEntry {
    Icon icon;
    QRect layout;
    int mount;
    QRect looks[3]; // Normal, Over, Down
};

struct BuiltSkin {
    QImage image; // straight alpha
    QString ini;
};

// Position and then size, not two corners; SkinFiles::rect reads the numbers back in this order.
QString rectText(const QRect& r) {
    return QStringLiteral("%1, %2, %3, %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Arranges the base at the left, the slide beside it and the button pictures below the slide, then
// paints the sheet. The ini is written from the same rectangles, so picture and description agree
// as long as both use these values.
BuiltSkin buildSkin(const Style& st) {
    const BasePicture base = drawBase(st);
    const SlidePicture slide = drawSlide(st);
    std::vector<Placed> placed;
    placed.push_back({base.image, QPoint(0, 0)});
    // Two columns of space, because the base and the slide each write a one-pixel border around
    // themselves further down. A base 303 wide puts the slide at column 305.
    const int column = base.image.width() + 2;
    placed.push_back({slide.image, QPoint(column, 0)});
    const QPoint pivot = base.pivot;
    const QPoint slideCenter = QPoint(column, 0) + slide.center;

    // Layout of every button, in key order.
    const int bs = st.button;
    const QSize square(bs, bs), wide(st.colorButtonWidth, bs);
    // The index is the button's place in ButtonKeys. The calls below use 0 to 23, so ButtonCount
    // must be at least 24.
    std::vector<ButtonEntry> buttons(ButtonCount);
    const auto onBase = [&](int index, Icon icon, QPoint rel, QSize size) {
        buttons[size_t(index)] = {icon, QRect(pivot + rel, size), 0, {}};
    };
    const auto onSlide = [&](int index, Icon icon, int mount) {
        // The icon must be in SlideOrder: for one that is not, find returns the end and the index
        // would lie past the last button.
        const auto slot = size_t(std::find(SlideOrder.begin(), SlideOrder.end(), icon) - SlideOrder.begin());
        buttons[size_t(index)] = {icon, QRect(pivot + slide.buttons[slot], square), mount, {}};
    };
    onBase(0, Icon::Close, st.closeAt, square);
    onBase(1, Icon::ColorA, st.colorAAt, wide);
    onBase(2, Icon::ColorB, st.colorBAt, wide);
    onBase(3, Icon::Menu, st.menuAt, square);
    const Icon perSlide[8] = {Icon::TurnCw45, Icon::TurnCcw45, Icon::TurnCw1, Icon::TurnCcw1,
                              Icon::Inwards,  Icon::Outwards,  Icon::Shorter, Icon::Longer};
    // 4 to 11 are slide A and 12 to 19 slide B. The copying of looks further down relies on this
    // distance of 8.
    for (int i = 0; i < 8; ++i) {
        onSlide(4 + i, perSlide[i], 1);
        onSlide(12 + i, perSlide[i], 2);
    }
    // One pixel is left between neighbouring places in the cross. With 14 px buttons the left one
    // starts 22 before the pad's centre and the right one 8 after it.
    const int step = bs + 1, h = bs / 2;
    onBase(20, Icon::Left, st.padAt + QPoint(-h - step, -h), square);
    onBase(21, Icon::Up, st.padAt + QPoint(-h, -h - step), square);
    onBase(22, Icon::Right, st.padAt + QPoint(-h + step, -h), square);
    onBase(23, Icon::Down, st.padAt + QPoint(-h, -h + step), square);

    // Button pictures below the slide: a column per picture with the Normal, Over and Down looks stacked, and a
    // 2 px gap all round. Slide A and slide B buttons share their pictures.
    const int sheetWidth = std::max(slide.image.width(), 12 * (bs + 2));
    QPoint at(column + 1, slide.image.height() + 2);
    for (int b = 0; b < ButtonCount; ++b) {
        ButtonEntry& e = buttons[size_t(b)];
        // The loop runs upwards, so the entry eight places earlier already has its looks when they
        // are copied.
        if (b >= 12 && b < 20) {
            std::copy(std::begin(buttons[size_t(b - 8)].looks), std::end(buttons[size_t(b - 8)].looks), e.looks);
            continue;
        }
        // When the next button would stick out on the right, a new row starts below the three
        // stacked looks. The width is that button's own, as the colour buttons are wider.
        if (at.x() + e.layout.width() > column + sheetWidth) at = QPoint(column + 1, at.y() + 3 * (bs + 2));
        for (int l = 0; l < 3; ++l) {
            const QPoint cell = at + QPoint(0, l * (bs + 2));
            placed.push_back({drawButton(st, e.icon, Look(l), e.layout.size()), cell, true});
            e.looks[l] = QRect(cell, e.layout.size());
        }
        at.rx() += e.layout.width() + 2;
    }

    int w = 0, hgt = 0;
    for (const Placed& pl : placed) {
        // The extra pixel leaves room for the border at the right and bottom edges.
        w = std::max(w, pl.at.x() + pl.image.width() + 1);
        hgt = std::max(hgt, pl.at.y() + pl.image.height() + 1);
    }
    BuiltSkin out;
    // Straight alpha matters here: a premultiplied image cannot keep a colour in a fully
    // transparent pixel.
    out.image = QImage(w, hgt, QImage::Format_ARGB32);
    // Transparent pixels carry the bleed colour: resampling blends edges toward it, never toward black.
    out.image.fill(qRgba(st.pal.rim.red(), st.pal.rim.green(), st.pal.rim.blue(), 0));
    const QRgb buttonBleed = qRgba(st.pal.buttonEdge.red(), st.pal.buttonEdge.green(), st.pal.buttonEdge.blue(), 0);
    for (const Placed& pl : placed) {
        const QImage src = pl.image.convertToFormat(QImage::Format_ARGB32);
        // The pixel at (0, 0) lies outside the round base and still holds the transparent rim
        // colour from the fill, so it serves as the clear value for base and slide.
        const QRgb clear = pl.button ? buttonBleed : out.image.pixel(0, 0);
        // One pixel around each picture too: that is what bilinear sampling at its edge reads.
        const QRect area = QRect(pl.at, src.size()).adjusted(-1, -1, 1, 1) & out.image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                // On the border `s` falls outside the picture and reads as 0, so it is treated
                // like a transparent pixel. Visible pixels are written as they are, while the
                // clear colour goes only where nothing visible stands yet, so a border cannot wipe
                // out a neighbour.
                const QPoint s = QPoint(x, y) - pl.at;
                const QRgb v = src.rect().contains(s) ? src.pixel(s) : 0;
                if (qAlpha(v) != 0)
                    out.image.setPixel(x, y, v);
                else if (qAlpha(out.image.pixel(x, y)) == 0)
                    out.image.setPixel(x, y, clear);
            }
    }
    // The key colour must never appear in a drawn pixel; nudge it if a blend happened to land on it.
    for (int y = 0; y < out.image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(y));
        // Taking off 0x00010000 lowers red by one and leaves alpha alone: ff00ff becomes fe00ff.
        // The literal is the colour written as TransColor below, so the two must change together.
        for (int x = 0; x < out.image.width(); ++x)
            if (qAlpha(line[x]) != 0 && (line[x] & 0x00ffffffu) == 0x00ff00ffu) line[x] -= 0x00010000u;
    }

    // The description.
    QStringList ini;
    const auto add = [&](const QString& k, const QString& v) { ini << k + '=' + v; };
    ini << "[General]";
    add("Name", st.name);
    add("Author", "Tarvel");
    add("Description", st.description);
    add("Contact", "");
    add("Site", "");
    add("Version", "1");
    add("TarvelVersion", "1");
    ini << ""
        << "[Main]";
    add("TransColor", "ff00ff");
    // The two bleed colours are the same values the transparent pixels were given above.
    add("BleedColor", hex(st.pal.rim));
    add("ButtonBleedColor", hex(st.pal.buttonEdge));
    add("SlideAColors", st.slideAColors);
    add("SlideBColors", st.slideBColors);
    add("FontFace", st.fontFace);
    add("FontSize", QString::number(st.fontSize));
    add("FontBold", st.fontBold ? "1" : "0");
    add("FontItalic", "0");
    add("FontColor", hex(st.pal.reading));
    add("FontColorBack", hex(st.pal.readout));
    ini << ""
        << "[Horizontal]";
    add("Image", st.file + ".bmp");
    add("BaseRect", rectText(QRect(QPoint(0, 0), base.image.size())));
    add("SlideRect", rectText(QRect(QPoint(column, 0), slide.image.size())));
    add("BarRect", "0, 0, 0, 0");
    add("BaseCenter", QStringLiteral("%1, %2").arg(pivot.x()).arg(pivot.y()));
    add("SlideCenter", QStringLiteral("%1, %2").arg(slideCenter.x()).arg(slideCenter.y()));
    // The bar runs from just outside the pivot's clear block to the end of the slot, so the pixel under the
    // pivot stays in sight like the cross-hair leaves it. Its ends count from the slide picture's left side.
    const int cx = slide.center.x();
    // With the slide point in column 4 this gives 8, which compose turns into a bar starting 4 px
    // from the pivot's centre.
    add("BaseEdge", QString::number(cx + 4));
    add("SlideEdge", QString::number(slide.slotEnd));
    add("SizeRect", rectText(QRect(pivot + st.readoutAt, st.readout)));
    for (int b = 0; b < ButtonCount; ++b) {
        const ButtonEntry& e = buttons[size_t(b)];
        // The fifth number is left out for buttons on the base; SkinFiles::rect reads a missing
        // one as 0.
        add(ButtonKeys[size_t(b)], rectText(e.layout) + (e.mount ? QStringLiteral(", %1").arg(e.mount) : QString()));
    }
    // In the order of Look, since the index also picks the entry of `looks`.
    const char* sections[3] = {"HorizontalControls", "HorizontalControlsOver", "HorizontalControlsDown"};
    for (int l = 0; l < 3; ++l) {
        ini << "" << QStringLiteral("[%1]").arg(sections[l]);
        for (int b = 0; b < ButtonCount; ++b) add(ButtonKeys[size_t(b)], rectText(buttons[size_t(b)].looks[l]));
    }
    out.ini = ini.join("\r\n") + "\r\n";
    return out;
}

// Creates missing folders and replaces an existing file. A short write counts as a failure, just
// like a file that cannot be opened.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "genskins: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The BMP goes into the same folder. Both writeSkin and writePreviews take that folder from this
// path, so the layout is decided here alone.
QString iniPath(const QString& appDir, const Style& st) {
    return st.folder.isEmpty() ? appDir + "/default/" + st.file + ".ini"
                               : appDir + "/skins/" + st.folder + '/' + st.file + ".ini";
}

bool writeSkin(const QString& appDir, const Style& st) {
    const BuiltSkin skin = buildSkin(st);
    const QString ini = iniPath(appDir, st);
    // An empty result is how a failure of the BMP writer is recognised.
    const QByteArray bmp = writeBmp(skin.image, true);
    if (bmp.isEmpty()) {
        std::fprintf(stderr, "genskins: the BMP writer gave nothing for %s\n", qPrintable(st.name));
        return false;
    }
    // The picture is written first, so an ini is not written after its picture failed.
    return writeFile(QFileInfo(ini).path() + '/' + st.file + ".bmp", bmp) && writeFile(ini, skin.ini.toUtf8());
}

// ---------------------------------------------------------------------------------------------------------------
// The skins

std::vector<Style> skins() {
    std::vector<Style> out;

    // The other two skins start as copies of this one, so every field without a default has to be
    // set here before the copies are made.
    Style def;
    def.file = "default";
    def.name = "Tarvel";
    def.description = "Light protractor with a 1 degree scale and a see-through window";
    Palette& p = def.pal;
    p.rim = QColor(0x4a, 0x58, 0x66);
    p.ring = QColor(0xf4, 0xf7, 0xfa);
    p.ink = QColor(0x1b, 0x22, 0x2a);
    p.accent = QColor(0x0b, 0x4f, 0x9c);
    p.face = QColor(0xe3, 0xe9, 0xef);
    p.faceLine = QColor(0x9a, 0xa7, 0xb4);
    p.hair = QColor(0x10, 0x14, 0x18);
    p.halo = QColor(0xff, 0xff, 0xff);
    p.readout = QColor(0xff, 0xff, 0xff);
    p.readoutLine = QColor(0x8a, 0x98, 0xa6);
    p.reading = QColor(0x1b, 0x22, 0x2a);
    p.body = QColor(0xf0, 0xf4, 0xf8);
    p.buttonEdge = QColor(0x6c, 0x7a, 0x88);
    p.normal = {QColor(0xff, 0xff, 0xff), QColor(0xdf, 0xe6, 0xed), QColor(0x1b, 0x22, 0x2a)};
    p.over = {QColor(0xea, 0xf4, 0xff), QColor(0xbf, 0xdb, 0xf7), QColor(0x08, 0x48, 0x94)};
    p.down = {QColor(0xa9, 0xbc, 0xd0), QColor(0xc9, 0xd6, 0xe3), QColor(0x05, 0x2e, 0x62)};
    p.dotInk = QColor(0x30, 0x38, 0x40);
    // The scale's inner edge is at 150 - 44 = 106. The positions below must keep the controls
    // inside that circle and outside the window, which reaches 38 above and below the pivot.
    def.radius = 150;
    def.ring = 44;
    def.tick1 = 6;
    def.tick5 = 10;
    def.tick10 = 14;
    def.labelStep = 10;
    def.labelPx = 9;
    def.majorLabelPx = 10;
    def.window = Window::Band;
    def.windowSize = 38;
    def.haloReach = 24;
    def.button = 14;
    def.colorButtonWidth = 24;
    def.fontFace = "DejaVu Sans";
    def.fontSize = 14;
    def.fontBold = true;
    // Half of 104 is the 52 in readoutAt, which centres the panel. It ends at -67 + 18 = -49,
    // above the window's top at -38.
    def.readout = QSize(104, 18);
    def.readoutAt = QPoint(-52, -67);
    // Close and Menu mirror each other: 60 to 74 on the right, -74 to -60 on the left, each 8 px
    // from the read-out. At 14 high against 18 they start 2 lower, which centres them on it.
    def.closeAt = QPoint(60, -65);
    def.menuAt = QPoint(-74, -65);
    def.colorAAt = QPoint(-70, 59);
    def.colorBAt = QPoint(46, 59);
    def.padAt = QPoint(0, 66);
    def.markPx = 9;
    def.markAt = QPoint(0, -88);
    def.slideAColors = "e01b1b, 00a651, 1565c0, 000000, ffffff";
    def.slideBColors = "1565c0, e01b1b, 00a651, 000000, ffffff";
    out.push_back(def);

    // A full copy, so whatever is not set again below, such as the scale, the button sizes and the
    // font, stays as in the default skin.
    Style dark = def;
    dark.folder = "Midnight";
    dark.file = "midnight";
    dark.name = "Midnight";
    dark.description = "Dark protractor with a round lens, easy on dark screens";
    Palette& d = dark.pal;
    d.rim = QColor(0x0a, 0x0e, 0x14);
    d.ring = QColor(0x1c, 0x24, 0x30);
    d.ink = QColor(0xd6, 0xe0, 0xeb);
    d.accent = QColor(0x5c, 0xd0, 0xff);
    d.face = QColor(0x26, 0x30, 0x3e);
    d.faceLine = QColor(0x44, 0x52, 0x64);
    // The other way round from the default: light hairs with dark lines beside them.
    d.hair = QColor(0xff, 0xff, 0xff);
    d.halo = QColor(0x00, 0x00, 0x00);
    d.readout = QColor(0x07, 0x0b, 0x10);
    d.readoutLine = QColor(0x44, 0x52, 0x64);
    d.reading = QColor(0x5c, 0xd0, 0xff);
    d.body = QColor(0x2c, 0x37, 0x46);
    d.buttonEdge = QColor(0x0a, 0x0e, 0x14);
    d.normal = {QColor(0x46, 0x54, 0x66), QColor(0x32, 0x3d, 0x4b), QColor(0xe6, 0xee, 0xf6)};
    d.over = {QColor(0x2f, 0x6f, 0x9c), QColor(0x1f, 0x4d, 0x70), QColor(0xff, 0xff, 0xff)};
    d.down = {QColor(0x14, 0x1a, 0x22), QColor(0x1e, 0x26, 0x30), QColor(0x5c, 0xd0, 0xff)};
    d.dotInk = QColor(0x0a, 0x0e, 0x14);
    // The round window leaves the face free at both sides, so the colour buttons move there. With
    // 24 by 14 px they span -78 to -54 and 54 to 78, level with the pivot and clear of the
    // window's radius of 40.
    dark.window = Window::Round;
    dark.windowSize = 40;
    dark.readoutAt = QPoint(-52, -70);
    dark.closeAt = QPoint(60, -68);
    dark.menuAt = QPoint(-74, -68);
    dark.colorAAt = QPoint(-78, -7);
    dark.colorBAt = QPoint(54, -7);
    dark.markAt = QPoint(0, -92);
    dark.padAt = QPoint(0, 68);
    dark.slideAColors = "ff4d4d, ffd400, 3ddc84, ffffff, 000000";
    dark.slideBColors = "4dc3ff, ff4d4d, ffd400, ffffff, 000000";
    out.push_back(dark);

    // Copied from the default, not from Midnight. The hair, halo and read-out colours, the band
    // window and the bold font are kept from it.
    Style small = def;
    small.folder = "Compact";
    small.file = "compact";
    small.name = "Compact";
    small.description = "Small protractor for crowded screens";
    Palette& c = small.pal;
    c.rim = QColor(0x5b, 0x4e, 0x3c);
    c.ring = QColor(0xfb, 0xf7, 0xec);
    c.ink = QColor(0x26, 0x20, 0x18);
    c.accent = QColor(0xb8, 0x3a, 0x0a);
    c.face = QColor(0xef, 0xe7, 0xd4);
    c.faceLine = QColor(0xb0, 0xa2, 0x88);
    c.readoutLine = QColor(0xa8, 0x98, 0x7c);
    c.reading = QColor(0x26, 0x20, 0x18);
    c.body = QColor(0xf7, 0xf1, 0xe2);
    c.buttonEdge = QColor(0x7a, 0x6a, 0x52);
    c.normal = {QColor(0xff, 0xfd, 0xf7), QColor(0xe9, 0xdf, 0xc9), QColor(0x26, 0x20, 0x18)};
    c.over = {QColor(0xff, 0xf0, 0xd6), QColor(0xf6, 0xcf, 0x96), QColor(0x8a, 0x2c, 0x06)};
    c.down = {QColor(0xc9, 0xb6, 0x92), QColor(0xdd, 0xcf, 0xb2), QColor(0x5a, 0x1c, 0x02)};
    c.dotInk = QColor(0x3a, 0x30, 0x24);
    small.radius = 100;
    small.ring = 30;
    small.tick1 = 4;
    small.tick5 = 7;
    small.tick10 = 10;
    // Every number is now a multiple of 30, so all of them are bold, in the accent colour and
    // sized by majorLabelPx.
    small.labelStep = 30;
    small.labelPx = 9;
    small.majorLabelPx = 9;
    small.windowSize = 24;
    small.haloReach = 16;
    // Below 13, so drawIcon uses its one-pixel strokes for the menu, plus and minus icons.
    small.button = 11;
    small.colorButtonWidth = 19;
    small.fontFace = "Liberation Sans";
    small.fontSize = 12;
    small.readout = QSize(84, 16);
    small.readoutAt = QPoint(-42, -46);
    small.closeAt = QPoint(5, -62);
    small.menuAt = QPoint(-16, -62);
    small.colorAAt = QPoint(-52, 30);
    small.colorBAt = QPoint(33, 30);
    small.padAt = QPoint(0, 44);
    small.markPx = 0;
    small.slideAColors = "d62828, 2a9d3f, 1d4ed8, 000000, ffffff";
    small.slideBColors = "1d4ed8, d62828, 2a9d3f, 000000, ffffff";
    out.push_back(small);
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Previews: the skin as the program composes it, read back from the files it was written to.

struct SkinFiles {
    IniDocument ini;
    QImage image;
    QRect rect(const QString& section, const QString& key, int* mount = nullptr) const {
        const QStringList v = ini.readString(section, key, "0, 0, 0, 0").split(',');
        // Only slide buttons have a fifth number. A missing key falls back to four zeros and so
        // gives an empty rectangle on mount 0.
        if (mount) *mount = v.size() > 4 ? v[4].trimmed().toInt() : 0;
        return QRect(v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt(), v.value(3).toInt());
    }
    QPoint point(const QString& key) const {
        const QStringList v = ini.readString("Horizontal", key, "0, 0").split(',');
        return QPoint(v.value(0).toInt(), v.value(1).toInt());
    }
    QColor color(const QString& key) const { return QColor("#" + ini.readString("Main", key, "000000")); }
};

// The angles differ by 55 degrees, which is the reading compose writes as fixed text; change them
// together.
constexpr double PreviewAngleA = 20, PreviewLengthA = 200, PreviewAngleB = 75, PreviewLengthB = 160;
const QPoint PreviewBase(40, 40);

// Lower qualities lay part-transparent pixels over the bleed colour and keep them whole.
QImage overBleed(const QImage& src, const QColor& bleed) {
    QImage out = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int a = qAlpha(line[x]);
            // Fully transparent pixels stay so and opaque ones need no work. The others become
            // opaque through qRgb.
            if (a == 0 || a == 255) continue;
            // Adding 127 rounds the division to the nearest value: c = 0 over b = 255 at alpha 128
            // gives 32512 / 255 = 127.
            const auto blend = [&](int c, int b) { return (c * a + b * (255 - a) + 127) / 255; };
            line[x] = qRgb(blend(qRed(line[x]), bleed.red()), blend(qGreen(line[x]), bleed.green()),
                           blend(qBlue(line[x]), bleed.blue()));
        }
    }
    return out;
}

QImage compose(const SkinFiles& s, bool topQuality) {
    const QColor bleed = s.color("BleedColor"), buttonBleed = s.color("ButtonBleedColor");
    const QImage image = topQuality ? s.image : overBleed(s.image, bleed);
    // A second copy is needed because the edges of the buttons blend towards their own bleed
    // colour.
    const QImage buttonImage = topQuality ? s.image : overBleed(s.image, buttonBleed);
    const QRect baseRect = s.rect("Horizontal", "BaseRect"), slideRect = s.rect("Horizontal", "SlideRect");
    const QPoint baseCenter = s.point("BaseCenter"), slideCenter = s.point("SlideCenter");
    const int baseEdge = s.ini.readInteger("Horizontal", "BaseEdge", 0);
    const int slideEdge = s.ini.readInteger("Horizontal", "SlideEdge", 0);
    const QPoint basePos = PreviewBase;
    // The half pixel moves from the pixel's corner to its centre, the point the slides turn about.
    const QPointF pivot = QPointF(basePos + baseCenter - baseRect.topLeft()) + QPointF(0.5, 0.5);
    const int cx = slideCenter.x() - slideRect.left();

    QImage layer = canvas(760, 600);
    QPainter p(&layer);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(basePos, image, baseRect);
    // Draws the buttons of one mount in their Normal look. For a slide the painter's origin must
    // already be the slide point and turned with the slide.
    const auto buttonsOn = [&](int mount) {
        for (const char* key : ButtonKeys) {
            int m = 0;
            const QRect layout = s.rect("Horizontal", key, &m);
            if (m != mount) continue;
            const QRect look = s.rect("HorizontalControls", key);
            // Taking off baseCenter undoes the pivot that buildSkin added, leaving the offset from
            // the slide point.
            const QPoint at = layout.topLeft() - (mount ? baseCenter : baseRect.topLeft());
            // The slide's origin is the centre of a pixel, hence the half pixel taken off: an
            // offset of (5, 4) is drawn at (4.5, 3.5).
            p.drawImage(mount ? QPointF(at) - QPointF(0.5, 0.5) : QPointF(basePos + at), buttonImage, look);
        }
    };
    buttonsOn(0);
    const QRect size = s.rect("Horizontal", "SizeRect");
    p.setPen(s.color("FontColor"));
    QFont f(s.ini.readString("Main", "FontFace", "DejaVu Sans"));
    f.setPixelSize(s.ini.readInteger("Main", "FontSize", 12));
    f.setBold(s.ini.readBool("Main", "FontBold", false));
    p.setFont(f);
    p.drawText(QRect(basePos + size.topLeft() - baseRect.topLeft() + QPoint(0, 1), size.size()),
               Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8("55.00\u00b0"));

    const auto slide = [&](double angle, double length, const QColor& bar, int mount) {
        p.save();
        p.translate(pivot);
        p.rotate(angle);
        // Puts the centre of the slide point's pixel at `length` on the axis. With cx = 4 and a
        // length of 200 the picture starts at 195.5, and its column 4 is centred on 200.
        p.drawImage(QPointF(length - cx - 0.5, slideRect.top() - slideCenter.y() - 0.5), image, slideRect);
        p.setPen(QPen(bar, 1.0, Qt::SolidLine, Qt::FlatCap));
        // Both ends are stored from the slide picture's left side, so cx is taken off. In the
        // default skin slide A's bar runs from 4 to 200 + 135 - 4 = 331.
        p.drawLine(QPointF(baseEdge - cx, 0), QPointF(length + slideEdge - cx, 0));
        // Moves the origin from the pivot to the slide point, which buttonsOn expects.
        p.translate(length, 0);
        buttonsOn(mount);
        p.restore();
    };
    slide(PreviewAngleA, PreviewLengthA, Qt::red, 1);
    slide(PreviewAngleB, PreviewLengthB, Qt::blue, 2);
    // The painter has to finish before the layer is read and returned.
    p.end();
    return topQuality ? layer : overBleed(layer, bleed);
}

// With `pivot`, two lines to measure are drawn under the instrument, along the slides.
QImage onBackground(const QImage& layer, const QColor& bg, std::optional<QPointF> pivot = {}) {
    QImage out(layer.size(), QImage::Format_RGB32);
    out.fill(bg);
    QPainter p(&out);
    if (pivot) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        for (double deg : {PreviewAngleA, PreviewAngleB}) {
            const double a = deg * Pi / 180;
            p.drawLine(*pivot, *pivot + QPointF(std::cos(a), std::sin(a)) * 600);
        }
    }
    // Drawn last, so the lines show only where the instrument is see-through and beyond its edges.
    p.drawImage(0, 0, layer);
    return out;
}

bool writePreviews(const QString& outDir) {
    // The skins are written here and read back, so the previews show what the files hold. The
    // folder is removed when this object goes out of scope.
    QTemporaryDir tmp;
    QDir().mkpath(outDir);
    for (const Style& st : skins()) {
        if (!writeSkin(tmp.path(), st)) return false;
        SkinFiles s;
        const QString ini = iniPath(tmp.path(), st);
        s.ini.load(ini);
        const auto img = readBmpFile(QFileInfo(ini).path() + '/' + st.file + ".bmp");
        if (!img) {
            std::fprintf(stderr, "genskins: cannot read back %s\n", qPrintable(st.name));
            return false;
        }
        s.image = img->convertToFormat(QImage::Format_ARGB32);
        const QString stem = outDir + '/' + st.file;
        const QImage standard = compose(s, false), top = compose(s, true);
        // The pivot's pixel in the composed picture: 40 + 151 = 191 both ways for the default
        // skin.
        const QPoint pv = PreviewBase + s.point("BaseCenter") - s.rect("Horizontal", "BaseRect").topLeft();
        const QPointF pivot = QPointF(pv) + QPointF(0.5, 0.5);
        const QImage grey = onBackground(standard, QColor(0x80, 0x80, 0x80));
        bool ok = grey.save(stem + "-grey.png") && onBackground(standard, Qt::white, pivot).save(stem + "-white.png") &&
                  onBackground(top, QColor(0x30, 0x30, 0x30)).save(stem + "-top-dark.png") &&
                  s.image.save(stem + "-image.png");
        // Close-ups at 4x: the pivot window, the head of slide A as composed, the slide picture, the buttons.
        const auto zoom = [](const QImage& from, const QRect& r) { return from.copy(r).scaled(r.size() * 4); };
        const double a = PreviewAngleA * Pi / 180;
        // 55 px past the slide point, which falls within the row of buttons on slide A.
        const QPoint head = (pivot + QPointF(std::cos(a), std::sin(a)) * (PreviewLengthA + 55)).toPoint();
        ok = ok && zoom(grey, QRect(pv - QPoint(40, 40), QSize(80, 80))).save(stem + "-pivot4x.png") &&
             zoom(grey, QRect(head - QPoint(80, 40), QSize(160, 80))).save(stem + "-head4x.png") &&
             zoom(s.image, s.rect("Horizontal", "SlideRect")).save(stem + "-slide4x.png");
        const QRect slideRect = s.rect("Horizontal", "SlideRect");
        // The area below the slide picture, where the button pictures lie. QRect::bottom() is the
        // last row inside the rectangle, hence the one added and taken off.
        const QRect sheet(slideRect.left(), slideRect.bottom() + 1, s.image.width() - slideRect.left(),
                          s.image.height() - slideRect.bottom() - 1);
        QImage buttons(sheet.size(), QImage::Format_RGB32);
        buttons.fill(QColor(0x80, 0x80, 0x80));
        // The unnamed painter is gone at the end of this statement, so the image can be copied
        // right after it.
        QPainter(&buttons).drawImage(0, 0, s.image, sheet.x(), sheet.y(), sheet.width(), sheet.height());
        // At most 144 rows are shown, and no more than the sheet has. With 14 px buttons three
        // stacked looks take 3 * 16 = 48 rows.
        ok = ok && buttons.copy(0, 0, sheet.width(), std::min(sheet.height(), 3 * 48))
                       .scaled(sheet.width() * 4, std::min(sheet.height(), 3 * 48) * 4)
                       .save(stem + "-buttons4x.png");
        if (!ok) {
            std::fprintf(stderr, "genskins: cannot write previews into %s\n", qPrintable(outDir));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Has to exist before any text is drawn or measured, which both modes do.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "--preview") return writePreviews(args[1]) ? 0 : 1;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: genskins <app folder>\n       genskins --preview <output folder>\n");
        return 2;
    }
    // Stops at the first skin that fails; files written before it stay in place.
    for (const Style& st : skins())
        if (!writeSkin(args[0], st)) return 1;
    return 0;
}
