#include "WaylandSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <poll.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr int SwayStartMs = 15000; // sway, its sockets and its config's exec
constexpr int RoundTripMs = 5000;
constexpr int KeyGapMs = 40; // as a fast typist, so that no key repeat starts
const QString SeatName = QStringLiteral("seat0");

// One output of the session's size; Xwayland comes with the first X client; no bar. Focus follows clicks only
// and the pointer never jumps, so that a test knows where its own input went. The exec line tells the
// session's names to the rig in a file: the script reads them from its environment, so no path is written into
// a command line.
QByteArray swayConfig(QSize size) {
    return "output HEADLESS-1 resolution " + QByteArray::number(size.width()) + "x" +
           QByteArray::number(size.height()) +
           " position 0 0\n"
           "xwayland enable\n"
           "seat seat0 fallback true\n"
           "focus_follows_mouse no\n"
           "mouse_warping none\n"
           "exec sh -c 'printf \"%s\\n\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" \"$SWAYSOCK\" > "
           "\"$XDG_RUNTIME_DIR/names.new\" && mv \"$XDG_RUNTIME_DIR/names.new\" \"$XDG_RUNTIME_DIR/names\"'\n";
}

// Raw mode, so that every byte reaches cat at once; xterm's mouse mode, so that clicks arrive as bytes too.
const QString RecordingScript = QStringLiteral("stty raw -echo; printf '\\033[?1000h'; exec cat > \"$1\"");

// The headless backend brings no input devices, so the seat has neither pointer nor keyboard, and sway's seat
// commands reach no client. The virtual pointer and keyboard protocols add them; no client library for those is
// installed, so the rig speaks the few requests it needs itself.
constexpr quint32 DisplayObject = 1; // every other object id is given out in turn, as the server insists
constexpr quint16 DisplaySync = 0, DisplayGetRegistry = 1, RegistryBind = 0, CreateVirtualPointer = 0,
                  CreateVirtualKeyboard = 0, KeyboardKeymap = 0, KeyboardKey = 1;
constexpr quint16 DisplayErrorEvent = 0, RegistryGlobalEvent = 0, CallbackDoneEvent = 0, SeatCapabilitiesEvent = 0;
constexpr quint32 SeatPointer = 1, SeatKeyboard = 2, KeymapXkbV1 = 1, KeyReleased = 0, KeyPressed = 1;
const char* const SeatInterface = "wl_seat";
const char* const PointerManagerInterface = "zwlr_virtual_pointer_manager_v1";
const char* const KeyboardManagerInterface = "zwp_virtual_keyboard_manager_v1";

// A US keyboard, which xkbcommon builds from the system's rules as it does a desktop's default one.
const QByteArray KeyboardMap = "xkb_keymap {\n"
                               "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                               "  xkb_types { include \"complete\" };\n"
                               "  xkb_compat { include \"complete\" };\n"
                               "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                               "};\n";

// Wayland's words are in the host's byte order.
void putUint(QByteArray& args, quint32 value) {
    args.append(reinterpret_cast<const char*>(&value), sizeof value);
}

quint32 uintAt(const QByteArray& args, qsizetype offset) {
    quint32 value = 0;
    if (offset + qsizetype(sizeof value) <= args.size()) std::memcpy(&value, args.constData() + offset, sizeof value);
    return value;
}

void putString(QByteArray& args, const QByteArray& text) {
    putUint(args, quint32(text.size() + 1));
    args.append(text);
    args.append('\0');
    while (args.size() % 4) args.append('\0');
}

QByteArray stringAt(const QByteArray& args, qsizetype offset) {
    const quint32 length = uintAt(args, offset);
    return length > 0 ? args.mid(offset + 4, length - 1) : QByteArray();
}

struct WireEvent {
    quint32 object = 0;
    quint16 opcode = 0;
    QByteArray args;
};

// The next event from the compositor; `pending` keeps what was read beyond it.
std::optional<WireEvent> nextEvent(int socket, QByteArray& pending, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const quint32 size = uintAt(pending, 4) >> 16;
        if (pending.size() >= 8 && size >= 8 && pending.size() >= qsizetype(size)) {
            WireEvent event{uintAt(pending, 0), quint16(uintAt(pending, 4) & 0xffff), pending.mid(8, size - 8)};
            pending.remove(0, size);
            return event;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        pending.append(buffer, n);
    }
}

int connectTo(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path)) return -1;
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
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

} // namespace

WaylandSession::WaylandSession(QSize screenSize) : m_uid(::geteuid()), m_gid(::getegid()) {
    m_asNobody = m_uid == 0;
    if (m_asNobody) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            m_problem = QStringLiteral("there is no user \"nobody\" to run sway as");
            return;
        }
        m_uid = nobody->pw_uid;
        m_gid = nobody->pw_gid;
    }
    if (!m_root.isValid() || !startSway(screenSize)) return;
    m_started = true;
    if (!readSessionNames())
        m_problem = QStringLiteral("sway did not tell its Wayland and Xwayland displays");
    else if (!addInputDevices()) {
        if (m_problem.isEmpty()) m_problem = QStringLiteral("the seat got no virtual pointer and keyboard");
        if (m_input >= 0) ::close(m_input);
        m_input = -1;
    }
}

WaylandSession::~WaylandSession() {
    if (m_input >= 0) ::close(m_input);
    for (auto it = m_clients.rbegin(); it != m_clients.rend(); ++it) endProcess(**it);
    endProcess(m_sway);
}

bool WaylandSession::startSway(QSize screenSize) {
    const QString runtime = m_root.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QDir().mkpath(m_root.path() + QStringLiteral("/home"));
    // The runtime folder is its user's alone, as the XDG rules want and Wayland programs check.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = m_root.path() + QStringLiteral("/sway.config");
    QFile f(config);
    f.open(QIODevice::WriteOnly);
    f.write(swayConfig(screenSize));
    f.close();
    if (!handOver(m_root.path())) {
        m_problem = QStringLiteral("the session's folder could not be given to its user");
        return false;
    }

    QProcessEnvironment env = environment();
    // No screen, no input devices, drawing in software.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    const QString log = m_root.path() + QStringLiteral("/sway.log");
    m_sway.setProcessEnvironment(env);
    m_sway.setWorkingDirectory(m_root.path());
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    m_sway.setStandardOutputFile(log);
    const QStringList command = asUser(QStringLiteral("sway"), {QStringLiteral("-c"), config});
    m_sway.start(command.first(), command.mid(1));
    if (!m_sway.waitForStarted(5000)) {
        m_problem = QStringLiteral("sway could not be run: ") + m_sway.errorString();
        return false;
    }
    const QString names = runtime + QStringLiteral("/names");
    waitUntil([&] { return QFile::exists(names) || m_sway.waitForFinished(50); }, SwayStartMs);
    if (m_sway.state() == QProcess::Running) return true;
    m_problem = QStringLiteral("sway ended at once: ") + logTail(log);
    return false;
}

bool WaylandSession::readSessionNames() {
    QFile f(m_root.path() + QStringLiteral("/runtime/names"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 3) return false;
    m_waylandDisplay = QString::fromLocal8Bit(lines[0]);
    m_xDisplay = QString::fromLocal8Bit(lines[1]);
    m_swaySocket = QString::fromLocal8Bit(lines[2]);
    return !m_waylandDisplay.isEmpty() && !m_xDisplay.isEmpty() && !m_swaySocket.isEmpty();
}

bool WaylandSession::sendInput(quint32 object, quint16 opcode, const QByteArray& args, int passedFd) {
    QByteArray message;
    putUint(message, object);
    putUint(message, quint32(8 + args.size()) << 16 | opcode);
    message += args;
    iovec data{message.data(), size_t(message.size())};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passedFd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* fdPart = CMSG_FIRSTHDR(&header);
        fdPart->cmsg_level = SOL_SOCKET;
        fdPart->cmsg_type = SCM_RIGHTS;
        fdPart->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(fdPart), &passedFd, sizeof(int));
    }
    return ::sendmsg(m_input, &header, MSG_NOSIGNAL) == message.size();
}

bool WaylandSession::inputRoundTrip(
    const std::function<void(quint32 object, quint16 opcode, const QByteArray& args)>& onEvent) {
    const quint32 callback = m_nextObject++;
    QByteArray args;
    putUint(args, callback);
    if (!sendInput(DisplayObject, DisplaySync, args)) return false;
    while (const std::optional<WireEvent> event = nextEvent(m_input, m_inputEvents, RoundTripMs)) {
        if (event->object == DisplayObject && event->opcode == DisplayErrorEvent) {
            m_problem = QStringLiteral("sway refused a request: ") + QString::fromUtf8(stringAt(event->args, 8));
            return false;
        }
        if (event->object == callback && event->opcode == CallbackDoneEvent) return true;
        if (onEvent) onEvent(event->object, event->opcode, event->args);
    }
    return false;
}

bool WaylandSession::addInputDevices() {
    m_input = connectTo(m_root.path() + QStringLiteral("/runtime/") + m_waylandDisplay);
    if (m_input < 0) return false;
    m_nextObject = DisplayObject + 1;
    const quint32 registry = m_nextObject++;
    QByteArray args;
    putUint(args, registry);
    sendInput(DisplayObject, DisplayGetRegistry, args);
    QHash<QByteArray, quint32> globals; // interface -> the registry's name for it
    const bool listed = inputRoundTrip([&](quint32 object, quint16 opcode, const QByteArray& event) {
        if (object == registry && opcode == RegistryGlobalEvent) globals.insert(stringAt(event, 4), uintAt(event, 0));
    });
    if (!listed) return false;
    QHash<QByteArray, quint32> bound; // interface -> our object
    for (const char* interface : {SeatInterface, PointerManagerInterface, KeyboardManagerInterface}) {
        if (!globals.contains(interface)) {
            m_problem = QStringLiteral("sway offers no ") + QString::fromLatin1(interface);
            return false;
        }
        bound.insert(interface, m_nextObject++);
        QByteArray bind;
        putUint(bind, globals.value(interface));
        putString(bind, interface);
        putUint(bind, 1); // version
        putUint(bind, bound.value(interface));
        sendInput(registry, RegistryBind, bind);
    }
    const quint32 seat = bound.value(SeatInterface);
    QByteArray onSeat;
    putUint(onSeat, seat);
    putUint(onSeat, m_nextObject++);
    sendInput(bound.value(PointerManagerInterface), CreateVirtualPointer, onSeat);
    m_keyboard = m_nextObject++;
    onSeat.chop(4);
    putUint(onSeat, m_keyboard);
    sendInput(bound.value(KeyboardManagerInterface), CreateVirtualKeyboard, onSeat);

    const int keymap = ::memfd_create("keymap", MFD_CLOEXEC);
    const QByteArray text = KeyboardMap + '\0'; // xkbcommon reads it as a C string
    const bool written = keymap >= 0 && ::write(keymap, text.constData(), text.size()) == text.size();
    QByteArray format;
    putUint(format, KeymapXkbV1);
    putUint(format, quint32(text.size()));
    if (written) sendInput(m_keyboard, KeyboardKeymap, format, keymap);
    if (keymap >= 0) ::close(keymap);

    quint32 capabilities = 0;
    const bool added = written && inputRoundTrip([&](quint32 object, quint16 opcode, const QByteArray& event) {
                           if (object == seat && opcode == SeatCapabilitiesEvent) capabilities = uintAt(event, 0);
                       });
    return added && (capabilities & (SeatPointer | SeatKeyboard)) == (SeatPointer | SeatKeyboard);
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
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "I3SOCK", "XAUTHORITY",
                             "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_CACHE_HOME", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), m_root.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.path() + QStringLiteral("/runtime"));
    // As a Wayland desktop tells its programs; Qt takes its wayland plugin when it reads this.
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    if (!m_waylandDisplay.isEmpty()) env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    if (!m_xDisplay.isEmpty()) env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    if (!m_swaySocket.isEmpty()) env.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
    return env;
}

QByteArray WaylandSession::run(const QString& program, const QStringList& args, int* exitCode, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setWorkingDirectory(m_root.path());
    const QStringList command = asUser(program, args);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        if (exitCode) *exitCode = -1;
        return {};
    }
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

void WaylandSession::launch(QProcess& process, const QString& program, const QStringList& args,
                            const QString& workFolder) {
    handOver(workFolder);
    process.setWorkingDirectory(workFolder);
    const QStringList command = asUser(program, args);
    process.start(command.first(), command.mid(1));
}

QImage WaylandSession::screenshot() {
    QImage img;
    img.loadFromData(run(QStringLiteral("grim"), {QStringLiteral("-")}), "PNG");
    return img.convertToFormat(QImage::Format_ARGB32);
}

bool WaylandSession::command(const QStringList& words) {
    int exitCode = -1;
    run(QStringLiteral("swaymsg"), words, &exitCode);
    return exitCode == 0;
}

QString WaylandSession::focusedWindow() {
    const QJsonObject tree = QJsonDocument::fromJson(run(QStringLiteral("swaymsg"), {"-r", "-t", "get_tree"})).object();
    const QJsonObject node = findNode(tree, [](const QJsonObject& n) { return n.value("focused").toBool(); });
    if (node.value("app_id").isString()) return node.value("app_id").toString();
    return node.value("window_properties").toObject().value("class").toString();
}

void WaylandSession::pointerTo(QPoint p) {
    command({"seat", SeatName, "cursor", "set", QString::number(p.x()), QString::number(p.y())});
}

void WaylandSession::click(QPoint p) {
    pointerTo(p);
    QThread::msleep(50);
    command({"seat", SeatName, "cursor", "press", "button1"});
    command({"seat", SeatName, "cursor", "release", "button1"});
    QThread::msleep(100);
}

void WaylandSession::drag(QPoint from, QPoint to, int steps) {
    pointerTo(from);
    QThread::msleep(50);
    command({"seat", SeatName, "cursor", "press", "button1"});
    QPoint at = from;
    for (int i = 1; i <= steps; ++i) {
        const QPoint next = from + (to - from) * i / steps;
        command({"seat", SeatName, "cursor", "move", QString::number(next.x() - at.x()),
                 QString::number(next.y() - at.y())});
        at = next;
        QThread::msleep(20);
    }
    QThread::msleep(100);
    command({"seat", SeatName, "cursor", "release", "button1"});
    QThread::msleep(100);
}

void WaylandSession::typeKeys(const std::vector<quint32>& keyCodes) {
    for (const quint32 code : keyCodes) {
        for (const quint32 state : {KeyPressed, KeyReleased}) {
            QByteArray args;
            putUint(args, milliseconds());
            putUint(args, code);
            putUint(args, state);
            sendInput(m_keyboard, KeyboardKey, args);
        }
        inputRoundTrip({});
        QThread::msleep(KeyGapMs);
    }
}

QString WaylandSession::terminalRecord(const QString& appId) const {
    return m_root.path() + '/' + appId + QStringLiteral(".input");
}

bool WaylandSession::openTerminal(const QString& appId) {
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
    QFile f(terminalRecord(appId));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
