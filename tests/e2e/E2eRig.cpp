/*
 * Runs the real program on private X servers and drives it from outside with command-line tools
 * such as xdotool, xprop and wmctrl. X11Session starts Xvfb, then a window manager and, where the
 * desktop has one, a tray, with their settings in a scratch folder. TarvelApp copies the installed
 * program into a folder of its own, writes its ini there and starts it through the session.
 * RunningTarvel joins the two with a test skin of known geometry, so tests can press and look at
 * fixed pixels. The session ends its clients before the server.
 */
#include "E2eRig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include "formats/Dib.h"
#include "formats/IniDocument.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cmath>
#include <csignal>

namespace {

// openbox as a user who freed Alt and Super for the programs: a click focuses and raises a window, and no
// modifier drag is taken for moving or resizing windows. Window decorations work as usual.
const char* const OpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>2</number></desktops>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// An xfce4-panel along the top edge with only its tray (status icons and embedded ones), right-aligned.
const char* const XfcePanelConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
)";

// icewm's task bar at the top, without the clock and monitors that would change the screen by themselves.
const char* const IceWmPreferences = "TaskBarAtTop=1\nTaskBarShowClock=0\nTaskBarShowCPUStatus=0\n"
                                     "TaskBarShowMEMStatus=0\nTaskBarShowNetStatus=0\nTaskBarShowMailboxStatus=0\n"
                                     "TaskBarShowApm=0\n";

const QStringList TrayerArgs{"--edge",   "top", "--align",       "right", "--widthtype",       "request",
                             "--height", "24",  "--SetDockType", "true",  "--SetPartialStrut", "true"};

// Takes hidden files too and descends into folders by calling itself. QFile::copy does not
// overwrite, so a file already at the target stays as it is.
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo& fi : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + '/' + fi.fileName();
        if (fi.isDir())
            copyTree(fi.absoluteFilePath(), target);
        else
            QFile::copy(fi.absoluteFilePath(), target);
    }
}

// Asks with SIGTERM first, so that a program can save and clean up, and kills it only after 3
// seconds. With the second wait this takes about 6 seconds at the worst.
void endProcess(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

} // namespace

// Polls with pauses of 50 ms. The last check after the loop catches a condition that came true
// during the final sleep, and makes sure it is tried once even with a timeout of 0.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (condition()) return true;
        QThread::msleep(50);
    }
    return condition();
}

X11Session::X11Session(const QString& screenSize, const QStringList& extraArgs, Desktop desktop) {
    // The server takes the first free display number and tells it once it listens, so that sessions started at
    // the same moment, by this test or another, never share a display.
    m_xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_xvfb.start(QStringLiteral("Xvfb"),
                 QStringList{"-displayfd", "1", "-screen", "0", screenSize + "x24", "-nolisten", "tcp", "-noreset"} +
                     extraArgs);
    if (!m_xvfb.waitForStarted(5000)) return;
    QByteArray number;
    // The number may come in pieces, so it is gathered until the line break: "1" alone could be
    // the start of "12". A server that has died ends the wait early.
    waitUntil(
        [&] {
            m_xvfb.waitForReadyRead(50);
            number += m_xvfb.readAllStandardOutput();
            return number.endsWith('\n') || m_xvfb.state() == QProcess::NotRunning;
        },
        10000);
    m_ok = number.endsWith('\n') && m_xvfb.state() == QProcess::Running;
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    if (!m_ok) return;
    m_ok = startDesktop(desktop);
    // Window managers clear the root when they start, so the colour comes after them.
    run(QStringLiteral("xsetroot"), {"-solid", "#336699"});
}

// Starts the programs of one desktop in the order they depend on each other, each config file
// written before the program that reads it. Returns true once the window manager and, where there
// is one, the tray have shown themselves on the display.
bool X11Session::startDesktop(Desktop desktop) {
    const QStringList openbox{"--sm-disable", "--config-file", m_wmConfig.path() + "/rc.xml"};
    writeConfig("rc.xml", OpenboxConfig);
    bool ok = false;
    switch (desktop) {
    case Desktop::Openbox: return startWindowManager("openbox", openbox);
    case Desktop::Herbstluftwm: return startWindowManager("herbstluftwm", {});
    case Desktop::OpenboxTrayer:
        ok = startWindowManager("openbox", openbox);
        startExtra("trayer", TrayerArgs);
        break;
    case Desktop::XfwmPanel:
        writeConfig("xdg/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", XfcePanelConfig);
        // The bus comes first because the panel gets its settings over it, and because
        // environment() hands out the bus address only once startSessionBus has set it.
        ok = startSessionBus() && startWindowManager("xfwm4", {});
        startExtra("xfce4-panel", {});
        break;
    case Desktop::IceWm:
        writeConfig("home/.icewm/preferences", IceWmPreferences);
        ok = startWindowManager("icewm", {});
        break;
    case Desktop::MetacityTrayer:
        ok = startWindowManager("metacity", {});
        startExtra("trayer", TrayerArgs);
        break;
    case Desktop::OpenboxPicom:
        ok = startWindowManager("openbox", openbox);
        startExtra("picom", {"--shadow"});
        ok = ok && waitUntil([&] { return hasSelectionOwner("_NET_WM_CM_S0"); });
        startExtra("trayer", TrayerArgs);
        break;
    }
    // Every desktop but the bare one has a tray; a test may only go on once it is there.
    return ok && waitUntil([&] { return hasSelectionOwner("_NET_SYSTEM_TRAY_S0"); }, 15000);
}

void X11Session::writeConfig(const QString& relativePath, const QByteArray& text) {
    const QString path = m_wmConfig.path() + '/' + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

// The desktop's own programs read their settings from the session's scratch folder, never the user's.
static QProcessEnvironment desktopEnvironment(const X11Session& session, const QString& configRoot) {
    QProcessEnvironment env = session.environment();
    env.insert(QStringLiteral("HOME"), configRoot + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configRoot + QStringLiteral("/xdg"));
    return env;
}

// A started process is not yet a working window manager, so this waits until the root window names
// the manager's check window; xprop prints "window id" when that property is set.
bool X11Session::startWindowManager(const QString& program, const QStringList& args) {
    m_wm.setProcessEnvironment(desktopEnvironment(*this, m_wmConfig.path()));
    m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_wm.start(program, args);
    return m_wm.waitForStarted(5000) && waitUntil([&] {
               return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
           });
}

// Each process is held through its own pointer, so the reference returned stays valid when more
// are added. A failed start is not reported here: callers notice it by waiting for what the
// program brings, such as a selection owner or a socket.
QProcess& X11Session::startExtra(const QString& program, const QStringList& args) {
    m_extras.push_back(std::make_unique<QProcess>());
    QProcess& p = *m_extras.back();
    p.setProcessEnvironment(desktopEnvironment(*this, m_wmConfig.path()));
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    p.waitForStarted(5000);
    return p;
}

// The address is set before the daemon starts, so programs started later in the session get it
// from environment(). The socket file is the sign that the daemon is there to be reached.
bool X11Session::startSessionBus() {
    const QString socket = m_wmConfig.path() + QStringLiteral("/bus");
    m_bus = QStringLiteral("unix:path=") + socket;
    startExtra("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + m_bus});
    return waitUntil([&] { return QFile::exists(socket); }, 5000);
}

// Trays and compositors announce themselves by owning a named selection, so an owner means the
// program is up. Each call opens a connection of its own; a server that cannot be reached counts
// as no owner.
bool X11Session::hasSelectionOwner(const QByteArray& selection) {
    xcb_connection_t* c = xcb_connect(m_display.toLatin1().constData(), nullptr);
    bool owned = false;
    if (c && !xcb_connection_has_error(c)) {
        // Interning creates the name if it is new, so a selection nobody has used is found without
        // an owner. xcb leaves freeing the replies to the caller.
        xcb_intern_atom_reply_t* a =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(selection.size()), selection.constData()), nullptr);
        if (a) {
            if (auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr)) {
                owned = r->owner != XCB_WINDOW_NONE;
                free(r);
            }
            free(a);
        }
    }
    if (c) xcb_disconnect(c);
    return owned;
}

void X11Session::stopWindowManager() {
    m_wm.kill();
    m_wm.waitForFinished(5000);
}

bool X11Session::startCompositor() {
    if (!m_compositor) m_compositor = &startExtra("picom", {"--backend", "xrender"});
    return waitUntil([&] { return hasSelectionOwner("_NET_WM_CM_S0"); });
}

// Returns true when the selection has no owner any more. The process object stays in m_extras,
// where endProcess passes over it once it has ended.
bool X11Session::stopCompositor() {
    if (m_compositor) {
        m_compositor->terminate();
        m_compositor->waitForFinished(5000);
        m_compositor = nullptr;
    }
    return waitUntil([&] { return !hasSelectionOwner("_NET_WM_CM_S0"); });
}

void X11Session::killServer() {
    m_xvfb.kill();
    m_xvfb.waitForFinished(3000);
}

// Ends the extra programs newest first, then the window manager, and the server last, since the
// others lose their display when it goes.
X11Session::~X11Session() {
    for (auto it = m_extras.rbegin(); it != m_extras.rend(); ++it) endProcess(**it);
    endProcess(m_wm);
    endProcess(m_xvfb);
}

// Builds on the tester's environment but ties programs to this session: its display, no forced Qt
// platform and no Wayland display. It is put together at each call, so a bus started in between is
// included.
QProcessEnvironment X11Session::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // English, whatever the tester's own language: a test that wants another one asks for it.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Only the session's own bus: nothing here reaches the user's desktop.
    if (m_bus.isEmpty())
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    else
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus);
    return env;
}

// Gives -1 for a program that could not start, ran too long or crashed, to tell these from a
// normal exit. On a timeout the output so far is dropped; after a crash it is still returned.
QByteArray outputOf(QProcess& p, int* exitCode, int timeoutMs) {
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        if (exitCode) *exitCode = -1;
        return {};
    }
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

QByteArray X11Session::run(const QString& program, const QStringList& args, int* exitCode, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    return outputOf(p, exitCode, timeoutMs);
}

QImage X11Session::screenshot() {
    const QByteArray png = run(QStringLiteral("import"), {"-window", "root", "png:-"});
    QImage img;
    img.loadFromData(png, "PNG");
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Takes shots 250 ms apart until two in a row are equal, the sign that drawing has come to rest.
// After 20 rounds, at least 5 seconds, it returns the latest shot even if the screen still
// changes.
QImage X11Session::settledScreenshot() {
    QImage last = screenshot();
    for (int i = 0; i < 20; ++i) {
        QThread::msleep(250);
        QImage now = screenshot();
        if (now == last) return now;
        last = now;
    }
    return last;
}

ScreenCursor X11Session::cursor() {
    ScreenCursor out;
    xcb_connection_t* c = xcb_connect(m_display.toLatin1().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return out;
    }
    // XFixes wants to be told the client's version before other requests; the answer itself is not
    // used, only freed.
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    if (xcb_xfixes_get_cursor_image_reply_t* r =
            xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr)) {
        const quint32* px = xcb_xfixes_get_cursor_image_cursor_image(r);
        // The colours come already multiplied by alpha, and row after row: in a cursor 24 wide,
        // the pixel at x 3, y 2 is number 2 * 24 + 3 = 51.
        QImage img(r->width, r->height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < r->height; ++y)
            for (int x = 0; x < r->width; ++x) img.setPixel(x, y, px[y * r->width + x]);
        out.image = img.convertToFormat(QImage::Format_ARGB32);
        out.hotSpot = QPoint(r->xhot, r->yhot);
        free(r);
    }
    xcb_disconnect(c);
    return out;
}

// Works on a copy, so what a test writes stays out of the installed folder. The ini is written
// after the copy and so takes the place of the one that ships.
TarvelApp::TarvelApp(DesktopSession& session, const QByteArray& ini, const QStringList& args)
    : m_session(session), m_args(args) {
    copyTree(QStringLiteral(TARVEL_APP_DIR), m_dir.path());
    writeIni(ini);
}

void TarvelApp::writeIni(const QByteArray& ini) {
    QFile f(m_dir.path() + QStringLiteral("/Tarvel.ini"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(ini);
}

TarvelApp::~TarvelApp() {
    endProcess(m_proc);
}

bool TarvelApp::start() {
    QProcessEnvironment env = m_session.environment();
    env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/home/.config"));
    QDir().mkpath(m_dir.path() + QStringLiteral("/home/.config"));
    // Goes last, so a value set by the test wins over the session's and the ones above.
    for (const QString& k : m_env.keys()) env.insert(k, m_env.value(k));
    m_proc.setProcessEnvironment(env);
    m_session.launch(m_proc, appDir() + QStringLiteral("tarvel"), m_args, m_dir.path());
    return m_proc.waitForStarted(5000);
}

// Remembers the id after the first success; after a timeout it returns an empty string and the
// next call searches again. The space in "Tarvel " matters, since the splash is titled "Tarvel"
// alone.
QString TarvelApp::window() {
    if (!m_window.isEmpty()) return m_window;
    // The instrument's window is the one titled with its reading; a splash or a dialog may be up beside it.
    waitUntil([&] {
        const QByteArray out = m_session.run(QStringLiteral("xdotool"),
                                             {"search", "--onlyvisible", "--pid", QString::number(m_proc.processId())});
        for (const QByteArray& id : out.trimmed().split('\n')) {
            if (id.isEmpty()) continue;
            const QByteArray name =
                m_session.run(QStringLiteral("xdotool"), {"getwindowname", QString::fromLatin1(id)});
            if (name.startsWith("Tarvel ")) m_window = QString::fromLatin1(id);
        }
        return !m_window.isEmpty();
    });
    return m_window;
}

// waitForFinished returns false for a process that has already ended, so the second test turns
// that case into a success.
bool TarvelApp::waitForExit(int timeoutMs) {
    return m_proc.waitForFinished(timeoutMs) || !running();
}

QByteArray TarvelApp::readIni() const {
    QFile f(m_dir.path() + QStringLiteral("/Tarvel.ini"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QRect TarvelApp::geometry() {
    const QString info = QString::fromLocal8Bit(m_session.run(QStringLiteral("xwininfo"), {"-id", window()}));
    // Finds the number after a label in xwininfo's text: "Width: 300" gives 300, and a minus sign
    // is kept. A label that is not found gives 0.
    auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

QString TarvelApp::shapeInfo() {
    return QString::fromLocal8Bit(m_session.run(QStringLiteral("xwininfo"), {"-shape", "-id", window()}));
}

// The search takes windows of this process titled "Tarvel" alone, shown or not, so the loop keeps
// those that are on the screen and of the dialog type. The type leaves out the splash, which has
// the same title.
QStringList TarvelApp::messageBoxes() {
    QStringList boxes;
    const QByteArray ids =
        m_session.run(QStringLiteral("xdotool"),
                      {"search", "--all", "--pid", QString::number(m_proc.processId()), "--name", "^Tarvel$"});
    for (const QByteArray& id : ids.trimmed().split('\n')) {
        if (id.isEmpty()) continue;
        const QString w = QString::fromLatin1(id);
        if (m_session.run(QStringLiteral("xwininfo"), {"-id", w}).contains("IsViewable") &&
            m_session.run(QStringLiteral("xprop"), {"-id", w, "_NET_WM_WINDOW_TYPE"}).contains("DIALOG"))
            boxes << w;
    }
    return boxes;
}

// Returns how many boxes it closed. It goes on until none has been closed for quietMs and the main
// window is up, because one box may follow another; the loop also ends after timeoutMs or when the
// program has ended.
int TarvelApp::closeMessageBoxes(int quietMs, int timeoutMs) {
    int closed = 0;
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    const QStringList mainWindow = {"search", "--all",   "--onlyvisible", "--pid", QString::number(m_proc.processId()),
                                    "--name", "^Tarvel "};
    auto shown = [&] { return !m_session.run(QStringLiteral("xdotool"), mainWindow).trimmed().isEmpty(); };
    while ((quiet.elapsed() < quietMs || !shown()) && total.elapsed() < timeoutMs && running()) {
        const QStringList boxes = messageBoxes();
        for (const QString& box : boxes) {
            m_session.run(QStringLiteral("wmctrl"), {"-i", "-c", box});
            // Gone before the next look, so one box is not counted twice.
            waitUntil(
                [&] {
                    return !m_session.run(QStringLiteral("xwininfo"), {"-id", box}).contains("IsViewable");
                },
                3000);
            ++closed;
            quiet.restart();
        }
        QThread::msleep(50);
    }
    return closed;
}

QString TarvelApp::errorOutput() {
    m_proc.setReadChannel(QProcess::StandardError);
    while (m_proc.waitForReadyRead(100)) m_errors += QString::fromLocal8Bit(m_proc.readAllStandardError());
    // Takes what was already buffered, which the wait above does not report. The text is added to
    // m_errors, so each call returns all that was gathered so far.
    m_errors += QString::fromLocal8Bit(m_proc.readAllStandardError());
    return m_errors;
}

// Lays the given lines over the shipped settings and returns the result without writing the file.
// Lines belong to [Options] until they name another section: "HideSplash=1" sets that option, and
// keys not given keep their shipped values.
QByteArray installedIniWith(const QByteArray& lines) {
    IniDocument shipped(QStringLiteral(TARVEL_APP_DIR "/Tarvel.ini"));
    IniDocument extra;
    extra.parse("[Options]\r\n" + lines);
    for (const QString& sec : extra.sections())
        for (const QString& key : extra.keys(sec)) shipped.writeString(sec, key, extra.readString(sec, key, {}));
    return shipped.serialize();
}

// Draws a skin of plain rectangles and writes the ini that describes it; the two must be changed
// together. The slide, for example, is drawn from x 110, as SlideRect says, and SlideCenter is its
// middle: 110 + 60 / 2 = 140 and 0 + 10 / 2 = 5.
QString TestSkin::write(const QString& folder, const QByteArray& extraIni, const QString& name) {
    QDir().mkpath(folder);
    QImage img(200, 120, QImage::Format_ARGB32);
    img.fill(0xffff00ff);
    for (int y = 0; y < BaseSize; ++y)
        for (int x = 0; x < BaseSize; ++x) img.setPixel(x, y, Base);
    // A light read-out panel on the base.
    for (int y = 62; y < 80; ++y)
        for (int x = 15; x < 85; ++x) img.setPixel(x, y, 0xffe0e0e0);
    for (int y = 0; y < SlideH; ++y)
        for (int x = 0; x < SlideW; ++x) img.setPixel(110 + x, y, Slide);
    // Soft edges: half-transparent columns right of the base and at the slide's outer end, as an
    // anti-aliased skin has them.
    for (int y = 0; y < BaseSize; ++y)
        for (int x = BaseSize - 2; x < BaseSize; ++x) img.setPixel(x, y, 0x80008000);
    for (int y = 0; y < SlideH; ++y) img.setPixel(110 + SlideW - 1, y, 0x800000c8);
    QFile bmp(folder + '/' + name + QStringLiteral(".bmp"));
    bmp.open(QIODevice::WriteOnly);
    bmp.write(writeBmp(img, true));
    // SizeRect covers the light panel drawn above, x 15 to 84 and y 62 to 79. extraIni comes last
    // and so continues [Horizontal] unless it opens a section of its own.
    const QByteArray ini = "[General]\r\nName=Test\r\nTarvelVersion=1\r\n"
                           "[Main]\r\nTransColor=ff00ff\r\nBleedColor=404040\r\nSlideAColors=ff0000\r\n"
                           "SlideBColors=ffff00\r\nFontFace=DejaVu Sans\r\nFontSize=14\r\nFontColor=000000\r\n"
                           "FontColorBack=e0e0e0\r\n"
                           "[Horizontal]\r\nImage=" +
                           name.toUtf8() +
                           ".bmp\r\nBaseRect=0, 0, 100, 100\r\nBaseCenter=50, 50\r\n"
                           "SlideRect=110, 0, 60, 10\r\nSlideCenter=140, 5\r\nBaseEdge=30\r\nSlideEdge=0\r\n"
                           "SizeRect=15, 62, 70, 18\r\n" +
                           extraIni;
    QFile f(folder + '/' + name + QStringLiteral(".ini"));
    f.open(QIODevice::WriteOnly);
    f.write(ini);
    return folder + '/' + name + QStringLiteral(".ini");
}

QString optionValue(const QByteArray& ini, const QString& key) {
    IniDocument doc;
    doc.parse(ini);
    return doc.readString(QStringLiteral("Options"), key, QString());
}

QString readText(X11Session& x, const QRect& area, const QString& language) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("text.png"));
    // Enlarged three times to help the recognition of small screen text: 70 x 18 pixels become 210
    // x 54.
    x.screenshot().copy(area).scaled(area.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(png);
    return QString::fromUtf8(x.run(QStringLiteral("tesseract"), {png, QStringLiteral("stdout"), "-l", language}))
        .simplified();
}

void keepShot(const QImage& shot, const QString& name) {
    const QByteArray dir = qgetenv("TARVEL_E2E_SHOTS");
    if (!dir.isEmpty()) shot.save(QString::fromLocal8Bit(dir) + '/' + name + ".png");
}

// The settings are written after TarvelApp has made its folder and before the program starts, so
// that it finds them. The closing wait looks at a pixel 5 in from X=300, Y=200 and gives up after
// 1.5 seconds without failing the start.
bool RunningTarvel::start(const QByteArray& more, const QByteArray& skinExtra, const QStringList& args) {
    if (!x.ok()) return false;
    app = std::make_unique<TarvelApp>(x, QByteArray(), args);
    for (auto it = env.cbegin(); it != env.cend(); ++it) app->setEnv(it.key(), it.value());
    writeSettings(*app, more, skinExtra);
    if (!app->start()) return false;
    win = app->window();
    if (win.isEmpty() || !waitUntil([&] { return title().startsWith("Tarvel "); })) return false;
    // The title comes with the first frame; its pixels reach the screen a moment later. A start that shows
    // nothing there (hidden, or a skin of another shape) only waits a little.
    waitUntil([&] { return x.screenshot().pixel(305, 205) != X11Session::RootColor; }, 1500);
    return true;
}

// The lines in `more` have to stay in [Options]: a section header in them would carry the fixed
// settings that follow into that section.
void RunningTarvel::writeSettings(TarvelApp& app, const QByteArray& more, const QByteArray& skinExtra) {
    // The test skin stands in for the default skin, so its geometry is known whatever ships.
    const QString skin = TestSkin::write(app.appDir() + "default", skinExtra, "default");
    // No splash in front of what the tests look at.
    app.writeIni(installedIniWith("HideSplash=1\r\n" + more +
                                  "FirstTime=0\r\nX=300\r\nY=200\r\nAngleA=0\r\nAngleB=90\r\n"
                                  "MeasurementA=200\r\nMeasurementB=150\r\nskinPath=" +
                                  skin.toUtf8() + "\r\n"));
}

QString RunningTarvel::title() {
    return QString::fromUtf8(x.run("xdotool", {"getwindowname", win})).trimmed();
}

QPoint RunningTarvel::pointer() {
    const QString out = QString::fromLatin1(x.run("xdotool", {"getmouselocation"}));
    const QRegularExpression re(QStringLiteral("x:(\\d+) y:(\\d+)"));
    const auto m = re.match(out);
    return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
}

void RunningTarvel::move(QPoint p) {
    x.run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())});
}

// Modifiers go down before the button and up after it, so they are held for the whole drag. The
// way is cut into even steps: from (100, 100) to (200, 150) in 4, the first stop is (125, 112.5),
// rounded to (125, 113). The pauses give the program time to take the moves one by one.
void RunningTarvel::drag(QPoint from, QPoint to, int steps, const QStringList& modifiers) {
    for (const QString& m : modifiers) x.run("xdotool", {"keydown", m});
    move(from);
    QThread::msleep(50);
    x.run("xdotool", {"mousedown", "1"});
    for (int i = 1; i <= steps; ++i) {
        const QPointF p = QPointF(from) + (QPointF(to - from) * i) / steps;
        move(QPoint(int(std::lround(p.x())), int(std::lround(p.y()))));
        QThread::msleep(20);
    }
    QThread::msleep(100);
    x.run("xdotool", {"mouseup", "1"});
    for (const QString& m : modifiers) x.run("xdotool", {"keyup", m});
    QThread::msleep(100);
}

bool RunningTarvel::close() {
    // The request goes through the window manager, so one has to be running; the result tells
    // whether the program then ended in time.
    x.run("wmctrl", {"-i", "-c", win});
    return app->waitForExit();
}
