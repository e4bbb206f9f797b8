#pragma once

#include "E2eRig.h"

#include <QByteArray>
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
#include <vector>

// A private Wayland session for one test: headless sway with Xwayland, a pointer and a keyboard on its seat.
// sway refuses to run as root, so when the test is root the session and everything started on it run as
// "nobody". Everything started here is ended by PID when the session goes; Xwayland ends with sway.
class WaylandSession : public DesktopSession {
public:
    explicit WaylandSession(QSize screenSize = QSize(1280, 800));
    ~WaylandSession() override;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Whether sway came up and ran its config; when not, why (the end of its log).
    bool started() const { return m_started; }
    QString problem() const { return m_problem; }
    // Started, with the Xwayland display known and the seat's pointer and keyboard in place.
    bool ok() const { return m_started && !m_xDisplay.isEmpty() && m_input >= 0; }
    QString xDisplay() const { return m_xDisplay; }

    QProcessEnvironment environment() const override;
    // Runs a tool on the session as its user; returns its standard output.
    QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr,
                   int timeoutMs = 15000) override;
    void launch(QProcess& process, const QString& program, const QStringList& args, const QString& workFolder) override;

    // What the output shows, by grim.
    QImage screenshot();
    // A command to sway, as swaymsg sends it; whether sway did it.
    bool command(const QStringList& words);
    // The app id (or X class) of the window sway gives the keyboard, empty when none has it.
    QString focusedWindow();

    // The pointer through sway's seat commands.
    void pointerTo(QPoint p);
    void click(QPoint p);
    void drag(QPoint from, QPoint to, int steps = 12);
    // Presses and releases keys of the seat's keyboard, by their Linux key codes.
    void typeKeys(const std::vector<quint32>& keyCodes);

    // A terminal window that records, raw, the keys and the mouse reports (xterm's mouse mode) that reach it.
    bool openTerminal(const QString& appId);
    QByteArray terminalInput(const QString& appId) const;

private:
    bool startSway(QSize screenSize);
    bool readSessionNames();
    bool addInputDevices();
    bool sendInput(quint32 object, quint16 opcode, const QByteArray& args, int passedFd = -1);
    // Waits until sway has handled every request sent so far, handing on the events that came meanwhile.
    bool inputRoundTrip(const std::function<void(quint32 object, quint16 opcode, const QByteArray& args)>& onEvent);
    bool handOver(const QString& path) const;
    QStringList asUser(const QString& program, const QStringList& args) const;
    QString terminalRecord(const QString& appId) const;

    bool m_started = false;
    QString m_problem;
    bool m_asNobody = false; // the test is root
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QTemporaryDir m_root; // the user's home, runtime folder and sway's config
    QString m_waylandDisplay, m_xDisplay, m_swaySocket;
    QProcess m_sway;
    std::vector<std::unique_ptr<QProcess>> m_clients; // ended before sway
    int m_input = -1;                                 // the connection whose virtual devices the seat has
    QByteArray m_inputEvents;                         // read from it, not yet handled
    quint32 m_nextObject = 0;                         // the next free object id on it
    quint32 m_keyboard = 0;                           // its virtual keyboard
};
