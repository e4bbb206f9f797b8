#pragma once

#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

#include "ActionRegistry.h"
#include "EdgeSnapper.h"
#include "RepeatDriver.h"
#include "TrayController.h"
#include "core/InstrumentState.h"
#include "core/Options.h"
#include "core/StepActions.h"
#include "core/UnitTable.h"
#include "platform/CursorTable.h"
#include "render/DesktopBackdrop.h"
#include "render/FrameRenderer.h"
#include "render/InstrumentScene.h"
#include "skin/SkinCatalog.h"

class QAction;
class InstrumentLock;
class InstrumentWindow;
class KeyboardController;
class PointerController;
enum class KeyCommand;
class PopupMenu;
class CommandRunner;
class DialogKeeper;
class SettingsSaver;
class LoupeController;

// What closing the instrument's window does.
enum class CloseAction { Quit, HideToTray };

// Owns the program's models, the scene, the renderer, the tray and the window; starts the program, renders a
// frame whenever the event loop runs dry and something asked for one, and shows, hides and ends the program.
class AppController : public QObject {
    Q_OBJECT
public:
    // `installDir` holds the installation data (with its trailing "/"); `optionsFile` is the Tarvel.ini to
    // use; `startHidden` is the start-up switch that sends the program to the tray at once.
    AppController(const QString& installDir, const QString& optionsFile, bool startHidden);
    ~AppController() override;

    // Builds everything: options, units, skins, the layer set, cursors and the idle handler.
    void start();
    // Runs once the event loop has started: a hidden start goes to the tray now.
    void finishStartup();

    // Whether hiding to the tray would hide rather than end the program: the tray icon and its menu are on and
    // the desktop has a tray to come back from.
    bool canHideToTray() const;
    CloseAction closeAction() const { return m_closeAction; }
    bool startsHidden() const { return m_startHidden; }

    // The layer set again from the selected skin and the options. A skin whose picture cannot be made gives way to
    // the default skin, and when that fails too the program ends.
    void applySkin();
    // Takes what the skin catalogue found wrong since it was last asked, to be told once the instrument is on
    // screen, each problem once while the program runs, all in one box; when no skin can be shown, tells it now
    // and ends the program.
    void reportSkinProblems();
    // Tells the problems taken and not told yet, and what else waits to be told once the instrument shows.
    void tellSkinProblems();
    void cycleSlideColor(Slide slide);
    void centerOnScreen();

    // One idle pass: a frame when one is pending or the window's activation changed, else the last frame
    // again when only a button's look changed.
    void onIdle();

    Options& options() { return *m_options; }
    UnitTable& units() { return *m_units; }
    InstrumentState& state() { return m_state; }
    SkinCatalog& skins() { return *m_skins; }
    InstrumentScene& scene() { return m_scene; }
    const FrameRenderer& renderer() const { return m_renderer; }
    // What the top quality remembers of the desktop behind the instrument.
    const DesktopBackdrop& backdrop() const { return m_backdrop; }
    InstrumentWindow& window() { return *m_window; }
    TrayController& tray() { return m_tray; }
    ActionRegistry& actions() { return m_actions; }
    CursorTable& cursors() { return m_cursors; }
    StepActions& steps() { return m_steps; }
    RepeatDriver& repeatDriver() { return m_repeat; }
    PointerController& pointer() { return *m_pointer; }
    KeyboardController& keyboard() { return *m_keyboard; }
    PopupMenu& menu() { return *m_menu; }
    QAction* showAction() const { return m_actions.action(Command::Show); }
    int framesRendered() const { return m_framesRendered; }

    // Every command of the menus, the tray, the skin's buttons and the keys.
    CommandRunner& commands() { return *m_commands; }
    LoupeController& loupe() { return *m_loupe; }
    const QString& installDir() const { return m_installDir; }
    const QString& optionsFile() const { return m_optionsFile; }
    QRect desktop() const { return m_desktop; }
    // Whether the instrument's window is the active one.
    bool isForeground() const;
    // Locks or unlocks the instrument; a lock nothing could undo is refused with the reason.
    std::optional<QString> setLocked(bool on);
    bool isLocked() const;
    // Tells the user, once per run, that settings could not be saved; the program goes on either way.
    void checkSaved(const SaveResult& result);
    // The options or the units changed: they are written soon, at most once a second.
    void saveSoon();
    // Writes every change now, as the program ends.
    void saveNow();
    // The same where nobody could answer a message: a failure goes to the standard error.
    void saveAtExit();
    // Tells the user `notice` in a box once the instrument is on screen.
    void tellLater(const QString& notice);

public slots:
    // Shows the window again after it was hidden to the tray.
    void showWindow();
    // Hides to the tray when canHideToTray(), else ends the program.
    void hideToTray();
    // Saves the options and the units, then ends the program.
    void quit();
    // The same for a log-out or a kill: a failed save is told on the standard error, since a message box
    // would keep the program from ending with nobody there to answer it.
    void quitOnSignal();

signals:
    // The options and units are saved and the program is about to end.
    void quitting();

private:
    void buildMenu();
    void startLock();
    bool showsVeil() const;
    void showChecks();
    void rebuildCatalogue();
    // A Tarvel.ini that cannot be one goes aside, the first settings take its place, and the user is told.
    void setAsideDamagedSettings();
    void loadModels();
    void placeOnFirstMonitor();
    void loadSkins();
    bool buildScene(Skin& skin, const QImage& image);
    void connectInput();
    void onCloseRequested();
    void followActivation(bool active);
    void popUpMenu(QPoint windowPos);
    void followSkinGeometry();

    // The options and the units into their file, with only what changed; nothing when nothing did.
    SaveResult writeSettings();
    void renderFrame();
    // Places the scene for the state, and the state in the middle of the screen when nothing of it would show.
    bool placeOnDesktop();
    // Whether a pixel of the outline painted last lies on a monitor (the desktop's box may hold places none shows).
    bool showsOnAMonitor() const;
    bool pointerOverProgram() const;
    // Monitors came, went or changed.
    void followScreens();
    void followCompositing();
    // The window, the repeat's pointer and the compositor over the virtual desktop as it stands now.
    void followDesktop();
    void showReading();
    void composePicture(bool veiled);
    // The tiles of the desktop behind the pieces of `picture`, and the backdrop with them seen.
    QVector<QRect> backdropTiles(const FramePicture& picture) const;
    const DesktopBackdrop* backdropFor(const FramePicture& picture);
    void blit();
    void showPicture();
    std::optional<Slide> snapToEdge(Qt::KeyboardModifiers held);
    void applyStickyAngles(Qt::KeyboardModifiers held, std::optional<Slide> snapped);
    Region shownOnScreen() const;
    void captureBackdrop(const QVector<QRect>& areas);
    void refreshBackdrop();
    SceneSettings sceneSettings() const;
    quint32 bleedPixel() const;
    // What the picture is laid over: the bleed colour, or nothing where a compositor blends it.
    std::optional<quint32> laidUnder() const;
    bool smoothsAgainstDesktop() const;

    QString m_installDir;
    QString m_optionsFile;
    bool m_startHidden;
    CloseAction m_closeAction = CloseAction::HideToTray;
    QRect m_desktop; // the virtual desktop, screen coordinates

    std::unique_ptr<Options> m_options;
    std::unique_ptr<UnitTable> m_units;
    InstrumentState m_state;
    std::unique_ptr<SkinCatalog> m_skins;
    InstrumentScene m_scene;
    FrameRenderer m_renderer;
    DesktopBackdrop m_backdrop;
    EdgeSnapper m_edgeSnapper;

    std::unique_ptr<InstrumentWindow> m_window;
    ActionRegistry m_actions;
    std::unique_ptr<PopupMenu> m_menu;
    TrayController m_tray;
    CursorTable m_cursors;
    RepeatDriver m_repeat;
    StepActions m_steps{m_state, m_repeat};
    std::unique_ptr<PointerController> m_pointer;
    std::unique_ptr<KeyboardController> m_keyboard;
    std::unique_ptr<CommandRunner> m_commands;
    std::unique_ptr<InstrumentLock> m_lock;
    std::unique_ptr<LoupeController> m_loupe; // uses the rest, so it goes first
    std::unique_ptr<DialogKeeper> m_dialogs;
    std::unique_ptr<SettingsSaver> m_saver;
    QTimer m_startTimer;
    QTimer m_backdropTimer;
    QTimer m_titleTimer; // sends m_title to the window
    QTimer m_trayWatch;  // runs while the instrument is hidden in the tray

    QSet<QString> m_toldSkinProblems;
    QList<SkinProblem> m_untoldSkinProblems;
    QStringList m_untoldNotices;
    bool m_skinProblemsDue = false; // a call to tell them is on its way
    bool m_toldUnsaved = false;
    bool m_quietSaves = false;
    bool m_inIdle = false;
    int m_framesRendered = 0;
    QString m_title;
};
