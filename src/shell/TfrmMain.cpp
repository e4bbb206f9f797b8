#include "TfrmMain.h"

#include "AppIcon.h"
#include "platform/Platform.h"
#include "platform/Region.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QWindow>

TfrmMain::TfrmMain(const QString& exeDir, const QString& optionsFile, bool startHidden)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), ExeDir(exeDir), OptionsFile(optionsFile),
      Cursors(this) {
    Tag = startHidden ? 1 : 0;
    setWindowTitle(QStringLiteral("Tarvel"));
    setWindowIcon(AppIcon());
    // The window shows only what the frames paint; nothing may erase it first.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_QuitOnClose, false);

    timStart.setInterval(1);
    timStart.setSingleShot(true);
    connect(&timStart, &QTimer::timeout, this, &TfrmMain::timStartTimer);
    timMover.setInterval(10);
    BackdropTimer.setSingleShot(true);
    connect(&BackdropTimer, &QTimer::timeout, this, &TfrmMain::RefreshBackdrop);

    TBNArea1 = new TrayIcon(this);
    TBNArea1->setIcon(AppIcon());
    TBNArea1->setTip(QStringLiteral("Tarvel"));
    connect(TBNArea1, &TrayIcon::doubleClicked, this, &TfrmMain::TBNArea1DblClick);
    BuildPopupMenu();
}

TfrmMain::~TfrmMain() { Cursors.release(); }

void TfrmMain::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    mnuExit = PopupMenu1->addAction(QStringLiteral("Exit"), this, &TfrmMain::mnuExitClick);
    mnuOpen = PopupMenu1->addAction(QStringLiteral("Show"), this, &TfrmMain::mnuOpenClick);
    PopupMenu1->setDefaultAction(mnuOpen);
    mnuOpen->setVisible(false);
    TBNArea1->setPopupMenuL(PopupMenu1);
    TBNArea1->setPopupMenuR(PopupMenu1);
}

void TfrmMain::FormCreate() {
    Cursors.setAppCursor(CursorTable::Hourglass);
    DesktopRect = platform().virtualDesktop();

    try {
        Options = std::make_unique<TTarvelOptions>(OptionsFile, ExeDir + QStringLiteral("default/default.ini"));
        Units = std::make_unique<TMeasurements>(OptionsFile);
        // Before the native window exists, so that it is made with the right state once.
        platform().setStayOnTop(this, Options->StayOnTop);

        TBNArea1->setEnabled(Options->SystemTrayIcon);
        if (!Options->RightClickMenu) {
            TBNArea1->setPopupMenuL(nullptr);
            TBNArea1->setPopupMenuR(nullptr);
        }

        if (Options->FirstTime) {
            Options->FirstTime = false;
            const QList<QRect> monitors = platform().monitors();
            const QPoint first = monitors.isEmpty() ? DesktopRect.topLeft() : monitors.first().topLeft();
            Options->X = first.x() - DesktopRect.left() + 200;
            Options->Y = first.y() - DesktopRect.top() + 150;
            Options->Save();
        }

        State.LoadFrom(*Options);
        BuildSkinCatalogue();
        QuitOnClose = true;
        State.MaxSlideLength = ComputeMaxSlideLength(Options->MaxLength, DesktopRect.width(), DesktopRect.height());
        Src.Size = DesktopRect.size();
        ApplySkin();
    } catch (const std::exception&) {
        // Whatever failed, the window stays usable: cursors and the idle handler are installed below.
        if (!Options) Options = std::make_unique<TTarvelOptions>(QString());
        if (!Units) Units = std::make_unique<TMeasurements>(QString());
        QuitOnClose = true;
    }

    // The window covers the virtual desktop and shows nothing until the first frame gives it a shape.
    winId();
    setGeometry(DesktopRect);
    platform().setWindowShape(this, m_shape);

    Cursors.loadAll(ExeDir);
    Cursors.setAppCursor(1);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmMain::AppIdle);
    timStart.start();
}

void TfrmMain::ShowMainWindow() {
    DesktopRect = platform().virtualDesktop();
    setGeometry(DesktopRect);
    platform().setWindowShape(this, m_shape);
    platform().prepareToolWindow(this);
    show();
    // Showing can re-create the native window; these land on whichever window is live now.
    platform().setWindowShape(this, m_shape);
    platform().prepareToolWindow(this);
    // Window managers may place a new window where they like; the instrument needs the desktop's corner.
    move(DesktopRect.topLeft());
    // A program just started (or brought back) is the one the user is working with.
    activateWindow();
}

void TfrmMain::timStartTimer() {
    timStart.stop();
    if (Tag == 1) {
        const bool trayWanted = Options->SystemTrayIcon && Options->RightClickMenu;
        // A "/m" start hides to the tray, or ends when the tray is switched off. When the desktop has no tray
        // to come back from, it stays shown rather than vanish.
        if (CanHideToTray() || !trayWanted) HideToTray();
    }
    Tag = 0;
}

bool TfrmMain::CanHideToTray() const {
    return Options && Options->SystemTrayIcon && Options->RightClickMenu && TrayIcon::hostAvailable();
}

void TfrmMain::HideToTray() {
    QuitOnClose = !CanHideToTray();
    close();
    QuitOnClose = true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (QuitOnClose) {
        if (Options) Options->Save();
        if (Units) Units->Save();
        event->accept();
        emit closedForGood();
        QCoreApplication::quit();
        return;
    }
    event->ignore();
    hide();
    mnuOpen->setVisible(true);
}

void TfrmMain::mnuExitClick() {
    QuitOnClose = true;
    close();
}

void TfrmMain::mnuOpenClick() {
    ShowMainWindow();
    mnuOpen->setVisible(false);
    // The click that hid the window may have left the close button looking pressed.
    for (int look : {lkDown, lkOver})
        if (TRotLayer* l = ButtonLayers[btClose][look]) l->SetVisible(false);
    State.RedrawPending = true;
}

void TfrmMain::TBNArea1DblClick() { mnuOpenClick(); }

float TfrmMain::PivotAngle(float X, float Y) const { return ::PivotAngle(X, Y, PivotPoint()); }

void TfrmMain::ChangeLength(bool SlideA, float Delta) {
    (SlideA ? State.MeasurementA : State.MeasurementB) += Delta;
    if (HasLayers()) {
        State.ValueEntryActive = false;
        State.RedrawPending = true;
    }
}

void TfrmMain::CenterOnScreen() {
    const QSize s = platform().primaryScreenSize();
    State.CenterOnScreen(s.width(), s.height());
}

void TfrmMain::mnuSwapAnglesClick() { State.SwapAngles(); }


