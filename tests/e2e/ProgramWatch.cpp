/*
 * Judges a process by two outside sources: its files under /proc for life, processor time and
 * memory, and the X server for windows, shape, focus and pointer. Methods that change something
 * send a key or a close request and then poll with waitFor() until the windows show the effect.
 * settle() is the step between input and inspection: it pushes out queued input first, then
 * samples processor time until the program rests. All of it blocks the calling thread.
 */
#include "ProgramWatch.h"

#include "FakeInput.h"
#include "X11Client.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdlib>
#include <functional>

namespace {

constexpr int PollMs = 5;
// How long a menu or a window may take to go once asked.
constexpr int CloseLimitMs = 2000;

// Empty when the file cannot be opened, as after the process is gone; callers then read that as
// not alive, or as 0.
QByteArray procFile(qint64 pid, const char* name) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A null rectangle adds nothing to a union, so an empty list gives a null one of size 0 by 0.
QRect boundsOf(const QList<QRect>& rects) {
    QRect out;
    for (const QRect& r : rects) out |= r;
    return out;
}

} // namespace

// Keeps references to both, so the connection and the input must outlive this object.
ProgramWatch::ProgramWatch(X11Client& x, FakeInput& input, qint64 pid, xcb_window_t window)
    : m_x(x), m_input(input), m_pid(pid), m_window(window) {}

bool ProgramWatch::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (condition()) return true;
        QThread::msleep(PollMs);
    }
    // One last look after the time is up, so a condition that came true during the last sleep
    // still counts, and a timeout of 0 still tests once.
    return condition();
}

bool ProgramWatch::alive() const {
    // A process that ended but is not yet reaped is a zombie: state Z after the name in brackets.
    const QByteArray stat = procFile(m_pid, "stat");
    // The name may itself hold brackets and spaces, hence the last one: in "12 (a (b)) S 1" the
    // state S stands two places after it. An empty file gives -1, thus false.
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

qint64 ProgramWatch::cpuNanoseconds() const {
    // The first number is the time spent running, in nanoseconds; without the file it is 0.
    return procFile(m_pid, "schedstat").split(' ').value(0).toLongLong();
}

std::pair<qint64, qint64> ProgramWatch::memoryKb() const {
    const QString status = QString::fromLatin1(procFile(m_pid, "status"));
    // Takes the digits of a line such as "VmRSS:   51234 kB", here 51234; a missing field gives 0.
    const auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(\\d+) kB"));
        return re.match(status).captured(1).toLongLong();
    };
    return {field("VmRSS"), field("VmHWM")};
}

std::optional<QString> ProgramWatch::settle(int quietMs, int timeoutMs) {
    // Input still queued here would reach the program only after it was judged quiet, so it goes
    // out before the wait for the server.
    m_input.flush();
    m_x.sync();
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    // Measured from here, so that work done before the server caught up is not held against the
    // program.
    qint64 since = cpuNanoseconds();
    while (quiet.elapsed() < quietMs) {
        if (!alive()) return QStringLiteral("Tarvel ended");
        // `total` is never restarted, unlike `quiet`; without it a program that stays busy would
        // keep this loop going for ever.
        if (total.elapsed() > timeoutMs)
            return QStringLiteral("Tarvel was still busy %1 s after the input stopped").arg(timeoutMs / 1000);
        QThread::msleep(PollMs);
        // A tenth of the time gone by, and two milliseconds for the first wake-up.
        const qint64 allowed = quiet.elapsed() * 100000 + 2000000;
        const qint64 now = cpuNanoseconds();
        // After 40 ms of quiet the allowance is 4 ms and 2 ms more, 6 ms in all. Using more starts
        // the quiet spell afresh, with a new base for the processor time.
        if (now - since > allowed) {
            since = now;
            quiet.restart();
        }
    }
    return std::nullopt;
}

QString ProgramWatch::describe() {
    QStringList shown;
    for (const ClientWindow& w : windows())
        shown << QStringLiteral("%1 \"%2\" %3%4 at %5,%6 %7x%8")
                     .arg(w.id, 0, 16)
                     .arg(w.title, QString::fromLatin1(w.type), w.popup ? QStringLiteral(" popup") : QString())
                     .arg(w.geometry.x())
                     .arg(w.geometry.y())
                     .arg(w.geometry.width())
                     .arg(w.geometry.height());
    xcb_connection_t* c = m_x.connection();
    // Both replies are allocated by xcb and null on failure; the text then shows -1 for the
    // pointer's place and 0 for the windows.
    xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x.root()), nullptr);
    xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const QList<QRect> shape = m_x.shapeOnRoot(m_window);
    const QString text = QStringLiteral("main window %1 (%2 shape rectangles, bounds %3,%4 %5x%6); pointer at %7,%8 "
                                        "over %9; focus on %10; shown: %11")
                             .arg(m_window, 0, 16)
                             .arg(shape.size())
                             .arg(boundsOf(shape).x())
                             .arg(boundsOf(shape).y())
                             .arg(boundsOf(shape).width())
                             .arg(boundsOf(shape).height())
                             .arg(p ? p->root_x : -1)
                             .arg(p ? p->root_y : -1)
                             .arg(p ? p->child : 0, 0, 16)
                             .arg(f ? f->focus : 0, 0, 16)
                             .arg(shown.join(QStringLiteral("; ")));
    std::free(p);
    std::free(f);
    return text;
}

bool ProgramWatch::hasFocus() {
    xcb_get_input_focus_reply_t* r =
        xcb_get_input_focus_reply(m_x.connection(), xcb_get_input_focus(m_x.connection()), nullptr);
    // Only the main window itself counts: with the focus on a dialog or a menu of the program, or
    // with no reply, this is false.
    const bool focused = r && r->focus == m_window;
    std::free(r);
    return focused;
}

QList<ClientWindow> ProgramWatch::windows() {
    return m_x.windowsOf(m_pid);
}

bool ProgramWatch::isMenu(const ClientWindow& w) const {
    // Qt gives its popup menus no menu type of their own here: every popup but a tooltip, the loupe and the
    // instrument's own window, which bypasses the window manager too, is one.
    return w.popup && w.id != m_window && w.type != "TOOLTIP" && w.title != QStringLiteral("Loupe");
}

bool ProgramWatch::isMessageBox(const ClientWindow& w) {
    // The program's boxes carry its bare name; its main window shows the reading after it.
    return w.type == "DIALOG" && w.title == QStringLiteral("Tarvel");
}

QList<xcb_window_t> ProgramWatch::menusShown() {
    QList<xcb_window_t> out;
    for (const ClientWindow& w : windows())
        if (isMenu(w)) out.append(w.id);
    return out;
}

bool ProgramWatch::closeMenus() {
    // Each Escape closes the innermost menu open.
    for (int i = 0; i < 8; ++i) {
        const qsizetype open = menusShown().size();
        if (open == 0) return true;
        m_input.tap(Sym::Escape);
        m_input.flush();
        // Waits for fewer menus, not for none, since submenus go one at a time: with three open,
        // the counts run 3, 2, 1, 0. If nothing closes in time, the next round presses Escape
        // again.
        waitFor([&] { return menusShown().size() < open; }, CloseLimitMs);
    }
    // The eighth Escape has no round after it to see its effect, so the menus are looked up once
    // more.
    return menusShown().isEmpty();
}

bool ProgramWatch::closeWindow(xcb_window_t w) {
    m_x.requestClose(w);
    // A window that is merely hidden counts as closed; it need not be destroyed.
    return waitFor([&] { return !m_x.isViewable(w); }, CloseLimitMs);
}

int ProgramWatch::closeMessageBoxes() {
    int closed = 0;
    // Goes through the windows listed at the start, so a box raised meanwhile is left for the next
    // call. One that stays costs the full CloseLimitMs and is not counted.
    for (const ClientWindow& w : windows())
        if (isMessageBox(w) && closeWindow(w.id)) ++closed;
    return closed;
}
