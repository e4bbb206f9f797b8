#include "AppController.h"

#include "AppIcon.h"
#include "CommandRunner.h"
#include "DialogKeeper.h"
#include "InstrumentLock.h"
#include "InstrumentWindow.h"
#include "LoupeController.h"
#include "PopupMenu.h"
#include "SettingsSaver.h"
#include "core/AppInfo.h"
#include "core/Geometry.h"
#include "core/RelatedAngles.h"
#include "core/SlideRules.h"
#include "formats/IniDocument.h"
#include "input/KeyboardController.h"
#include "input/PointerController.h"
#include "platform/AppPaths.h"
#include "platform/Platform.h"
#include "platform/TrayIcon.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QRegion>

#include <algorithm>
#include <utility>

namespace {
// The start-up timer fires once the event loop runs.
constexpr int StartDelayMs = 1;
// Time for the windows below to redraw after the instrument moved, before the desktop is looked at again.
constexpr int BackdropDelayMs = 150;
// While a drag goes on the window title follows the reading this often at most.
constexpr int DragTitleMs = 100;
// Time for the window manager to say which window is active after the instrument lost the focus.
constexpr int ActiveWindowSettleMs = 100;
// Time for the windows below to redraw once the instrument is hidden to look behind it.
constexpr int HiddenLookDelayMs = 20;
// The most desktop pixels looked at in one exchange for the backdrop (a megabyte of them).
constexpr qint64 BackdropLookPixels = 256 * 1024;
// How often a hidden instrument makes sure the tray it hides in is still there.
constexpr int TrayWatchMs = 1000;
} // namespace

AppController::AppController(const QString& installDir, const QString& optionsFile, bool startHidden)
    : m_installDir(installDir), m_optionsFile(optionsFile), m_startHidden(startHidden),
      m_window(std::make_unique<InstrumentWindow>()) {
    m_startTimer.setInterval(StartDelayMs);
    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &AppController::finishStartup);
    m_backdropTimer.setSingleShot(true);
    connect(&m_backdropTimer, &QTimer::timeout, this, &AppController::refreshBackdrop);
    m_titleTimer.setSingleShot(true);
    connect(&m_titleTimer, &QTimer::timeout, this, [this] { m_window->setWindowTitle(m_title); });
    m_trayWatch.setInterval(TrayWatchMs);
    connect(&m_trayWatch, &QTimer::timeout, this, [this] {
        // Hidden with nothing to come back from: the instrument shows itself again.
        if (platform().hasSystemTray()) return;
        qWarning("Tarvel: the system tray went away, so Tarvel shows itself again.");
        showWindow();
    });
    connect(m_window.get(), &InstrumentWindow::closeRequested, this, &AppController::onCloseRequested);
    connect(m_window.get(), &InstrumentWindow::activationChanged, this, &AppController::followActivation);

    connect(&m_tray, &TrayController::showRequested, this, &AppController::showWindow);
    m_lock = std::make_unique<InstrumentLock>(*m_window);
    connect(m_lock.get(), &InstrumentLock::shortcutPressed, this,
            [this] { m_actions.action(Command::LockInstrument)->trigger(); });
    m_commands = std::make_unique<CommandRunner>(*this);
    connect(&m_actions, &ActionRegistry::triggered, m_commands.get(), &CommandRunner::runCommand);
    m_repeat.setActions(&m_steps);
    m_loupe = std::make_unique<LoupeController>(*this);
    m_dialogs = std::make_unique<DialogKeeper>(*this);
    m_saver = std::make_unique<SettingsSaver>([this] { return writeSettings(); },
                                              [this](const SaveResult& result) { checkSaved(result); });
    buildMenu();
}

AppController::~AppController() {
    platform().watchScreens(nullptr);
    platform().watchCompositing(nullptr);
    platform().keepOnTop(m_window.get(), nullptr);
}

void AppController::buildMenu() {
    m_menu = std::make_unique<PopupMenu>(m_actions);
    showAction()->setVisible(false);
    connect(m_menu.get(), &PopupMenu::unitChosen, m_commands.get(), &CommandRunner::chooseUnit);
    connect(m_menu.get(), &PopupMenu::skinChosen, m_commands.get(), &CommandRunner::chooseSkin);
    // Skins added to the folder while the program runs appear the next time the menu opens.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &AppController::rebuildCatalogue);
    // The menu takes the pointer: the release of a drag or a hold would never come.
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        if (m_pointer) m_pointer->cancel();
    });
    // A command chosen ends a half-typed value, after the command has seen it (Copy copies what shows).
    connect(m_menu.get(), &QMenu::triggered, this, [this] {
        if (m_keyboard) m_keyboard->cancelEntry();
    });
    m_tray.setup(false, m_menu.get());
}

void AppController::showChecks() {
    const Options& o = *m_options;
    m_actions.setChecked(Command::StayOnTop, o.stayOnTop);
    m_actions.setChecked(Command::RunAtStartUp, o.runAtStart);
    m_actions.setChecked(Command::HideSplash, o.hideSplash);
    m_actions.setChecked(Command::ThinColorBars, o.thinColorBars);
    m_actions.setChecked(Command::StickyAngles, o.stickyAngles);
    m_actions.setChecked(Command::LinkAngles, o.linkAngles);
    m_actions.setChecked(Command::ShowTooltips, o.tooltips);
    m_actions.setChecked(Command::ShowLoupe, o.showLoupe);
    m_actions.setChecked(Command::SnapToEdges, o.snapToEdges);
    m_actions.setChecked(Command::RelatedAngles, o.relatedAngles);
    const Command qualities[] = {Command::QualityLow, Command::QualityNormal, Command::QualityHigh,
                                 Command::QualityHighSmooth};
    m_actions.setChecked(qualities[int(o.quality())], true);
}

void AppController::start() {
    m_cursors.setAppCursor(CursorTable::Hourglass);
    m_desktop = platform().virtualDesktop();
    try {
        loadModels();
        m_state.loadFrom(*m_options);
        loadSkins();
        m_closeAction = CloseAction::Quit;
        m_state.maxSlideLength = maxSlideLength(m_options->maxLength, m_desktop.width(), m_desktop.height());
        m_scene.compositor().setSize(m_desktop.size());
        applySkin();
    } catch (const std::exception&) {
        // Whatever failed, the program stays usable: cursors and the idle handler are installed below.
        if (!m_options) m_options = std::make_unique<Options>(QString());
        if (!m_units) m_units = std::make_unique<UnitTable>(QString());
        m_closeAction = CloseAction::Quit;
    }

    connectInput();
    if (!platform().canReadDesktop()) {
        // Snapping has no edges to find; the option stays as saved, for a desktop that shows its pixels.
        m_actions.action(Command::SnapToEdges)->setEnabled(false);
        qWarning("%s", qPrintable(tr("Tarvel cannot read the screen's pixels here (Xwayland): the loupe shows the "
                                     "instrument alone, and Snap to Edges is off.")));
    }

    // The window covers the virtual desktop and shows nothing until the first frame gives it a shape.
    m_window->winId();
    m_window->setBlended(platform().isCompositing());
    m_window->setFollowsOutline(!platform().honoursInputShape());
    m_window->followDesktop(m_desktop);
    m_repeat.setPlacement(m_window->placement());
    m_window->setShape(Region());
    startLock();

    platform().watchScreens([this] { followScreens(); });
    platform().watchCompositing([this] { followCompositing(); });
    // Over every window, but under the program's own dialogs.
    platform().keepOnTop(m_window.get(), [this] { return m_options->stayOnTop && !DialogKeeper::anyShown(); });

    m_cursors.loadAll(m_installDir);
    m_cursors.setPointerHere([this] { return pointerOverProgram(); });
    m_cursors.setAppCursor(CursorShape::Hand);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &AppController::onIdle);
    m_startTimer.start();
}

void AppController::connectInput() {
    m_pointer = std::make_unique<PointerController>(m_state, m_scene, m_steps, m_cursors, *m_options);
    m_window->setPointerController(m_pointer.get());
    connect(m_pointer.get(), &PointerController::closeClicked, this, &AppController::hideToTray);
    connect(m_pointer.get(), &PointerController::slideColorClicked, this, &AppController::cycleSlideColor);
    connect(m_pointer.get(), &PointerController::menuClicked, this, &AppController::popUpMenu);
    connect(m_pointer.get(), &PointerController::dragStarted, this, [this] { m_edgeSnapper.forget(); });
    m_keyboard = std::make_unique<KeyboardController>(m_state, m_steps, *m_pointer, m_cursors, *m_units);
    m_window->setKeyboardController(m_keyboard.get());
    connect(m_keyboard.get(), &KeyboardController::command, m_commands.get(), &CommandRunner::runKeyCommand);
    connect(m_window.get(), &InstrumentWindow::contextMenuRequested, this, [this](QPoint pos) {
        if (m_options->rightClickMenu) popUpMenu(pos);
    });
}

void AppController::popUpMenu(QPoint windowPos) {
    m_menu->popup(m_window->placement().toScreen(windowPos));
}

void AppController::setAsideDamagedSettings() {
    const std::optional<QString> aside = AppPaths::setAsideIfDamaged(m_optionsFile);
    if (!aside) return;
    QFile defaults(QStringLiteral(":/defaults/Tarvel.ini"));
    if (defaults.open(QIODevice::ReadOnly)) SafeFile::write(m_optionsFile, defaults.readAll());
    tellLater(tr("Tarvel could not make sense of its settings file\n%1\n\nIt has put it aside as\n"
                 "%2\nso that nothing in it is lost, and starts with its first settings.")
                  .arg(QDir::toNativeSeparators(m_optionsFile), QDir::toNativeSeparators(*aside)));
}

void AppController::loadModels() {
    setAsideDamagedSettings();
    m_options = std::make_unique<Options>(m_optionsFile, defaultSkinPath(m_installDir));
    m_units = std::make_unique<UnitTable>(m_optionsFile);
    m_menu->buildUnits(*m_units);
    showChecks();
    // Before the native window exists, so that it is made with the right state once.
    platform().setStayOnTop(m_window.get(), m_options->stayOnTop);
    m_tray.setup(m_options->trayIcon, m_options->rightClickMenu ? m_menu.get() : nullptr);
    if (m_options->firstTime) placeOnFirstMonitor();
}

void AppController::placeOnFirstMonitor() {
    m_options->firstTime = false;
    const QList<QRect> monitors = platform().monitors();
    const QPoint first = monitors.isEmpty() ? m_desktop.topLeft() : monitors.first().topLeft();
    const QPoint place = WindowPlacement(m_desktop.topLeft(), m_desktop.topLeft()).fromScreen(first);
    m_options->x = place.x() + Options::FirstStartPlace.x();
    m_options->y = place.y() + Options::FirstStartPlace.y();
    checkSaved(m_options->save());
}

void AppController::loadSkins() {
    m_skins = std::make_unique<SkinCatalog>(m_installDir + QStringLiteral("skins"), m_options->skinPath,
                                            defaultSkinPath(m_installDir));
    reportSkinProblems();
    m_menu->buildSkins(*m_skins);
}

void AppController::rebuildCatalogue() {
    if (!m_options) return;
    loadSkins();
    // The new catalogue's skin is fresh from its file; the bars keep the colours the user chose.
    if (Skin* skin = m_skins->skin(); skin && m_options->showColorBars) {
        skin->slideAColorIndex = m_options->slideAColor;
        skin->slideBColorIndex = m_options->slideBColor;
    }
}

void AppController::reportSkinProblems() {
    bool fatal = false;
    for (const SkinProblem& p : m_skins->takeProblems()) {
        fatal = fatal || p.kind == SkinProblem::Kind::Unrecoverable;
        // A catalogue built again finds the same problems; each is told once while the program runs.
        const QString text = p.message();
        if (m_toldSkinProblems.contains(text)) continue;
        m_toldSkinProblems.insert(text);
        m_untoldSkinProblems.append(p);
    }
    // Without a skin there is no instrument to wait for.
    if (fatal) {
        tellSkinProblems();
        platform().requestQuit();
    }
}

void AppController::tellSkinProblems() {
    m_skinProblemsDue = false;
    for (const QString& notice : std::exchange(m_untoldNotices, {}))
        platform().messageBox(notice, QStringLiteral("Tarvel"), MessageIcon::Warning);
    const SkinProblemReport report = reportProblems(std::exchange(m_untoldSkinProblems, {}));
    if (report.text.isEmpty()) return;
    platform().messageBox(report.text, QStringLiteral("Tarvel"),
                          report.fatal ? MessageIcon::Error : MessageIcon::Warning, report.details);
}

void AppController::startLock() {
    // A shortcut that cannot be had is only told when the user locks: most never do.
    if (const auto problem = m_lock->grabShortcut(m_options->lockShortcut)) qWarning("%s", qPrintable(*problem));
    // A lock nothing could undo on this desktop is not kept from the last run.
    if (m_options->locked && setLocked(true)) m_options->locked = false;
    m_actions.setChecked(Command::LockInstrument, m_options->locked);
}

std::optional<QString> AppController::setLocked(bool on) {
    if (!on) {
        m_lock->unlock();
    } else {
        if (auto refused = m_lock->lock(canHideToTray())) return refused;
        if (m_pointer) m_pointer->cancel();
    }
    m_state.needsFrame = true;
    return std::nullopt;
}

bool AppController::isLocked() const {
    return m_lock->isLocked();
}

bool AppController::showsVeil() const {
    // A locked instrument is looked at, not worked with: it never asks for attention.
    return !isForeground() && !m_lock->isLocked();
}

void AppController::finishStartup() {
    m_startTimer.stop();
    if (m_startHidden) {
        const bool trayWanted = m_options->trayIcon && m_options->rightClickMenu;
        // A hidden start goes to the tray, or ends when the tray is switched off. When the desktop has no tray
        // to come back from, it stays shown rather than vanish.
        if (canHideToTray() || !trayWanted) hideToTray();
    }
    m_startHidden = false;
}

bool AppController::canHideToTray() const {
    return m_options && m_options->trayIcon && m_options->rightClickMenu && platform().hasSystemTray();
}

void AppController::hideToTray() {
    m_closeAction = canHideToTray() ? CloseAction::HideToTray : CloseAction::Quit;
    m_window->close();
    m_closeAction = CloseAction::Quit;
}

void AppController::onCloseRequested() {
    m_loupe->hide();
    if (m_closeAction == CloseAction::Quit) {
        saveNow();
        m_window->hide();
        emit quitting();
        QCoreApplication::quit();
        return;
    }
    m_window->hide();
    showAction()->setVisible(true);
    m_trayWatch.start();
}

void AppController::quit() {
    m_closeAction = CloseAction::Quit;
    m_window->close();
}

void AppController::quitOnSignal() {
    m_quietSaves = true;
    quit();
}

void AppController::saveSoon() {
    m_saver->saveSoon();
}

void AppController::saveNow() {
    m_saver->saveNow();
}

void AppController::saveAtExit() {
    m_quietSaves = true;
    saveNow();
}

void AppController::tellLater(const QString& notice) {
    qWarning("%s", qPrintable(QString(notice).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    m_untoldNotices.append(notice);
}

SaveResult AppController::writeSettings() {
    if (!m_options || !m_units || (!m_options->hasChanges() && !m_units->hasChanges())) return {};
    // One read and one write for both: the options and the units share the file.
    IniDocument ini;
    if (!ini.loadForUpdate(m_optionsFile)) return SaveResult::failure(IniDocument::unreadableReason());
    m_options->writeChangesInto(ini);
    m_units->writeChangesInto(ini);
    const SaveResult written = ini.save(m_optionsFile);
    if (written) {
        m_options->markSaved();
        m_units->markSaved();
    }
    return written;
}

void AppController::checkSaved(const SaveResult& result) {
    if (result || m_toldUnsaved) return;
    m_toldUnsaved = true;
    QString reason = result.reason;
    if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
    const QString text = tr("Tarvel could not save its settings to\n%1\n\n%2.\n\nThe file was left as it was, "
                            "so the changes of this session are not in it. Tarvel tries again at every "
                            "later save and does not show this message again until it is started anew.")
                             .arg(QDir::toNativeSeparators(m_optionsFile), reason);
    if (m_quietSaves)
        qWarning("%s", qPrintable(text));
    else
        platform().messageBox(text, QStringLiteral("Tarvel"), MessageIcon::Warning);
}

void AppController::showWindow() {
    m_trayWatch.stop();
    m_desktop = platform().virtualDesktop();
    m_window->showOverDesktop(m_desktop);
    m_repeat.setPlacement(m_window->placement());
    m_lock->reapply();
    showAction()->setVisible(false);
    // The click that hid the window may have left the close button looking pressed.
    for (Look look : {Look::Down, Look::Over})
        if (RotatedLayer* l = m_scene.button(ButtonId::Close, look)) l->setVisible(false);
    m_state.needsFrame = true;
}

void AppController::followActivation(bool active) {
    // Keys typed elsewhere are not the rest of a value typed here.
    if (!active && m_keyboard) m_keyboard->cancelEntry();
    // The window stays above all others by itself; without Stay On Top it goes under the one the user turns to,
    // and comes up again when the user works with it.
    if (!m_options || m_options->stayOnTop || m_lock->isLocked()) return;
    if (active) {
        m_window->raise();
        return;
    }
    QTimer::singleShot(ActiveWindowSettleMs, this, [this] {
        if (!isForeground()) platform().stackUnderActiveWindow(m_window.get());
    });
}

void AppController::centerOnScreen() {
    const QList<QRect> monitors = platform().monitors();
    const QRect primary =
        monitors.isEmpty() ? QRect(m_desktop.topLeft(), platform().primaryScreenSize()) : monitors.first();
    m_state.centerOnScreen(primary.width(), primary.height());
    // The primary monitor need not lie at the desktop's corner.
    const QPoint corner = WindowPlacement(m_desktop.topLeft(), m_desktop.topLeft()).fromScreen(primary.topLeft());
    m_state.baseX += corner.x();
    m_state.baseY += corner.y();
}

void AppController::followDesktop() {
    m_desktop = platform().virtualDesktop();
    m_window->followDesktop(m_desktop);
    m_repeat.setPlacement(m_window->placement());
    m_scene.compositor().setSize(m_desktop.size());
}

void AppController::followScreens() {
    // The window takes the new desktop at once; the next frame brings back an instrument no monitor shows.
    followDesktop();
    if (m_options) m_state.maxSlideLength = maxSlideLength(m_options->maxLength, m_desktop.width(), m_desktop.height());
    m_state.needsFrame = true;
}

void AppController::followCompositing() {
    // The next frame shows the whole instrument the other way: laid over nothing for a compositor to blend, or
    // over the bleed colour (or the desktop seen behind) and cut to its outline.
    const bool blended = platform().isCompositing();
    if (blended == m_window->isBlended()) return;
    m_window->setBlended(blended);
    m_backdrop.clear();
    m_state.needsFrame = true;
}

bool AppController::showsOnAMonitor() const {
    const QList<QRect> monitors = platform().monitors();
    if (monitors.isEmpty()) return true;
    // The monitors in desktop coordinates, as the outline is.
    QRegion shown;
    for (const QRect& m : monitors) shown += QRect(m_window->placement().fromScreen(m.topLeft()), m.size());
    const Region& outline = m_renderer.outline();
    // Where the monitors cover all of the outline's box (one monitor, or monitors without gaps), it shows.
    if (QRegion(outline.boundingRect()).subtracted(shown).isEmpty()) return true;
    bool on = false;
    outline.forEachRect([&](int l, int t, int r, int b) { on = on || shown.intersects(QRect(l, t, r - l, b - t)); });
    return on;
}

SceneSettings AppController::sceneSettings() const {
    return SceneSettings{m_options->quality(), m_options->showColorBars, m_options->thinColorBars,
                         m_state.maxSlideLength};
}

void AppController::applySkin() {
    // A skin whose picture cannot be made gives way to the default skin, and that to nothing.
    while (Skin* skin = m_skins ? m_skins->skin() : nullptr) {
        const std::optional<QImage> image = skin->readImage();
        if (image && buildScene(*skin, *image)) return;
        m_skins->dropSelected(image ? skin->overBudget(InstrumentScene::pixelsFor(*skin, *image, sceneSettings()))
                                    : skin->imageUnreadable());
        reportSkinProblems();
    }
    // Nothing to show: a window nobody can see must not stay behind.
    m_scene.clear();
    platform().requestQuit();
}

bool AppController::buildScene(Skin& skin, const QImage& image) {
    if (m_options->showColorBars) {
        skin.slideAColorIndex = m_options->slideAColor;
        skin.slideBColorIndex = m_options->slideBColor;
    }
    if (!m_scene.build(skin, image, sceneSettings())) return false;
    followSkinGeometry();
    if (m_scene.backdrop()) {
        // What was remembered belongs to another look; the desktop is taken afresh with the instrument hidden.
        m_backdrop.clear();
        if (m_framesRendered > 0 && !m_window->isBlended()) {
            m_window->setShape(Region());
            platform().sleep(HiddenLookDelayMs);
            captureBackdrop(backdropTiles(m_window->frame()));
        }
    }
    m_state.needsFrame = true;
    return true;
}

void AppController::cycleSlideColor(Slide slide) {
    Skin* skin = m_skins ? m_skins->skin() : nullptr;
    if (!skin) return;
    if (slide == Slide::A) {
        skin->nextSlideAColor();
        m_options->slideAColor = skin->slideAColorIndex;
    } else {
        skin->nextSlideBColor();
        m_options->slideBColor = skin->slideBColorIndex;
    }
    saveSoon();
    applySkin();
}

void AppController::followSkinGeometry() {
    m_steps.setPivotOffset(m_scene.base() ? m_scene.base()->pivot() : QPointF());
    const auto onBase = [this](ButtonId b) { return m_scene.mountOf(b) == Mount::Base; };
    m_steps.setLengthButtonsOnBase(Slide::A, onBase(ButtonId::InA), onBase(ButtonId::OutA));
    m_steps.setLengthButtonsOnBase(Slide::B, onBase(ButtonId::InB), onBase(ButtonId::OutB));
}

bool AppController::isForeground() const {
    return platform().isForeground(m_window.get());
}

std::optional<quint32> AppController::laidUnder() const {
    if (m_window->isBlended()) return std::nullopt;
    return bleedPixel();
}

bool AppController::smoothsAgainstDesktop() const {
    // Where a compositor blends the edges, nothing needs the desktop's looks.
    return m_options->smoothEdges && m_scene.backdrop() && !m_window->isBlended();
}

quint32 AppController::bleedPixel() const {
    const Skin* skin = m_skins ? m_skins->skin() : nullptr;
    return Skin::colorToPixel(skin ? skin->bleedColor : 0);
}

void AppController::onIdle() {
    if (m_inIdle || !m_scene.hasLayers()) return;
    m_inIdle = true;
    const VeilLayer* veil = m_scene.veil();
    const int frames = m_framesRendered;
    if (m_state.needsFrame || (veil && showsVeil() != veil->isVisible())) renderFrame();
    if (m_state.needsBlit) blit();
    m_loupe->follow(m_framesRendered != frames);
    // Problems with skins are told in one box once the instrument is on screen, and not from inside this pass,
    // which a modal box would hold up.
    if ((!m_untoldSkinProblems.isEmpty() || !m_untoldNotices.isEmpty()) && m_framesRendered > 0 && !m_skinProblemsDue) {
        m_skinProblemsDue = true;
        QTimer::singleShot(0, this, &AppController::tellSkinProblems);
    }
    m_inIdle = false;
}

void AppController::renderFrame() {
    followDesktop();

    m_state.clampLengths();
    const Qt::KeyboardModifiers held =
        m_pointer && m_pointer->isDragging() ? platform().lastModifiers() : Qt::NoModifier;
    applyStickyAngles(held, snapToEdge(held));
    m_state.roundAngles();
    if (!placeOnDesktop()) return;
    composePicture(showsVeil());
    FramePicture picture = m_renderer.picture(m_scene);
    m_window->showFrame(picture, m_renderer.outline());

    m_state.needsFrame = false;
    // The instrument's place is saved soon after it moves, so that a log-out or a lost display loses little.
    if (m_state.storeTo(*m_options)) saveSoon();
    ++m_framesRendered;
    if (smoothsAgainstDesktop()) m_backdropTimer.start(BackdropDelayMs);
}

bool AppController::placeOnDesktop() {
    for (int tries = 0; tries < 2; ++tries) {
        showReading();
        m_scene.place(*m_skins->skin(), m_state);
        if (m_renderer.paintOutline(m_scene) && showsOnAMonitor()) return true;
        // An instrument no monitor shows comes back to the middle of the primary one, and shows there in this
        // frame: the window may show nothing meanwhile, and then no pointer input comes to ask for another.
        centerOnScreen();
    }
    return false;
}

std::optional<Slide> AppController::snapToEdge(Qt::KeyboardModifiers held) {
    const std::optional<Slide> slide = m_pointer ? m_pointer->draggedSlide() : std::nullopt;
    if (!slide) return std::nullopt;
    std::optional<float> edge;
    if (m_options->snapToEdges && (held & Qt::MetaModifier) && platform().canReadDesktop()) {
        const SlideRay ray{m_scene.pivot(m_state), m_pointer->pointerAngle(), m_state.length(*slide)};
        edge = m_edgeSnapper.find(ray, shownOnScreen(), m_window->placement());
    }
    // Without a clear edge the slide is where the pointer puts it.
    if (!edge) {
        m_pointer->followPointer();
        return std::nullopt;
    }
    m_pointer->layAt(*edge);
    return slide;
}

bool AppController::pointerOverProgram() const {
    const QPoint at = platform().cursorPos();
    const QPoint onDesktop = m_window->placement().fromScreen(at);
    if (shownOnScreen().contains(onDesktop.x(), onDesktop.y())) return true;
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [&](const QWidget* w) {
        return w != m_window.get() && w->isVisible() && w->frameGeometry().contains(at);
    });
}

Region AppController::shownOnScreen() const {
    return m_window->isVisible() ? m_window->shape() : Region();
}

void AppController::applyStickyAngles(Qt::KeyboardModifiers held, std::optional<Slide> snapped) {
    // While a drag goes on; holding Ctrl lets the slides pass through. A slide on an edge stays there.
    if (!m_pointer || !m_pointer->isDragging() || !m_options->stickyAngles) return;
    if (held & Qt::ControlModifier) return;
    const QPoint last = m_pointer->lastPosition();
    const float direction = pivotAngle(float(last.x()), float(last.y()), m_scene.pivot(m_state)) * 180 / float(M_PI);
    for (Slide s : {Slide::A, Slide::B})
        if (s != snapped) m_state.angle(s) = stickyAngle(m_state.angle(s), m_state.length(s), direction);
}

void AppController::showReading() {
    // The title and the tip follow the slides even while a value is typed into the read-out.
    const QString reading = m_units->formatReading(double(m_state.measuredAngle()));
    if (!m_state.valueEntryActive) m_state.readoutText = reading;
    const QString caption =
        QStringLiteral("Tarvel ") + reading + QStringLiteral(" ") + m_units->name(m_units->selectedUnit());
    const RelatedAngles related = RelatedAngles::of(m_state.measuredAngle(), m_state.angleA, m_state.angleB);
    m_state.relatedText = m_options->relatedAngles ? related.describe(*m_units) : QString();
    m_actions.action(Command::CopySupplement)->setEnabled(related.supplement.has_value());
    m_actions.action(Command::CopyComplement)->setEnabled(related.complement.has_value());
    QString tip = m_state.relatedText.isEmpty() ? caption : caption + QLatin1Char('\n') + m_state.relatedText;
    if (m_lock->isLocked())
        tip += QLatin1Char('\n') + (m_lock->hasShortcut() ? tr("Locked: %1 unlocks").arg(m_lock->shortcutText())
                                                          : tr("Locked: this icon's menu unlocks"));
    m_tray.setTip(tip);
    m_title = caption;
    if (m_title == m_window->windowTitle()) return;
    // Each change of the title wakes the window manager and a compositor: during a drag ten times a second is
    // plenty.
    if (m_pointer && m_pointer->isDragging()) {
        if (!m_titleTimer.isActive()) m_titleTimer.start(DragTitleMs);
        return;
    }
    m_titleTimer.stop();
    m_window->setWindowTitle(m_title);
}

QVector<QRect> AppController::backdropTiles(const FramePicture& picture) const {
    std::vector<QRect> areas;
    areas.reserve(picture.pieces().size());
    const Compositor& c = m_scene.compositor();
    if (&picture == &c.picture()) {
        // The pixels the last repaint painted, not the boxes around them.
        for (size_t i = 0; i < picture.pieces().size(); ++i) DesktopBackdrop::addCovered(c.coverage(i), areas);
    } else {
        for (const FramePicture::Piece& p : picture.pieces()) areas.push_back(p.rect);
    }
    const QSize image = m_scene.compositor().size().isEmpty() ? m_desktop.size() : m_scene.compositor().size();
    return DesktopBackdrop::tilesAround(areas, image);
}

const DesktopBackdrop* AppController::backdropFor(const FramePicture& picture) {
    if (!smoothsAgainstDesktop()) return nullptr;
    // Parts of the desktop not seen yet: look now, while the screen still shows the last frame.
    const QVector<QRect> wanted = backdropTiles(picture);
    if (const QVector<QRect> unseen = m_backdrop.unseen(wanted); !unseen.isEmpty()) captureBackdrop(unseen);
    m_backdrop.keepNear(wanted);
    return &m_backdrop;
}

void AppController::composePicture(bool veiled) {
    const DesktopBackdrop* backdrop = backdropFor(m_scene.compositor().picture());
    m_renderer.composePicture(m_scene, laidUnder(), backdrop, veiled);
}

void AppController::blit() {
    m_state.needsBlit = false;
    LayerStack& layers = m_scene.compositor().layers();
    if (!layers.isDirty()) return;
    const QRect shown = m_window->frameRect();
    if (!layers.isDirtyEverywhere() && !shown.isEmpty()) {
        // Only looks changed: what a button covers is painted again, not the whole instrument.
        const QRect area = layers.dirtyArea().intersected(shown);
        const DesktopBackdrop* backdrop = smoothsAgainstDesktop() ? &m_backdrop : nullptr;
        if (!area.isEmpty())
            m_window->updateFrame(m_renderer.paintArea(m_scene, area, laidUnder(), backdrop), area.topLeft());
        layers.markClean();
        return;
    }
    composePicture(m_renderer.repaintLayers(m_scene));
    showPicture();
}

void AppController::showPicture() {
    FramePicture picture = m_renderer.picture(m_scene);
    m_window->showFrame(picture);
    // The window's last picture goes here, so the compositor may paint into what only it still held.
}

void AppController::captureBackdrop(const QVector<QRect>& areas) {
    if (!m_scene.backdrop() || areas.isEmpty()) return;
    // What the screen shows of the instrument right now is the outline last sent; those pixels are its own.
    const QVector<QRect> shown = m_window->isVisible() ? m_window->shape().rects() : QVector<QRect>();
    // A few at a time: pictures of every tile along long slides at once would, for a moment, take as much
    // memory again as the backdrop keeps.
    for (qsizetype first = 0; first < areas.size();) {
        QList<QRect> onScreen;
        qint64 pixels = 0;
        for (qsizetype i = first; i < areas.size(); ++i) {
            const qint64 more = qint64(areas[i].width()) * areas[i].height();
            if (!onScreen.isEmpty() && pixels + more > BackdropLookPixels) break;
            onScreen.append(m_window->placement().toScreen(areas[i]));
            pixels += more;
        }
        const QList<QImage> seen = platform().grabScreens(onScreen);
        for (qsizetype k = 0; k < onScreen.size() && k < seen.size(); ++k)
            m_backdrop.take(seen[k], areas[first + k], shown, bleedPixel());
        first += onScreen.size();
    }
}

void AppController::refreshBackdrop() {
    if (!smoothsAgainstDesktop() || !m_scene.hasLayers() || m_state.needsFrame || !m_window->isVisible()) return;
    captureBackdrop(backdropTiles(m_scene.compositor().picture()));
    composePicture(m_renderer.repaintLayers(m_scene));
    showPicture();
}
