#pragma once

#include "E2eRig.h"
#include "ProbeWindow.h"
#include "WaylandWire.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The Wayland compositors a session can run, headless, each with Xwayland.
enum class Compositor {
    Sway, // sway on wlroots' headless backend
    KWin, // KDE's kwin_wayland on its virtual framebuffer, with a session bus
};

// A private Wayland session for one test: a headless compositor with Xwayland, a pointer and a keyboard on its
// seat. sway refuses to run as root, so when the test is root the session and everything started on it run as
// "nobody" (kwin too, so that both are driven alike). Everything started here is ended by PID when the session
// goes; Xwayland ends with its compositor.
class WaylandSession : public DesktopSession {
public:
    // On sway, `outputs` monitors of `screenSize` side by side, left to right.
    explicit WaylandSession(Compositor compositor = Compositor::Sway, QSize screenSize = QSize(1280, 800),
                            int outputs = 1);
    ~WaylandSession() override;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Whether the compositor came up and told its displays; when not, why (the end of its log).
    bool started() const { return m_started; }
    QString problem() const { return m_problem; }
    // Started, with the Xwayland display known and the seat's pointer and keyboard in place.
    bool ok() const { return m_started && !m_xDisplay.isEmpty() && m_input; }
    QString xDisplay() const { return m_xDisplay; }

    QProcessEnvironment environment() const override;
    // Runs a tool on the session as its user; returns its standard output.
    QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr,
                   int timeoutMs = 15000) override;
    void launch(QProcess& process, const QString& program, const QStringList& args, const QString& workFolder) override;

    // What the output shows: by grim on sway, by kwin's own screenshot service on kwin.
    QImage screenshot();
    // Gives the keyboard to the window of that app id, as the compositor's own command does; whether it did.
    bool focus(const QString& appId);
    // The app id (or X class) of the window the compositor gives the keyboard, empty when none has it.
    QString focusedWindow();

    // The seat's pointer: sway's seat commands, kwin's fake input.
    void pointerTo(QPoint p);
    void click(QPoint p);
    void rightClick(QPoint p);
    void drag(QPoint from, QPoint to, int steps = 12);
    // The same in steps: the left button goes down at `p`, the pointer moves as a mouse does, the button goes up.
    void press(QPoint p);
    void moveTo(QPoint p);
    void release();
    // Presses and releases keys of the seat's keyboard, by their Linux key codes.
    void typeKeys(const std::vector<quint32>& keyCodes);
    // Holds the keys down in turn, then lets them go, the last first: a shortcut.
    void pressChord(const std::vector<quint32>& keyCodes);

    // A window that records, raw, the keys and the clicks that reach it: foot in xterm's mouse mode on sway, a
    // window of the rig's own on kwin (where foot 1.13 dies of a division by zero: kwin 5.27's virtual output
    // reports a physical size of -1 x -1 mm). The first two fill the screen's left and right halves.
    bool openTerminal(const QString& appId);
    QByteArray terminalInput(const QString& appId) const;

private:
    bool startSway(QSize screenSize, int outputs);
    bool startKWin(QSize screenSize);
    bool startCompositor(const QStringList& command, const QProcessEnvironment& env);
    bool readSessionNames();
    bool addInputDevices();
    bool addSwayDevices(quint32 seat);
    bool addKWinDevices();
    int connectAsUser(const QString& socketPath);
    QByteArray runTool(const QString& program, const QStringList& args, int* exitCode, int timeoutMs,
                       const std::function<void()>& inChild);
    // A command to sway, as swaymsg sends it; whether sway did it.
    bool swayCommand(const QStringList& words);
    // Runs a KWin script, whose out(...) prints a line; the lines it printed, once it has run.
    std::optional<QStringList> kwinScript(const QString& body);
    QByteArray kwinCall(const QString& object, const QString& method, const QStringList& args, int* exitCode);
    void button(quint32 code, bool pressed);
    void key(quint32 code, quint32 state);
    bool handOver(const QString& path) const;
    QStringList asUser(const QString& program, const QStringList& args) const;
    QString terminalRecord(const QString& appId) const;
    QString runtime() const { return m_root.path() + QStringLiteral("/runtime"); }

    Compositor m_compositor;
    QSize m_screenSize;
    QSize m_layoutSize; // all outputs together
    bool m_started = false;
    QString m_problem;
    bool m_asNobody = false; // the test is root
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QTemporaryDir m_root; // the user's home, runtime folder, the compositor's config and log
    QString m_log;
    QString m_waylandDisplay, m_xDisplay, m_swaySocket, m_bus;
    QProcess m_server, m_busDaemon;                     // the compositor, and kwin's session bus
    std::vector<std::unique_ptr<QProcess>> m_clients;   // ended before the compositor
    std::vector<std::unique_ptr<ProbeWindow>> m_probes; // likewise
    QHash<QString, ProbeWindow*> m_probeOf;             // by app id
    std::unique_ptr<WaylandWire> m_input;               // the connection whose devices the seat has
    quint32 m_pointer = 0, m_keyboard = 0;              // sway: its virtual pointer and keyboard
    quint32 m_fakeInput = 0;                            // kwin: its fake input device
    int m_scripts = 0;                                  // KWin scripts run so far
    pid_t m_connector = -1;                             // the child that made the input connection
    int m_connectorHold = -1;                           // it ends when this closes
};
