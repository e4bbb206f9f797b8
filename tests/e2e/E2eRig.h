#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// The cursor the X server shows, as XFixes reports it: the picture (straight alpha) and its hot spot.
struct ScreenCursor {
    QImage image;
    QPoint hotSpot;
};

// The desktops a session can run: a window manager with the panel, tray or compositor a user has with it.
// Every panel and tray sits along the screen's top edge.
enum class Desktop {
    Openbox,        // openbox alone (no tray)
    OpenboxTrayer,  // openbox with trayer
    XfwmPanel,      // xfwm4 (its compositor on, as it starts) with xfce4-panel and its tray, on a session bus
    IceWm,          // icewm with its task bar and tray
    MetacityTrayer, // metacity with trayer
    OpenboxPicom,   // openbox with trayer and picom --shadow
    Herbstluftwm,   // herbstluftwm alone, which stacks fullscreen windows over everything
};

// What TarvelApp needs of the session it runs the program on: an X11 one, or a Wayland one through Xwayland.
class DesktopSession {
public:
    virtual ~DesktopSession() = default;
    virtual QProcessEnvironment environment() const = 0;
    // Runs a tool on this display; returns its standard output.
    virtual QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr,
                           int timeoutMs = 15000) = 0;
    // Starts one of the test's programs on the session, as the session's user, who is given `workFolder` first.
    virtual void launch(QProcess& process, const QString& program, const QStringList& args,
                        const QString& /*workFolder*/) {
        process.start(program, args);
    }
};

// A private X display for one test: Xvfb on a free display number, a desktop on it, a solid root colour.
// Everything started here is ended by PID when the session goes.
class X11Session : public DesktopSession {
public:
    explicit X11Session(const QString& screenSize = QStringLiteral("1920x1080"), const QStringList& extraArgs = {},
                        Desktop desktop = Desktop::Openbox);
    explicit X11Session(Desktop desktop) : X11Session(QStringLiteral("1920x1080"), {}, desktop) {}
    ~X11Session() override;
    bool ok() const { return m_ok; }
    QString display() const { return m_display; }
    QProcessEnvironment environment() const override;

    // Runs a tool on this display; returns its standard output.
    QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr,
                   int timeoutMs = 15000) override;
    QImage screenshot();
    // A screenshot once two taken a moment apart agree: compositors fade windows in.
    QImage settledScreenshot();
    ScreenCursor cursor();
    // The root colour tests compare with.
    static constexpr unsigned RootColor = 0xff336699;

    // Whether some client owns the selection (a tray's, a compositor's).
    bool hasSelectionOwner(const QByteArray& selection);
    // A session bus for the programs started after it, as a desktop session has.
    bool startSessionBus();
    // The X server dies, as at a log-out or a crash of the session.
    void killServer();
    // The window manager ends, and windows stack as their programs ask.
    void stopWindowManager();
    // picom with its xrender backend starts drawing the desktop, or stops; true once its selection says so.
    bool startCompositor();
    bool stopCompositor();

private:
    bool startDesktop(Desktop desktop);
    bool startWindowManager(const QString& program, const QStringList& args);
    QProcess& startExtra(const QString& program, const QStringList& args);
    void writeConfig(const QString& relativePath, const QByteArray& text);

    bool m_ok = false;
    QString m_display;
    QTemporaryDir m_wmConfig;
    QString m_bus; // the session bus address, when the desktop has one
    QProcess m_xvfb, m_wm;
    std::vector<std::unique_ptr<QProcess>> m_extras; // started after the window manager, ended before it
    QProcess* m_compositor = nullptr;                // one of them
};

// The built app folder copied to a scratch folder, with a Tarvel.ini written by the test, running on a session.
class TarvelApp {
public:
    TarvelApp(DesktopSession& session, const QByteArray& ini, const QStringList& args = {});
    ~TarvelApp();

    bool start();
    void writeIni(const QByteArray& ini);
    // Extra environment for the program, set before start().
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    // The main window's X id (hex text as xdotool prints it), once it is mapped.
    QString window();
    bool waitForExit(int timeoutMs = 10000);
    bool running() const { return m_proc.state() != QProcess::NotRunning; }
    // The exit code once the program has ended, -1 when it crashed.
    int exitCode() const { return m_proc.exitStatus() == QProcess::NormalExit ? m_proc.exitCode() : -1; }
    qint64 pid() const { return m_proc.processId(); }
    QString appDir() const { return m_dir.path() + '/'; }
    QByteArray readIni() const;
    QString stderrText() { return QString::fromLocal8Bit(m_proc.readAllStandardError()); }
    QRect geometry();    // from xwininfo
    QString shapeInfo(); // xwininfo -shape
    // The message boxes the program shows now: its mapped dialog windows (the main window is no dialog, though
    // it too is called "Tarvel" until its first frame).
    QStringList messageBoxes();
    // Closes each message box as it comes, until the main window shows and no box has come for `quietMs`; how
    // many there were.
    int closeMessageBoxes(int quietMs = 1000, int timeoutMs = 20000);
    // All the program wrote to its standard error so far.
    QString errorOutput();

private:
    DesktopSession& m_session;
    QTemporaryDir m_dir;
    QStringList m_args;
    QProcessEnvironment m_env;
    QProcess m_proc;
    QString m_window;
    QString m_errors;
};

// The installed Tarvel.ini (with its units) with the given lines added to or replacing those of [Options]
// and any further sections.
QByteArray installedIniWith(const QByteArray& lines);

// The value of a key of [Options] in an INI text, empty when missing.
QString optionValue(const QByteArray& ini, const QString& key);

// Where the shots go when a developer wants to look at them ($TARVEL_E2E_SHOTS).
void keepShot(const QImage& shot, const QString& name);
// A started tool's standard output once it ends; killed after `timeoutMs`, and then -1 as its exit code.
QByteArray outputOf(QProcess& p, int* exitCode, int timeoutMs);
// The text in a part of the screen, as OCR reads it from a threefold enlargement; `language` is tesseract's
// ("eng", "deu", "fra").
QString readText(X11Session& x, const QRect& area, const QString& language = QStringLiteral("eng"));

// Polls until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// A skin of known geometry for exact pixel checks, written into `folder` as "test.ini" and "test.bmp":
// the base is a 100 x 100 green square (pivot at its centre) whose two rightmost columns are half transparent,
// the slide a 60 x 10 blue bar whose centre point is the slide point (its last column half transparent), a
// read-out box on the base, red and yellow colour bars, key colour magenta, bleed colour 404040.
struct TestSkin {
    static constexpr unsigned Base = 0xff008000, Slide = 0xff0000c8, BarA = 0xffff0000, BarB = 0xffffff00;
    static constexpr int BaseSize = 100, PivotX = 50, PivotY = 50, SlideW = 60, SlideH = 10;
    static QString write(const QString& folder, const QByteArray& extraIni = {},
                         const QString& name = QStringLiteral("test"));
};

// Tarvel running on its own display with the test skin as its default skin and the instrument at (300, 200):
// the pivot at (350, 250), slide A pointing right and slide B down, 200 and 150 pixels long.
struct RunningTarvel {
    static constexpr int PivotX = 350, PivotY = 250;
    explicit RunningTarvel(Desktop desktop = Desktop::Openbox) : x(desktop) {}
    // On a server started with `serverArgs` as well.
    explicit RunningTarvel(const QStringList& serverArgs)
        : x(QStringLiteral("1920x1080"), serverArgs, Desktop::Openbox) {}
    // On a screen of another size.
    explicit RunningTarvel(const QString& screenSize) : x(screenSize, {}, Desktop::Openbox) {}
    X11Session x;
    std::unique_ptr<TarvelApp> app;
    QString win;
    // Extra environment for the program, set before start().
    QHash<QString, QString> env;
    // `more` are [Options] lines, which win over the defaults; `skinExtra` lines of the skin's [Horizontal].
    bool start(const QByteArray& more, const QByteArray& skinExtra = {}, const QStringList& args = {});
    // The test skin and the settings start() gives the program, written into its folder.
    static void writeSettings(TarvelApp& app, const QByteArray& more, const QByteArray& skinExtra = {});
    QString title();
    // The pointer, by xdotool.
    QPoint pointer();
    void move(QPoint p);
    // A drag with the left button from `from` to `to` in `steps` moves, with `modifiers` (xdotool key names)
    // held throughout.
    void drag(QPoint from, QPoint to, int steps = 12, const QStringList& modifiers = {});
    // Ends the program with the system's close command and waits for it; its settings are saved then.
    bool close();
};
