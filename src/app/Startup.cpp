#include "Startup.h"

#include "core/AppInfo.h"
#include "core/Options.h"
#include "platform/AppPaths.h"
#include "platform/ConfigStore.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"
#include "ui/dialogs/SplashWindow.h"

#include <QApplication>

#include <QSocketNotifier>
#include <optional>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// A log-out or kill ends the program the same way as "Exit", so the settings are saved.
void closeOnTermination(AppController* app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app, notifier] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        notifier->setEnabled(false);
        app->quitOnSignal();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// The terminal's questions, answered before any window: the usage or the version.
std::optional<int> answerTerminal(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Tarvel %s\n", AppVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: tarvel [/m]\n"
                        "Measures angles on the screen with an instrument that floats over every window.\n\n"
                        "  /m         start quietly in the system tray (as at log-in)\n"
                        "  --help     show this help and exit\n"
                        "  --version  show the version and exit\n\n"
                        "Right-click the instrument for its menu; F1 opens the full instructions.\n");
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

bool hasStartupSwitch(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a.toLower() == QStringLiteral("/m")) return true;
    return false;
}

int runTarvel(int argc, char** argv) {
    if (const auto exitCode = answerTerminal(argc, argv)) return *exitCode;

    // One skin pixel is one screen pixel, whatever the desktop's scale factor.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");

    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const bool startSwitch = hasStartupSwitch(args);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    QApplication::setQuitOnLastWindowClosed(false);

    const QString exeDir = AppPaths::exeDir();
    const QString optionsFile = AppPaths::optionsFile(exeDir);
    AppPaths::removeSaveLeftovers(optionsFile);
    AppController controller(exeDir, optionsFile, startSwitch);
    // The splash shows while the instrument is built, unless the program starts quietly.
    if (!startSwitch && !Options(optionsFile, defaultSkinPath(exeDir)).hideSplash)
        (new SplashWindow(&controller.cursors(), exeDir + QStringLiteral("img/")))->showNow();
    controller.start();
    closeOnTermination(&controller);

    ConfigStore store;
    if (store.openKey(QStringLiteral("\\Software\\Ostrabel\\Tarvel"), true))
        store.writeString(QStringLiteral("InstalPath"), QCoreApplication::applicationFilePath());

    controller.showWindow();
    return app.exec();
}
