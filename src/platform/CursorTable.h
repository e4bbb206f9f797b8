#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

#include "formats/AniCursor.h"

// The cursors of the table, by what they tell the user: the hand family while hovering, the grab family while
// dragging, pointer over a button, down while one is pressed; "Plus" when a modifier makes a step of 10.
enum class CursorShape {
    Hand = 1,
    Grab,
    Pointer,
    Down,
    HandExtend,
    GrabExtend,
    HandRotate,
    GrabRotate,
    HandMove,
    GrabMove,
    HandRelative,
    GrabRelative,
    PointerPlus,
    DownPlus,
    HandLink,
    GrabLink
};

// The program's cursor list: 16 animated cursors at indices 1-16, loaded from the "img" folder, and the one
// application-wide cursor that overrides every widget's own.
class CursorTable : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 16;
    static constexpr int Arrow = -2;      // the standard arrow
    static constexpr int Hourglass = -11; // busy
    // File of index i (1-based) relative to the executable's folder, "img/hand.ani" ... "img/grabLink.ani".
    static QString fileName(int index);

    explicit CursorTable(QObject* parent = nullptr);
    ~CursorTable() override;

    // Loads every file of the table from `exeDir` (with its trailing "/"); a missing or unreadable file
    // leaves its index empty, which shows the standard arrow.
    void loadAll(const QString& exeDir);
    bool load(int index, const QString& path);
    bool has(int index) const;
    const AnimatedCursor* cursor(int index) const;

    // Sets the application-wide cursor; multi-frame cursors animate.
    void setAppCursor(int index);
    void setAppCursor(CursorShape shape) { setAppCursor(int(shape)); }
    int appCursor() const { return m_current; }
    bool shows(CursorShape shape) const { return m_current == int(shape); }
    // The step of the application-wide cursor's animation on screen, and whether it is running.
    int appStep() const { return m_step; }
    bool animating() const { return m_timer.isActive(); }
    // Holds the animation at its step while nobody sees the cursor; the next setAppCursor() goes on with it.
    void pauseAnimation();
    // Whether the pointer is over one of the program's windows, asked before each step of an animation: one
    // that the window's leave never reached (a drag ended off the instrument) rests all the same.
    void setPointerHere(std::function<bool()> here) { m_pointerHere = std::move(here); }
    // Takes the application-wide cursor away again (at exit).
    void release();

private:
    void showFrame();
    QList<std::optional<AnimatedCursor>> m_cursors; // index 0 unused
    QList<QList<QCursor>> m_qcursors;
    int m_current = 0;
    int m_step = 0;
    bool m_overriding = false;
    bool m_paused = false;
    QTimer m_timer;
    std::function<bool()> m_pointerHere;
};
