#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "instrument/InstrumentState.h"
#include "platform/CursorTable.h"
#include "platform/Region.h"
#include "platform/TrayIcon.h"
#include "settings/Measurements.h"
#include "settings/TarvelOptions.h"

class QAction;
class QMenu;

// The main window: one frameless window over the whole virtual desktop, cut to the instrument's outline.
// It gathers the handlers of several subsystems; each method lives in the folder of the subsystem it serves.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // `exeDir` is the folder of the installation data (with its trailing "/"); `optionsFile` the Tarvel.ini
    // to use; `startHidden` is the "/m" switch (the application's Tag 1).
    TfrmMain(const QString& exeDir, const QString& optionsFile, bool startHidden);
    ~TfrmMain() override;

    // Start-up and lifecycle.
    void FormCreate();
    void timStartTimer();
    void mnuExitClick();
    void mnuOpenClick();
    void TBNArea1DblClick();
    // Hides to the tray when the tray icon and its menu are on (and the desktop has a tray), else ends.
    void HideToTray();
    // Whether a hide-to-tray close would hide rather than end the program.
    bool CanHideToTray() const;
    // Shows the window with its desktop geometry and tool-window states.
    void ShowMainWindow();

    // Instrument geometry.
    QPointF PivotPoint() const;
    float PivotAngle(float X, float Y) const;
    void ChangeLength(bool SlideA, float Delta);
    void CenterOnScreen();
    void mnuSwapAnglesClick();
    bool HasLayers() const;

    // Idle-time rendering.
    void AppIdle();
    void RequestIdlePass();

    // State shared by the subsystems.
    std::unique_ptr<TTarvelOptions> Options;
    std::unique_ptr<TMeasurements> Units;
    InstrumentState State;
    bool QuitOnClose = false;
    int Tag = 0; // 1 while a "/m" start waits for its first tick

    QString ExeDir;
    QString OptionsFile;
    QRect DesktopRect; // virtual desktop in screen coordinates

    CursorTable Cursors;
    TrayIcon* TBNArea1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuExit = nullptr;
    QTimer timStart;
    QTimer timMover;

signals:
    // Emitted once the close has saved and the program is about to end.
    void closedForGood();

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildPopupMenu();
    bool m_inIdle = false;
    Region m_shape; // the shape the window should have
};
