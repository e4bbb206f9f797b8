#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "instrument/InstrumentState.h"
#include "platform/Image32.h"
#include "skins/BmpRegionUtils.h"
#include "skins/GR32_RotLayer.h"
#include "skins/SkinList.h"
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

    // Skin composition: the layer set of the selected skin.
    void ApplySkin();
    void FreeLayer(TRotLayer*& Layer);
    void BuildButtonLayers(const TBitmap32& Picture, TMount Mount);
    void BuildButton(const TRectPlus& Rect, const TBitmap32& Picture, TMount Mount, TRotLayer*& NormalLayer,
                     TRotLayer*& DownLayer, TRotLayer*& OverLayer);
    float ButtonX(const TRectPlus& Rect, int Slot) const;
    float ButtonY(const TRectPlus& Rect, int Slot) const;
    void CycleSlideAColor();
    void CycleSlideBColor();
    void BuildSkinCatalogue();

    // Idle-time rendering.
    void AppIdle();
    void RenderFrame();
    void BlitFrame();
    void PlaceButtonLayers(TRotLayer* Normal, TRotLayer* Down, TRotLayer* Over, const TRectPlus& Rect);
    bool IsForeground() const;
    // The shown picture from the layers as they stand: painted, laid over what its edges blend with, veiled
    // while another window is active.
    void RepaintDisplay();
    void ComposeDisplay(bool veiled);
    // The picture of the desktop behind the instrument, for smoothed edges.
    void RefreshBackdrop();
    // Takes the desktop around `area` into the backdrop, leaving out the pixels the instrument covers now.
    void CaptureBackdrop(const QRect& area);
    // Where slides snap to multiples of 45 degrees while dragged; dragging comes with the mouse handling.
    void ApplyStickyAngles();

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

    std::unique_ptr<TSkinList> Skins;
    TImage32 Src;
    enum TLook { lkNormal = 0, lkDown = 1, lkOver = 2 };
    TRotLayer* BackdropLayer = nullptr;
    TRotLayer* BaseLayer = nullptr;
    TRotLayer* ButtonLayers[TTarvelSkin::ButtonCount][3] = {};
    TRotLayer* ReadoutLayer = nullptr;
    TRotLayer* SlideALayer = nullptr;
    TRotLayer* ColorBarALayer = nullptr;
    TRotLayer* SlideBLayer = nullptr;
    TRotLayer* ColorBarBLayer = nullptr;
    TRotLayer* InactiveOverlayLayer = nullptr;
    WindowPicture EdgeBackdrop; // what the desktop behind the instrument looked like when last seen
    Region WindowRegion;
    // The shown frame: the part of the picture the window paints, in window coordinates.
    QImage VisibleFrame;
    QRect VisibleRect;
    QTimer BackdropTimer;
    int FramesRendered = 0;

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
    QString m_readoutDrawn; // the text the read-out layer holds, so unchanged text is not drawn again
    QString m_title;
};
