#pragma once

#include "X11Client.h"

#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <utility>

class FakeInput;

// Looks at one running program from outside, between bursts of input: whether it still runs, when it has handled
// everything sent, and which windows it shows; closes the menus and message boxes that input opened.
class ProgramWatch {
public:
    ProgramWatch(X11Client& x, FakeInput& input, qint64 pid, xcb_window_t window);

    bool alive() const;
    // Waits until the server has handled everything sent and the program then stayed quiet (under a tenth of a
    // processor) for `quietMs`. An error text when it ended, or was still busy after `timeoutMs`.
    std::optional<QString> settle(int quietMs, int timeoutMs);
    // Whether the keyboard goes to the program's main window.
    bool hasFocus();

    QList<ClientWindow> windows();
    bool isMenu(const ClientWindow& w) const;
    static bool isMessageBox(const ClientWindow& w);
    QList<xcb_window_t> menusShown();
    // Presses Escape until no menu of the program shows; false when one stays.
    bool closeMenus();
    // Closes the message boxes shown now, each as its window's close button would; how many.
    int closeMessageBoxes();
    // Asks a window to close and waits until it is gone; false when it stays.
    bool closeWindow(xcb_window_t w);
    // Polls until the condition holds or `timeoutMs` is up.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs);

    // What the program shows and where the pointer and the keyboard are, to tell with a problem.
    QString describe();

    // The program's main thread's time on a processor so far.
    qint64 cpuNanoseconds() const;
    // Its resident memory now and at its peak, in kB.
    std::pair<qint64, qint64> memoryKb() const;

private:
    X11Client& m_x;
    FakeInput& m_input;
    qint64 m_pid;
    xcb_window_t m_window;
};
