/*
 * Starts the program: prepares the environment, builds the main window, hooks up termination
 * signals and runs the event loop. A signal handler only writes a byte to a socket pair; a
 * notifier in the event loop reads it and triggers the window's exit action, so the real work
 * happens outside the handler.
 */
#include "Startup.h"

#include "TfrmMain.h"
#include "platform/AppPaths.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Element 0 is read by the notifier, element 1 written by the handler, which takes no context
// argument and so needs a global.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed.
void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// A log-out or kill ends the program the same way as "Exit", so the settings are saved.
void closeOnTermination(TfrmMain* window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        // Further signals must not trigger the exit action again.
        notifier->setEnabled(false);
        window->mnuExitClick();
    });
    // Installed last, so the handler finds the socket pair already open.
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// Splash window seam: shown while the main window is built, unless "/m" or HideSplash.
void ShowSplash() {}

} // namespace

bool HasStartupSwitch(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a.toLower() == QStringLiteral("/m")) return true;
    return false;
}

int RunTarvel(int argc, char** argv) {
    // One skin pixel is one screen pixel, whatever the desktop's scale factor.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Qt reads these variables when the application object is built, so they must be settled
    // before that.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");

    // Copied before QApplication exists, because it removes the arguments it recognises from argv.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const bool startSwitch = HasStartupSwitch(args);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    QApplication::setQuitOnLastWindowClosed(false);

    const QString exeDir = AppPaths::exeDir();
    const QString optionsFile = AppPaths::optionsFile(exeDir);
    if (!startSwitch) {
        const TTarvelOptions early(optionsFile, exeDir + QStringLiteral("default/default.ini"));
        if (!early.HideSplash) ShowSplash();
    }

    TfrmMain frmMain(exeDir, optionsFile, startSwitch);
    frmMain.FormCreate();
    closeOnTermination(&frmMain);

    Registry reg;
    if (reg.openKey(QStringLiteral("\\Software\\Ostrabel\\Tarvel"), true))
        reg.writeString(QStringLiteral("InstalPath"), QCoreApplication::applicationFilePath());

    frmMain.ShowMainWindow();
    return app.exec();
}
