#include "LoupeController.h"

#include "AppController.h"
#include "InstrumentWindow.h"
#include "LoupeWindow.h"
#include "core/Geometry.h"
#include "core/LoupePlacement.h"
#include "input/PointerController.h"
#include "platform/Platform.h"

#include <QTimer>

LoupeController::LoupeController(AppController& app) : m_app(app) {}

LoupeController::~LoupeController() = default;

void LoupeController::follow(bool framed) {
    // Hidden, only a new frame can call for the loupe: a drag or a step changes the instrument.
    if (!m_shown && !framed) return;
    const std::optional<Focus> focus = wanted();
    if (!focus) {
        hide();
        return;
    }
    if (framed || !m_shown) showAt(*focus);
}

void LoupeController::hide() {
    dropLinger();
    if (!m_shown) return;
    m_shown = false;
    if (m_window) m_window->hideLoupe();
}

void LoupeController::dropLinger() {
    if (!m_linger) return;
    m_linger->stop();
    // Its own timeout may be what hides the loupe.
    m_linger->deleteLater();
    m_linger = nullptr;
}

std::optional<LoupeController::Focus> LoupeController::wanted() {
    const quint32 steps = m_app.steps().stepsTaken();
    const bool stepped = steps != m_stepsSeen;
    m_stepsSeen = steps;
    if (!m_app.options().showLoupe || !m_app.window().isVisible()) return std::nullopt;
    if (const std::optional<Focus> dragged = dragFocus()) {
        // A drag takes over from the steps before it: its release ends the loupe at once.
        dropLinger();
        return dragged;
    }
    if (stepped) noteStep();
    if (m_linger || m_app.repeatDriver().isRepeating()) return m_stepFocus;
    return std::nullopt;
}

std::optional<LoupeController::Focus> LoupeController::dragFocus() const {
    const PointerController& p = m_app.pointer();
    if (!p.hasDragMoved()) return std::nullopt;
    switch (p.target()) {
    case DragTarget::Base: return Focus::Pivot;
    case DragTarget::SlideA:
    case DragTarget::ColorBarA: return Focus::SlideA;
    case DragTarget::SlideB:
    case DragTarget::ColorBarB: return Focus::SlideB;
    case DragTarget::None:
    case DragTarget::Button: break;
    }
    return std::nullopt;
}

void LoupeController::noteStep() {
    const std::optional<Slide> slide = m_app.steps().lastSteppedSlide();
    m_stepFocus = !slide ? Focus::Pivot : *slide == Slide::A ? Focus::SlideA : Focus::SlideB;
    if (!m_linger) {
        m_linger = new QTimer(this);
        m_linger->setSingleShot(true);
        // Every step starts it anew, so a held button that repeats keeps the loupe; a drag stops it.
        connect(m_linger, &QTimer::timeout, this, &LoupeController::hide);
    }
    m_linger->start(StepLingerMs);
}

QPointF LoupeController::pointOf(Focus focus) const {
    const InstrumentState& s = m_app.state();
    const QPointF pivot = m_app.scene().pivot(s);
    switch (focus) {
    case Focus::Pivot: return pivot;
    case Focus::SlideA: return slidePoint(pivot, s.lengthA, s.angleA);
    case Focus::SlideB: return slidePoint(pivot, s.lengthB, s.angleB);
    }
    return pivot;
}

const Magnifier& LoupeController::magnifier() {
    const Options& o = m_app.options();
    if (!m_magnifier || m_magnifier->size() != o.loupeSize || m_magnifier->zoom() != o.loupeZoom)
        m_magnifier.emplace(o.loupeSize, o.loupeZoom);
    return *m_magnifier;
}

void LoupeController::showAt(Focus focus) {
    const Magnifier& m = magnifier();
    const QPointF at = pointOf(focus);
    // Whole-pixel positions name pixels: the pivot (350, 250) is the pixel (350, 250).
    const QPoint pixel(qRound(at.x()), qRound(at.y()));
    const InstrumentWindow& instrument = m_app.window();
    const WindowPlacement& place = instrument.placement();
    // A drag knows where the pointer is; steps may have moved it, or left it anywhere.
    const PointerController& pointer = m_app.pointer();
    const QPoint cursor = pointer.isDragging() ? place.toScreen(pointer.lastPosition()) : platform().cursorPos();
    const std::optional<QRect> rect =
        placeLoupe(LoupeRequest{place.toScreen(pixel), cursor, m.size(), m.reach()}, platform().monitors(),
                   m_shown ? std::optional<QRect>(m_rect) : std::nullopt);
    if (!rect) {
        hide();
        return;
    }
    // The screen shows the desktop and the instrument, perhaps a frame late; the frame itself is what the
    // instrument's window shows now. Where the loupe stood, the screen shows the loupe, not what lies below.
    const QRect area = m.sampleRect(pixel);
    QImage screen;
    if (platform().canReadDesktop()) {
        screen = platform().grabScreen(place.toScreen(area));
    } else {
        // Nothing of the desktop can be read: the instrument alone, over an even grey.
        screen = QImage(area.size(), QImage::Format_ARGB32);
        screen.fill(0xff808080u);
    }
    const QRect unseen = m_shown ? m_rect.translated(-place.desktopOrigin()) : QRect();
    const QImage sample = Magnifier::sample({screen, area, instrument.frame(), instrument.shape(), unseen});
    if (!m_window) m_window = std::make_unique<LoupeWindow>();
    m_window->showPicture(m.picture(sample), *rect, m.shape());
    m_rect = *rect;
    m_shown = true;
}
