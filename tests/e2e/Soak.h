#pragma once

#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "ProgramWatch.h"

#include <xcb/xcb.h>

#include <random>

class FakeInput;
class X11Client;

// Random input for one running Tarvel, the way a restless user would give it: pointer moves, clicks, drags,
// holds and wheel turns on the instrument, the popup menu opened, browsed and closed again, keys, typed values
// and the help window. Everything is drawn from one seed. What would leave the test is never sent: "Q" quits,
// "N" starts another Tarvel, a menu item chosen could open a browser or end the program, so menus are only
// looked through. Message boxes the input raises (a typed value that is no number) are closed as they come.
class Soak {
public:
    Soak(X11Client& x, FakeInput& input, qint64 pid, xcb_window_t window, quint64 seed);

    ProgramWatch& watch() { return m_watch; }

    // Sends `gestures` gestures, looking at the program every so often; false at the first problem.
    bool run(int gestures);
    // Waits until the program has handled everything sent and closes what the input left open; false, with a
    // problem told, when it stays busy, ends or shows a window it should not.
    bool checkpoint();

    QStringList problems() const { return m_problems; }
    // The last gestures sent, oldest first, to tell what led to a problem.
    QStringList recentGestures() const { return m_recent; }
    // What was sent and what came of it, one line each.
    QStringList summary() const;

private:
    enum class Gesture { Move, Click, DoubleClick, Drag, Hold, OtherButton, Wheel, Menu, Key, Entry, Help };

    Gesture pickGesture();
    void send(Gesture g);
    void move();
    void click(bool twice);
    void drag();
    void hold();
    void otherButton();
    void wheel();
    void menu();
    void key();
    void entry();
    void help();

    // Helpers for gestures.
    QPoint onInstrument();
    QPoint anywhere();
    QList<quint32> modifiers(int percent);
    void press(const QList<quint32>& keys);
    void release(const QList<quint32>& keys);
    void tapWith(quint32 keysym, const QList<quint32>& mods);
    void pause(int maxMs);
    void note(const QString& gesture);
    void count(const QString& what, int n = 1) { m_counts[what] += n; }

    bool settle(int quietMs, int timeoutMs);
    void afterReturn();
    void problem(const QString& text);

    int below(int n) { return int(m_rng() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

    X11Client& m_x;
    FakeInput& m_input;
    xcb_window_t m_window;
    ProgramWatch m_watch;
    std::mt19937_64 m_rng;
    QList<QRect> m_shape;
    QStringList m_problems;
    QStringList m_recent;
    QMap<QString, int> m_counts;
    qint64 m_elapsedMs = 0;
};
