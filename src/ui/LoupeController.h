#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

#include "render/Magnifier.h"

class AppController;
class LoupeWindow;
class QTimer;

// Shows the loupe while the user places the instrument: while the base, a slide or a colour bar is dragged, and
// while step buttons or keys move or turn it (until a short while after the last step). It follows the point
// that matters, the pivot or the slide's point, after every frame. Hidden, it costs nothing: no window shown,
// no timer, no screen grab.
class LoupeController : public QObject {
    Q_OBJECT
public:
    explicit LoupeController(AppController& app);
    ~LoupeController() override;

    // After an idle pass; `framed` when it rendered a frame.
    void follow(bool framed);
    void hide();

    bool isShown() const { return m_shown; }
    // Where the loupe lies on the screen while shown, and its window (for tests); null until first shown.
    QRect screenRect() const { return m_shown ? m_rect : QRect(); }
    const LoupeWindow* window() const { return m_window.get(); }

    // How long the loupe stays after the last step.
    static constexpr int StepLingerMs = 800;

private:
    enum class Focus { Pivot, SlideA, SlideB };
    std::optional<Focus> wanted();
    std::optional<Focus> dragFocus() const;
    void noteStep();
    void dropLinger();
    QPointF pointOf(Focus focus) const;
    void showAt(Focus focus);
    const Magnifier& magnifier();

    AppController& m_app;
    std::unique_ptr<LoupeWindow> m_window;
    std::optional<Magnifier> m_magnifier;
    QPointer<QTimer> m_linger; // exists only from a step until the loupe hides
    quint32 m_stepsSeen = 0;
    Focus m_stepFocus = Focus::Pivot;
    QRect m_rect;
    bool m_shown = false;
};
