/*
 * Turns the command line into either an answer on the terminal or a running instrument. The
 * arguments are parsed first, then handled under a short-lived QCoreApplication: an exit code from
 * that stage ends the process, an empty result lets the start go on. The same stage settles the Qt
 * platform through environment variables, which must be in place before QApplication is
 * constructed. Once the controller exists, two file-level globals tie it to the end of the
 * process: a socket pair carries termination signals into the event loop, and a pointer lets an
 * exit handler save its settings.
 */
#include "Startup.h"

#include "core/AppInfo.h"
#include "core/Options.h"
#include "platform/AppPaths.h"
#include "platform/ConfigStore.h"
#include "platform/InstanceBus.h"
#include "platform/Platform.h"
#include "platform/Translations.h"
#include "platform/WaylandOverlay.h"
#include "platform/XcbSupport.h"
#include "ui/ActionRegistry.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"
#include "ui/dialogs/SplashWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>

#include <QSocketNotifier>

#include <optional>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to end 1 and the event loop watches end 0. Both stay -1 until
// closeOnTermination makes the pair.
int g_signalPipe[2] = {-1, -1};
// The program whose settings go to the disk when the process ends without returning from the event loop.
AppController* g_savingAtExit = nullptr;

// Runs in signal context, where only async-signal-safe calls such as write are allowed. So it
// sends one byte, and the real work happens later in the notifier's slot.
void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// A log-out or kill ends the program the same way as "Exit", so the settings are saved.
void closeOnTermination(AppController* app) {
    // Without the pair no handler is installed, so the signals keep their default action and end
    // the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app, notifier] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        // One request to quit is enough: bytes from later signals stay unread, so quitOnSignal is
        // not called again from here.
        notifier->setEnabled(false);
        app->quitOnSignal();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, instead of
    // failing with EINTR in code that does not expect it.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// Exit codes for the terminal, as command-line tools have them.
constexpr int ExitNoDisplay = 1;
constexpr int ExitUsage = 2;
// Shares the value 1 with ExitNoDisplay, so a script can tell the two apart only by the text on
// stderr.
constexpr int ExitNoInstance = 1;

QString usage() {
    return QCoreApplication::translate("Startup",
                                       "Usage: tarvel [/m]\n"
                                       "Measures angles on the screen with an instrument that floats over every "
                                       "window.\n\n"
                                       "  /m             start quietly in the system tray (as at log-in)\n"
                                       "  --help         show this help and exit\n"
                                       "  --version      show the version and exit\n"
                                       "  --toggle-lock  lock or unlock the running Tarvel's instrument, and exit\n\n"
                                       "Right-click the instrument for its menu; F1 opens the full instructions.\n");
}

// The terminal's questions, answered before any window: the usage or the version, or what was not understood.
std::optional<int> answerTerminal(const CommandLine& line) {
    // An empty result means the start goes on; a number is the exit code. Text that was asked for
    // goes to stdout with code 0, complaints go to stderr with a code other than 0.
    switch (line.request) {
    case CommandLineRequest::Run: return std::nullopt;
    case CommandLineRequest::Version: std::printf("Tarvel %s\n", AppVersion); return 0;
    case CommandLineRequest::Help: std::printf("%s", qPrintable(usage())); return 0;
    case CommandLineRequest::ToggleLock:
        // The optional holds the text of a problem, so an empty one means that the request went
        // through.
        if (const auto problem = InstanceBus::askToToggleLock()) {
            std::fprintf(stderr, "%s\n", qPrintable(*problem));
            return ExitNoInstance;
        }
        return 0;
    case CommandLineRequest::UnknownOption:
        std::fprintf(
            stderr, "%s\n%s",
            qPrintable(QCoreApplication::translate("Startup", "Tarvel: unknown option \"%1\"").arg(line.unknownOption)),
            qPrintable(usage()));
        return ExitUsage;
    }
    return std::nullopt;
}

// What is said on the terminal before the program opens a display: its own application object, gone again
// before the one that opens the display is made.
std::optional<int> answerBeforeDisplay(int argc, char** argv, const CommandLine& line) {
    QCoreApplication terminal(argc, argv);
    // These serve only this stage's messages; runTarvel installs the translations again for its
    // own application object.
    installTranslations(terminal);
    if (const auto exitCode = answerTerminal(line)) return exitCode;
    const PlatformChoice platform = choosePlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                                   qgetenv("XDG_SESSION_TYPE"), waylandOffersLayerShell);
    // Has to come before the display check below, which reads QT_QPA_PLATFORM back from the
    // environment and so judges the platform chosen here. An empty choice leaves the variable as
    // it was.
    if (!platform.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform.platform);
    if (platform.waylandOverlay) useWaylandOverlay();
    const auto tell = [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    if (const auto problem = x11DisplayProblem(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"))) {
        tell(QCoreApplication::translate("Startup", "Tarvel needs an X11 display: %1").arg(*problem));
        if (platform.throughXwayland || platform.waylandOverlay)
            tell(QCoreApplication::translate("Startup", "On a Wayland session, Tarvel shows through Xwayland: "
                                                        "let the compositor start Xwayland."));
        return ExitNoDisplay;
    }
    if (platform.throughXwayland)
        tell(QCoreApplication::translate("Startup", "Tarvel: on this Wayland session, the instrument shows through "
                                                    "Xwayland (DISPLAY=%1).")
                 .arg(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
    if (platform.waylandOverlay)
        tell(QCoreApplication::translate("Startup", "Tarvel: on this Wayland session, the instrument shows as the "
                                                    "compositor's overlay; menus and dialogs go through Xwayland "
                                                    "(DISPLAY=%1).")
                 .arg(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
    return std::nullopt;
}

} // namespace

// The whole argument must match, in either case: "/M" counts, "/min" does not.
bool hasStartupSwitch(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a.toLower() == QStringLiteral("/m")) return true;
    return false;
}

// The first argument that starts with a dash decides the request and ends the loop, while "/m" is
// looked for in all arguments beforehand. So "--help --bogus /m" gives Help with startHidden set,
// and "--bogus --help" gives UnknownOption. Arguments without a dash, such as "foo", are passed
// over.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    line.startHidden = hasStartupSwitch(arguments);
    for (const QString& a : arguments) {
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            line.request = CommandLineRequest::Help;
        } else if (a == QStringLiteral("--version")) {
            line.request = CommandLineRequest::Version;
        } else if (a == QStringLiteral("--toggle-lock")) {
            line.request = CommandLineRequest::ToggleLock;
        } else if (a.startsWith(QLatin1Char('-'))) {
            line.request = CommandLineRequest::UnknownOption;
            line.unknownOption = a;
        }
        if (line.request != CommandLineRequest::Run) break;
    }
    return line;
}

int runTarvel(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(args);
    // Taken before answerBeforeDisplay may overwrite the variable. The optional keeps "not set"
    // apart from "set but empty", so that the restore further down can tell them apart too.
    const std::optional<QByteArray> givenPlatform =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional(qgetenv("QT_QPA_PLATFORM")) : std::nullopt;
    if (const auto exitCode = answerBeforeDisplay(argc, argv, line)) return *exitCode;

    // One skin pixel is one screen pixel, whatever the desktop's scale factor.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // A scale left in the environment would still enlarge the windows, so these go as well, before
    // QApplication reads them.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");

    const bool startSwitch = line.startHidden;

    // Reads the platform variable while being constructed, so the variable can be put back only
    // after this line.
    QApplication app(argc, argv);
    // Programs started from here (a browser, another Tarvel) choose their own platform.
    if (givenPlatform)
        qputenv("QT_QPA_PLATFORM", *givenPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    // The event loop goes on with no window open; it takes an explicit quit to end it.
    QApplication::setQuitOnLastWindowClosed(false);
    installTranslations(app);

    const QString exeDir = AppPaths::exeDir();
    const QString optionsFile = AppPaths::optionsFile(exeDir);
    AppPaths::removeSaveLeftovers(optionsFile);
    // Declared after app, so it is destroyed before the application object that its windows and
    // notifiers depend on.
    AppController controller(exeDir, optionsFile, startSwitch);
    // The splash shows while the instrument is built, unless the program starts quietly.
    if (!startSwitch && !Options(optionsFile, defaultSkinPath(exeDir)).hideSplash)
        (new SplashWindow(&controller.cursors(), exeDir + QStringLiteral("img/")))->showNow();
    controller.start();
    closeOnTermination(&controller);
    // What `tarvel --toggle-lock` asks, as the lock's own menu entry does it.
    new InstanceBus([&controller] { controller.actions().action(Command::LockInstrument)->trigger(); }, &controller);

    // The check comes before the store below opens its key, so that a damaged record has already
    // been moved away by then.
    const QString registry = AppPaths::registryFile();
    if (const std::optional<QString> aside = AppPaths::setAsideIfDamaged(registry))
        controller.tellLater(
            QCoreApplication::translate("Startup",
                                        "Tarvel could not make sense of its record\n%1\n\nIt has put it aside as\n%2\n"
                                        "and starts a new one.")
                .arg(QDir::toNativeSeparators(registry), QDir::toNativeSeparators(*aside)));
    ConfigStore store;
    // If the key does not open, the path is not recorded and the start goes on.
    if (store.openKey(QStringLiteral("\\Software\\Ostrabel\\Tarvel"), true))
        store.writeString(QStringLiteral("InstalPath"), QCoreApplication::applicationFilePath());

    // Qt ends the process at once when the display goes (a log-out, the X server's end): what waits to be saved
    // is saved on the way out.
    g_savingAtExit = &controller;
    // atexit takes a plain function without captures, so the controller is reached through the
    // global. A call to exit does not unwind the stack, so the controller in this function still
    // exists when the handler runs.
    std::atexit([] {
        if (g_savingAtExit) g_savingAtExit->saveAtExit();
    });
    controller.showWindow();
    const int code = app.exec();
    // After a normal return the controller is destroyed with this function, before the exit
    // handlers run. Clearing the pointer keeps the handler from using a dead object.
    g_savingAtExit = nullptr;
    return code;
}
