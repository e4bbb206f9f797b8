#include "WaylandSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <utility>

using namespace Wire;

namespace {

constexpr int StartMs = 15000; // the compositor, its sockets and the program that tells its names
constexpr int ScriptMs = 5000;
constexpr int KeyGapMs = 40; // as a fast typist, so that no key repeat starts
const QString SeatName = QStringLiteral("seat0");
// The rig's terminals on kwin: dark, as foot's are.
constexpr quint32 ProbeColor = 0xff202020;

// One output of the session's size; Xwayland comes with the first X client; no bar. Focus follows clicks only
// and the pointer never jumps, so that a test knows where its own input went. The exec line tells the
// session's names to the rig in a file: the script reads them from its environment, so no path is written into
// a command line.
QByteArray swayConfig(QSize size, int outputs) {
    QByteArray config;
    for (int i = 0; i < outputs; ++i)
        config += "output HEADLESS-" + QByteArray::number(i + 1) + " resolution " + QByteArray::number(size.width()) +
                  "x" + QByteArray::number(size.height()) + " position " + QByteArray::number(i * size.width()) +
                  " 0\n";
    return config + "xwayland enable\n"
                    "seat seat0 fallback true\n"
                    "focus_follows_mouse no\n"
                    "mouse_warping none\n"
                    "exec sh -c 'printf \"%s\\n\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" \"$SWAYSOCK\" > "
                    "\"$XDG_RUNTIME_DIR/names.new\" && mv \"$XDG_RUNTIME_DIR/names.new\" \"$XDG_RUNTIME_DIR/names\"'\n";
}

// kwin runs the programs named on its command line once Xwayland is up, with the session's names in their
// environment; this one writes them where the rig reads them, and hands them to the session bus for the programs
// it starts: the desktop portal's KDE part, a Qt 5 program, shows through Xwayland.
const QByteArray KWinNamesScript =
    "#!/bin/sh\n"
    "dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP QT_QPA_PLATFORM=xcb\n"
    "printf '%s\\n' \"$WAYLAND_DISPLAY\" \"$DISPLAY\" > \"$XDG_RUNTIME_DIR/names.new\" &&\n"
    "  mv \"$XDG_RUNTIME_DIR/names.new\" \"$XDG_RUNTIME_DIR/names\"\n";
// No animations: a window shows at once, whole, when it maps or moves.
const QByteArray KdeGlobals = "[KDE]\nAnimationDurationFactor=0\n";

// Raw mode, so that every byte reaches cat at once; xterm's mouse mode, so that clicks arrive as bytes too.
const QString RecordingScript = QStringLiteral("stty raw -echo; printf '\\033[?1000h'; exec cat > \"$1\"");

// The headless backends bring no input devices, so the seat has neither pointer nor keyboard, and no input
// reaches a client. On sway the virtual pointer and keyboard protocols add them, on kwin its fake input.
constexpr quint16 CreateVirtualPointer = 0, CreateVirtualKeyboard = 0, KeyboardKeymap = 0, KeyboardKey = 1,
                  FakeAuthenticate = 0, FakeButton = 2, FakeMotionAbsolute = 9, FakeKey = 10, VirtualMotionAbsolute = 1,
                  VirtualFrame = 4;
constexpr quint16 SeatCapabilitiesEvent = 0;
constexpr quint32 SeatPointer = 1, SeatKeyboard = 2, KeymapXkbV1 = 1, Released = 0, Pressed = 1;
constexpr quint32 LeftButton = 0x110, RightButton = 0x111; // BTN_LEFT, BTN_RIGHT
const char* const SeatInterface = "wl_seat";
const char* const PointerManagerInterface = "zwlr_virtual_pointer_manager_v1";
const char* const KeyboardManagerInterface = "zwp_virtual_keyboard_manager_v1";
const char* const FakeInputInterface = "org_kde_kwin_fake_input";
constexpr quint32 FakeInputVersion = 4; // the first with absolute motion and keys

// A US keyboard, which xkbcommon builds from the system's rules as it does a desktop's default one.
const QByteArray KeyboardMap = "xkb_keymap {\n"
                               "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                               "  xkb_types { include \"complete\" };\n"
                               "  xkb_compat { include \"complete\" };\n"
                               "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                               "};\n";

QByteArray words(std::initializer_list<quint32> values) {
    QByteArray args;
    for (const quint32 v : values) putUint(args, v);
    return args;
}

quint32 milliseconds() {
    return quint32(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void endProcess(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// The first node of sway's tree (outputs, workspaces, windows) that `match` accepts, empty when none does.
QJsonObject findNode(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& match) {
    if (match(node)) return node;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            const QJsonObject found = findNode(child.toObject(), match);
            if (!found.isEmpty()) return found;
        }
    return {};
}

QString logTail(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    return QString::fromLocal8Bit(lines.mid(qMax(0, int(lines.size()) - 4)).join(" / "));
}

void writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions = {}) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    if (permissions) f.setPermissions(permissions);
}

// A string as a JavaScript literal.
QString jsString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

WaylandSession::WaylandSession(Compositor compositor, QSize screenSize, int outputs)
    : m_compositor(compositor), m_screenSize(screenSize),
      m_layoutSize(screenSize.width() * (compositor == Compositor::Sway ? outputs : 1), screenSize.height()),
      m_uid(::geteuid()), m_gid(::getegid()) {
    m_asNobody = m_uid == 0;
    if (m_asNobody) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            m_problem = QStringLiteral("there is no user \"nobody\" to run the compositor as");
            return;
        }
        m_uid = nobody->pw_uid;
        m_gid = nobody->pw_gid;
    }
    if (!m_root.isValid()) return;
    const bool up = compositor == Compositor::Sway ? startSway(screenSize, outputs) : startKWin(screenSize);
    if (!up) return;
    m_started = true;
    if (!readSessionNames())
        m_problem = QStringLiteral("the compositor did not tell its Wayland and Xwayland displays");
    else if (!addInputDevices()) {
        if (m_problem.isEmpty()) m_problem = QStringLiteral("the seat got no pointer and keyboard");
        m_input.reset();
    }
}

WaylandSession::~WaylandSession() {
    m_input.reset();
    if (m_connectorHold >= 0) ::close(m_connectorHold);
    if (m_connector > 0) ::waitpid(m_connector, nullptr, 0);
    m_probeOf.clear();
    m_probes.clear();
    for (auto it = m_clients.rbegin(); it != m_clients.rend(); ++it) endProcess(**it);
    endProcess(m_server);
    endProcess(m_busDaemon);
}

bool WaylandSession::startCompositor(const QStringList& command, const QProcessEnvironment& env) {
    m_server.setProcessEnvironment(env);
    m_server.setWorkingDirectory(m_root.path());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(m_log);
    m_server.start(command.first(), command.mid(1));
    if (!m_server.waitForStarted(5000)) {
        m_problem = command.last() + QStringLiteral(" could not be run: ") + m_server.errorString();
        return false;
    }
    const QString names = runtime() + QStringLiteral("/names");
    waitUntil([&] { return QFile::exists(names) || m_server.waitForFinished(50); }, StartMs);
    if (m_server.state() == QProcess::Running) return true;
    m_problem = QStringLiteral("the compositor ended at once: ") + logTail(m_log);
    return false;
}

bool WaylandSession::startSway(QSize screenSize, int outputs) {
    QDir().mkpath(runtime());
    QDir().mkpath(m_root.path() + QStringLiteral("/home"));
    // The runtime folder is its user's alone, as the XDG rules want and Wayland programs check.
    QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = m_root.path() + QStringLiteral("/sway.config");
    writeFile(config, swayConfig(screenSize, outputs));
    if (!handOver(m_root.path())) {
        m_problem = QStringLiteral("the session's folder could not be given to its user");
        return false;
    }

    QProcessEnvironment env = environment();
    // No screen, no input devices, drawing in software.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QString::number(outputs));
    m_log = m_root.path() + QStringLiteral("/sway.log");
    return startCompositor(asUser(QStringLiteral("sway"), {QStringLiteral("-c"), config}), env);
}

bool WaylandSession::startKWin(QSize screenSize) {
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (installed.isEmpty()) {
        m_problem = QStringLiteral("kwin_wayland is not installed");
        return false;
    }
    QDir().mkpath(runtime());
    QDir().mkpath(m_root.path() + QStringLiteral("/home/.config"));
    QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The installed binary carries a file capability (cap_sys_resource) that a container may not grant, and then
    // it cannot be run at all; a plain copy runs, without the higher limits kwin only asks for.
    const QString binary = m_root.path() + QStringLiteral("/kwin_wayland");
    if (!QFile::copy(installed, binary)) {
        m_problem = QStringLiteral("kwin_wayland could not be copied");
        return false;
    }
    writeFile(m_root.path() + QStringLiteral("/names.sh"), KWinNamesScript,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                  QFile::ReadOther | QFile::ExeOther);
    writeFile(m_root.path() + QStringLiteral("/home/.config/kdeglobals"), KdeGlobals);
    if (!handOver(m_root.path())) {
        m_problem = QStringLiteral("the session's folder could not be given to its user");
        return false;
    }

    // kwin, its screenshot and scripting services and the rig all meet on a bus of this session's own.
    const QString busSocket = runtime() + QStringLiteral("/bus");
    m_busDaemon.setProcessEnvironment(environment());
    m_busDaemon.setStandardOutputFile(QProcess::nullDevice());
    m_busDaemon.setStandardErrorFile(QProcess::nullDevice());
    const QStringList bus =
        asUser(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--address=unix:path=") + busSocket});
    m_busDaemon.start(bus.first(), bus.mid(1));
    if (!m_busDaemon.waitForStarted(5000) || !waitUntil([&] { return QFile::exists(busSocket); }, 5000)) {
        m_problem = QStringLiteral("no session bus for kwin: dbus-daemon did not start");
        return false;
    }
    m_bus = QStringLiteral("unix:path=") + busSocket;

    QProcessEnvironment env = environment();
    // The rig's fake input and pictures come from programs no .desktop file vouches for.
    env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    env.insert(QStringLiteral("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    m_log = m_root.path() + QStringLiteral("/kwin.log");
    return startCompositor(
        asUser(binary, {QStringLiteral("--virtual"), QStringLiteral("--width"), QString::number(screenSize.width()),
                        QStringLiteral("--height"), QString::number(screenSize.height()), QStringLiteral("--xwayland"),
                        QStringLiteral("--no-lockscreen"), QStringLiteral("./names.sh")}),
        env);
}

bool WaylandSession::readSessionNames() {
    QFile f(runtime() + QStringLiteral("/names"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    const int expected = m_compositor == Compositor::Sway ? 3 : 2;
    if (lines.size() < expected) return false;
    m_waylandDisplay = QString::fromLocal8Bit(lines[0]);
    m_xDisplay = QString::fromLocal8Bit(lines[1]);
    if (m_compositor == Compositor::Sway) m_swaySocket = QString::fromLocal8Bit(lines[2]);
    return !m_waylandDisplay.isEmpty() && !m_xDisplay.isEmpty() &&
           (m_compositor != Compositor::Sway || !m_swaySocket.isEmpty());
}

// kwin offers its fake input only to a client whose program it can tell from /proc/<pid>/exe, which a root
// process hides from kwin's user. So a child of the test, become that user, makes the connection and hands it
// over; it stays, idle, until the session goes, so that its /proc entry is there whenever kwin looks.
int WaylandSession::connectAsUser(const QString& socketPath) {
    const QByteArray name = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int channel[2], hold[2];
    if (name.size() >= qsizetype(sizeof address.sun_path) ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return -1;
    std::memcpy(address.sun_path, name.constData(), name.size());
    if (::pipe2(hold, O_CLOEXEC) != 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return -1;
    }
    const uid_t uid = m_uid;
    const gid_t gid = m_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls here: the test has threads, and the child has just this one. It keeps no other
        // descriptor of the test's open.
        for (int fd = 3; fd < 4096; ++fd)
            if (fd != channel[1] && fd != hold[0]) ::close(fd);
        const bool become = ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, gid, gid, gid) == 0 &&
                            ::syscall(SYS_setresuid, uid, uid, uid) == 0;
        // A process that changed its user is undumpable, which hides its /proc/<pid>/exe from kwin again.
        ::prctl(PR_SET_DUMPABLE, 1);
        const int fd = become ? ::socket(AF_UNIX, SOCK_STREAM, 0) : -1;
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            char one = 1;
            sendWithFd(channel[1], &one, 1, fd);
            while (::read(hold[0], &one, 1) < 0 && errno == EINTR) {
            }
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    ::close(hold[0]);
    if (child < 0) {
        ::close(channel[0]);
        ::close(hold[1]);
        return -1;
    }
    m_connector = child;
    m_connectorHold = hold[1];
    const int fd = receiveFd(channel[0], 5000);
    ::close(channel[0]);
    return fd;
}

bool WaylandSession::addInputDevices() {
    const QString socketPath = runtime() + '/' + m_waylandDisplay;
    if (m_compositor == Compositor::KWin && m_asNobody)
        m_input = std::make_unique<WaylandWire>(connectAsUser(socketPath));
    else
        m_input = std::make_unique<WaylandWire>(socketPath);
    if (!m_input->connected() || !m_input->listGlobals()) return false;
    const quint32 seat = m_input->bind(SeatInterface, 1);
    const bool added = seat && (m_compositor == Compositor::Sway ? addSwayDevices(seat) : addKWinDevices());
    if (!added) return false;
    // The seat tells its clients what it has; a device may come a moment after the request that made it.
    quint32 capabilities = 0;
    waitUntil(
        [&] {
            m_input->roundTrip([&](const WireEvent& e) {
                if (e.object == seat && e.opcode == SeatCapabilitiesEvent) capabilities = uintAt(e.args, 0);
            });
            return (capabilities & (SeatPointer | SeatKeyboard)) == (SeatPointer | SeatKeyboard);
        },
        2000);
    if (!m_input->error().isEmpty())
        m_problem = QStringLiteral("the compositor refused a request: ") + m_input->error();
    return (capabilities & (SeatPointer | SeatKeyboard)) == (SeatPointer | SeatKeyboard);
}

bool WaylandSession::addSwayDevices(quint32 seat) {
    const quint32 pointers = m_input->bind(PointerManagerInterface, 1),
                  keyboards = m_input->bind(KeyboardManagerInterface, 1);
    if (!pointers || !keyboards) {
        m_problem = QStringLiteral("sway offers no virtual pointer or keyboard");
        return false;
    }
    m_pointer = m_input->newId();
    m_input->send(pointers, CreateVirtualPointer, words({seat, m_pointer}));
    m_keyboard = m_input->newId();
    m_input->send(keyboards, CreateVirtualKeyboard, words({seat, m_keyboard}));

    const int keymap = ::memfd_create("keymap", MFD_CLOEXEC);
    const QByteArray text = KeyboardMap + '\0'; // xkbcommon reads it as a C string
    const bool written = keymap >= 0 && ::write(keymap, text.constData(), text.size()) == text.size();
    if (written) m_input->send(m_keyboard, KeyboardKeymap, words({KeymapXkbV1, quint32(text.size())}), keymap);
    if (keymap >= 0) ::close(keymap);
    return written;
}

bool WaylandSession::addKWinDevices() {
    m_fakeInput = m_input->bind(FakeInputInterface, FakeInputVersion);
    if (!m_fakeInput) {
        m_problem = QStringLiteral("kwin offers org_kde_kwin_fake_input of version %1, not %2")
                        .arg(m_input->offered(FakeInputInterface))
                        .arg(FakeInputVersion);
        return false;
    }
    QByteArray why;
    putString(why, "Tarvel's end-to-end tests");
    putString(why, "to click and type as a user on a headless session");
    return m_input->send(m_fakeInput, FakeAuthenticate, why);
}

bool WaylandSession::handOver(const QString& path) const {
    if (!m_asNobody) return true;
    bool ok = ::lchown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) ok = ::lchown(QFile::encodeName(it.next()).constData(), m_uid, m_gid) == 0 && ok;
    return ok;
}

QStringList WaylandSession::asUser(const QString& program, const QStringList& args) const {
    if (!m_asNobody) return QStringList{program} + args;
    return QStringList{QStringLiteral("setpriv"),
                       QStringLiteral("--reuid=") + QString::number(m_uid),
                       QStringLiteral("--regid=") + QString::number(m_gid),
                       QStringLiteral("--clear-groups"),
                       QStringLiteral("--"),
                       program} +
           args;
}

QProcessEnvironment WaylandSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only this session: nothing here reaches the tester's own desktop, bus or settings.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "I3SOCK", "XAUTHORITY",
          "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
          "XDG_CURRENT_DESKTOP", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "QT_MESSAGE_PATTERN", "QT_LOGGING_RULES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), m_root.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    // As a Wayland desktop tells its programs; Qt takes its wayland plugin when it reads this.
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    if (m_compositor == Compositor::KWin) env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    if (!m_waylandDisplay.isEmpty()) env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    if (!m_xDisplay.isEmpty()) env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    if (!m_swaySocket.isEmpty()) env.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
    if (!m_bus.isEmpty()) env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus);
    return env;
}

QByteArray WaylandSession::runTool(const QString& program, const QStringList& args, int* exitCode, int timeoutMs,
                                   const std::function<void()>& inChild) {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setWorkingDirectory(m_root.path());
    if (inChild) p.setChildProcessModifier(inChild);
    const QStringList command = asUser(program, args);
    p.start(command.first(), command.mid(1));
    return outputOf(p, exitCode, timeoutMs);
}

QByteArray WaylandSession::run(const QString& program, const QStringList& args, int* exitCode, int timeoutMs) {
    return runTool(program, args, exitCode, timeoutMs, {});
}

void WaylandSession::launch(QProcess& process, const QString& program, const QStringList& args,
                            const QString& workFolder) {
    handOver(workFolder);
    process.setWorkingDirectory(workFolder);
    const QStringList command = asUser(program, args);
    process.start(command.first(), command.mid(1));
}

QByteArray WaylandSession::kwinCall(const QString& object, const QString& method, const QStringList& args,
                                    int* exitCode) {
    return run(QStringLiteral("gdbus"),
               QStringList{"call", "--session", "--dest", "org.kde.KWin", "--object-path", object, "--method", method} +
                   args,
               exitCode);
}

QImage WaylandSession::screenshot() {
    if (m_compositor == Compositor::Sway) {
        QImage img;
        img.loadFromData(run(QStringLiteral("grim"), {QStringLiteral("-")}), "PNG");
        return img.convertToFormat(QImage::Format_ARGB32);
    }
    // kwin writes the raw picture into a file descriptor that comes with the call: gdbus passes its own fd 3,
    // which is this file.
    QFile raw(m_root.path() + QStringLiteral("/screen.raw"));
    if (!raw.open(QIODevice::ReadWrite | QIODevice::Truncate)) return {};
    const int fd = raw.handle();
    int exitCode = -1;
    const QString reply = QString::fromUtf8(
        runTool(QStringLiteral("gdbus"),
                {"call", "--session", "--dest", "org.kde.KWin", "--object-path", "/org/kde/KWin/ScreenShot2",
                 "--method", "org.kde.KWin.ScreenShot2.CaptureWorkspace", "{}", "3"},
                &exitCode, 15000, [fd] {
                    if (fd == 3)
                        ::fcntl(3, F_SETFD, 0);
                    else
                        ::dup2(fd, 3);
                }));
    // ({'format': <uint32 6>, 'height': <uint32 800>, 'stride': <uint32 5120>, 'type': <'raw'>, ...},)
    QHash<QString, qint64> field;
    const QRegularExpression number(QStringLiteral("'(\\w+)': <(?:uint32 )?(\\d+)>"));
    for (auto it = number.globalMatch(reply); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        field.insert(m.captured(1), m.captured(2).toLongLong());
    }
    const qint64 width = field.value("width"), height = field.value("height"), stride = field.value("stride");
    if (exitCode != 0 || !reply.contains("'raw'") || width <= 0 || height <= 0 || stride < width * 4) return {};
    // The picture comes after the reply, from a thread of kwin's.
    if (!waitUntil([&] { return raw.size() >= stride * height; }, 5000)) return {};
    raw.seek(0);
    const QByteArray data = raw.read(stride * height);
    const QImage img(reinterpret_cast<const uchar*>(data.constData()), int(width), int(height), int(stride),
                     QImage::Format(field.value("format")));
    return img.convertToFormat(QImage::Format_ARGB32);
}

std::optional<QStringList> WaylandSession::kwinScript(const QString& body) {
    const QString name = QStringLiteral("tarvel-rig-%1").arg(++m_scripts);
    const QString path = m_root.path() + '/' + name + QStringLiteral(".js");
    writeFile(path, QStringLiteral("function out(...words) { print(%1, ...words); }\n%2\nprint(%1 + \"-end\");\n")
                        .arg(jsString(name), body)
                        .toUtf8());
    handOver(path);
    QFile log(m_log);
    log.open(QIODevice::ReadOnly);
    const qint64 from = log.size();
    int exitCode = -1;
    kwinCall(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting.loadScript"), {path, name},
             &exitCode);
    if (exitCode == 0)
        kwinCall(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting.start"), {}, &exitCode);
    // What scripts print goes to kwin's log, a line each: "js: <name> <words>" (Qt's category "js", in the
    // default message pattern, which the session's environment keeps).
    const QByteArray prefix = "js: " + name.toUtf8();
    QStringList lines;
    const bool ran = exitCode == 0 && waitUntil(
                                          [&] {
                                              log.seek(from);
                                              lines.clear();
                                              for (const QByteArray& line : log.readAll().split('\n')) {
                                                  if (line == prefix + "-end") return true;
                                                  if (line.startsWith(prefix + ' '))
                                                      lines << QString::fromUtf8(line.mid(prefix.size() + 1));
                                              }
                                              return false;
                                          },
                                          ScriptMs);
    kwinCall(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting.unloadScript"), {name}, nullptr);
    QFile::remove(path);
    if (!ran) return std::nullopt;
    return lines;
}

bool WaylandSession::swayCommand(const QStringList& words) {
    int exitCode = -1;
    run(QStringLiteral("swaymsg"), words, &exitCode);
    return exitCode == 0;
}

bool WaylandSession::focus(const QString& appId) {
    if (m_compositor == Compositor::Sway) return swayCommand({"[app_id=" + appId + "]", "focus"});
    const std::optional<QStringList> out =
        kwinScript(QStringLiteral("for (const c of workspace.clientList())\n"
                                  "    if (c.resourceClass == %1) { workspace.activeClient = c; out(\"done\"); }\n")
                       .arg(jsString(appId)));
    return out && out->contains(QStringLiteral("done"));
}

QString WaylandSession::focusedWindow() {
    if (m_compositor == Compositor::KWin) {
        const std::optional<QStringList> out = kwinScript(
            QStringLiteral("out(\"window\", workspace.activeClient ? workspace.activeClient.resourceClass : \"\");"));
        return out && !out->isEmpty() ? out->first().mid(7) : QString();
    }
    const QJsonObject tree = QJsonDocument::fromJson(run(QStringLiteral("swaymsg"), {"-r", "-t", "get_tree"})).object();
    const QJsonObject node = findNode(tree, [](const QJsonObject& n) { return n.value("focused").toBool(); });
    if (node.value("app_id").isString()) return node.value("app_id").toString();
    return node.value("window_properties").toObject().value("class").toString();
}

void WaylandSession::pointerTo(QPoint p) {
    if (m_compositor == Compositor::Sway) {
        swayCommand({"seat", SeatName, "cursor", "set", QString::number(p.x()), QString::number(p.y())});
        return;
    }
    if (!m_input) return;
    QByteArray args;
    putFixed(args, p.x());
    putFixed(args, p.y());
    m_input->send(m_fakeInput, FakeMotionAbsolute, args);
    m_input->roundTrip();
}

void WaylandSession::button(quint32 code, bool pressed) {
    if (m_compositor == Compositor::Sway) {
        swayCommand(
            {"seat", SeatName, "cursor", pressed ? "press" : "release", code == RightButton ? "button3" : "button1"});
        return;
    }
    if (!m_input) return;
    m_input->send(m_fakeInput, FakeButton, words({code, pressed ? Pressed : Released}));
    m_input->roundTrip();
}

void WaylandSession::click(QPoint p) {
    pointerTo(p);
    QThread::msleep(50);
    button(LeftButton, true);
    button(LeftButton, false);
    QThread::msleep(100);
}

void WaylandSession::rightClick(QPoint p) {
    pointerTo(p);
    QThread::msleep(50);
    button(RightButton, true);
    button(RightButton, false);
    QThread::msleep(100);
}

void WaylandSession::drag(QPoint from, QPoint to, int steps) {
    press(from);
    for (int i = 1; i <= steps; ++i) {
        moveTo(from + (to - from) * i / steps);
        QThread::msleep(20);
    }
    QThread::msleep(100);
    release();
}

void WaylandSession::press(QPoint p) {
    pointerTo(p);
    QThread::msleep(50);
    button(LeftButton, true);
}

void WaylandSession::moveTo(QPoint p) {
    if (m_compositor != Compositor::Sway || !m_input) return pointerTo(p);
    // As a mouse moves: sway's cursor command sends no motion to a layer surface the pointer is over.
    m_input->send(m_pointer, VirtualMotionAbsolute,
                  words({milliseconds(), quint32(p.x()), quint32(p.y()), quint32(m_layoutSize.width()),
                         quint32(m_layoutSize.height())}));
    m_input->send(m_pointer, VirtualFrame, {});
    m_input->roundTrip();
}

void WaylandSession::release() {
    button(LeftButton, false);
    QThread::msleep(100);
}

void WaylandSession::key(quint32 code, quint32 state) {
    if (m_compositor == Compositor::Sway)
        m_input->send(m_keyboard, KeyboardKey, words({milliseconds(), code, state}));
    else
        m_input->send(m_fakeInput, FakeKey, words({code, state}));
}

void WaylandSession::typeKeys(const std::vector<quint32>& keyCodes) {
    if (!m_input) return;
    for (const quint32 code : keyCodes) {
        key(code, Pressed);
        key(code, Released);
        m_input->roundTrip();
        QThread::msleep(KeyGapMs);
    }
}

void WaylandSession::pressChord(const std::vector<quint32>& keyCodes) {
    if (!m_input) return;
    for (const quint32 code : keyCodes) key(code, Pressed);
    for (auto it = keyCodes.rbegin(); it != keyCodes.rend(); ++it) key(*it, Released);
    m_input->roundTrip();
    QThread::msleep(KeyGapMs);
}

QString WaylandSession::terminalRecord(const QString& appId) const {
    return m_root.path() + '/' + appId + QStringLiteral(".input");
}

bool WaylandSession::openTerminal(const QString& appId) {
    if (m_compositor == Compositor::KWin) {
        const QSize half(m_screenSize.width() / 2, m_screenSize.height());
        m_probes.push_back(std::make_unique<ProbeWindow>(runtime() + '/' + m_waylandDisplay, appId, half, ProbeColor));
        ProbeWindow& probe = *m_probes.back();
        m_probeOf.insert(appId, &probe);
        if (!probe.waitShown(5000)) {
            m_problem = QStringLiteral("the terminal did not show: ") + probe.problem();
            return false;
        }
        // kwin places new windows by its own policy; the rig puts them where sway would tile them.
        const QPoint place((int(m_probes.size()) - 1) % 2 * half.width(), 0);
        const std::optional<QStringList> out =
            kwinScript(QStringLiteral("for (const c of workspace.clientList())\n"
                                      "    if (c.resourceClass == %1) {\n"
                                      "        c.frameGeometry = {x: %2, y: %3, width: %4, height: %5};\n"
                                      "        out(c.frameGeometry.x, c.frameGeometry.y);\n"
                                      "    }\n")
                           .arg(jsString(appId))
                           .arg(place.x())
                           .arg(place.y())
                           .arg(half.width())
                           .arg(half.height()));
        return out && out->contains(QStringLiteral("%1 %2").arg(place.x()).arg(place.y()));
    }
    m_clients.push_back(std::make_unique<QProcess>());
    QProcess& p = *m_clients.back();
    p.setProcessEnvironment(environment());
    p.setWorkingDirectory(m_root.path());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    const QStringList command = asUser(
        QStringLiteral("foot"), {"--app-id", appId, "--", "sh", "-c", RecordingScript, "sh", terminalRecord(appId)});
    p.start(command.first(), command.mid(1));
    const auto shown = [&] {
        const QJsonObject tree =
            QJsonDocument::fromJson(run(QStringLiteral("swaymsg"), {"-r", "-t", "get_tree"})).object();
        return !findNode(tree, [&](const QJsonObject& n) { return n.value("app_id").toString() == appId; }).isEmpty();
    };
    return p.waitForStarted(5000) && waitUntil([&] { return QFile::exists(terminalRecord(appId)) && shown(); });
}

QByteArray WaylandSession::terminalInput(const QString& appId) const {
    if (const ProbeWindow* probe = m_probeOf.value(appId)) return probe->input();
    QFile f(terminalRecord(appId));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
