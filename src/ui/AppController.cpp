#include "AppController.h"

#include "AppIcon.h"
#include "InstrumentWindow.h"
#include "PopupMenu.h"
#include "WebLinks.h"
#include "core/AppInfo.h"
#include "core/Geometry.h"
#include "core/SlideRules.h"
#include "dialogs/AboutSkinDialog.h"
#include "dialogs/CustomUnitsDialog.h"
#include "dialogs/HelpDialog.h"
#include "input/KeyboardController.h"
#include "input/PointerController.h"
#include "platform/Autostart.h"
#include "platform/Platform.h"
#include "platform/TrayIcon.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {
// The start-up timer fires once the event loop runs.
constexpr int StartDelayMs = 1;
// Time for the windows below to redraw after the instrument moved, before the desktop is looked at again.
constexpr int BackdropDelayMs = 150;
// Time for the windows below to redraw once the instrument is hidden to look behind it.
constexpr int HiddenLookDelayMs = 20;
} // namespace

AppController::AppController(const QString& installDir, const QString& optionsFile, bool startHidden)
    : m_installDir(installDir), m_optionsFile(optionsFile), m_startHidden(startHidden),
      m_window(std::make_unique<InstrumentWindow>()) {
    m_startTimer.setInterval(StartDelayMs);
    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &AppController::finishStartup);
    m_backdropTimer.setSingleShot(true);
    connect(&m_backdropTimer, &QTimer::timeout, this, &AppController::refreshBackdrop);
    connect(m_window.get(), &InstrumentWindow::closeRequested, this, &AppController::onCloseRequested);

    connect(&m_tray, &TrayController::showRequested, this, &AppController::showWindow);
    connect(&m_actions, &ActionRegistry::triggered, this, &AppController::runCommand);
    m_repeat.setActions(&m_steps);
    buildMenu();
}

AppController::~AppController() = default;

void AppController::buildMenu() {
    m_menu = std::make_unique<PopupMenu>(m_actions);
    showAction()->setVisible(false);
    connect(m_menu.get(), &PopupMenu::unitChosen, this, &AppController::chooseUnit);
    connect(m_menu.get(), &PopupMenu::skinChosen, this, &AppController::chooseSkin);
    // Skins added to the folder while the program runs appear the next time the menu opens.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &AppController::rebuildCatalogue);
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
    const Command qualities[] = {Command::QualityLow, Command::QualityNormal, Command::QualityHigh,
                                 Command::QualityHighSmooth};
    m_actions.setChecked(qualities[int(o.quality())], true);
}

void AppController::start() {
    m_cursors.setAppCursor(CursorTable::Hourglass);
    m_desktop = platform().virtualDesktop();
    m_repeat.setWindowOrigin(m_desktop.topLeft());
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

    // The window covers the virtual desktop and shows nothing until the first frame gives it a shape.
    m_window->winId();
    m_window->setGeometry(m_desktop);
    m_window->setShape(Region());

    m_cursors.loadAll(m_installDir);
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
    m_keyboard = std::make_unique<KeyboardController>(m_state, m_steps, *m_pointer, m_cursors, *m_units);
    m_window->setKeyboardController(m_keyboard.get());
    connect(m_keyboard.get(), &KeyboardController::command, this, &AppController::runKeyCommand);
    connect(m_window.get(), &InstrumentWindow::contextMenuRequested, this, [this](QPoint pos) {
        if (m_options->rightClickMenu) popUpMenu(pos);
    });
}

void AppController::popUpMenu(QPoint windowPos) {
    m_menu->popup(windowPos + m_desktop.topLeft());
}

void AppController::loadModels() {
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
    m_options->x = first.x() - m_desktop.left() + Options::FirstStartPlace.x();
    m_options->y = first.y() - m_desktop.top() + Options::FirstStartPlace.y();
    m_options->save();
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
    for (const SkinProblem& p : m_skins->takeProblems()) {
        const bool fatal = p.kind == SkinProblem::Kind::Unrecoverable;
        const QString text = p.message();
        // A catalogue built again finds the same problems; each is told once while the program runs.
        if (!m_toldSkinProblems.contains(text)) {
            m_toldSkinProblems.insert(text);
            platform().messageBox(text, QStringLiteral("Tarvel"), fatal ? MessageIcon::Error : MessageIcon::Warning);
        }
        if (fatal) platform().requestQuit();
    }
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
    if (m_closeAction == CloseAction::Quit) {
        if (m_options) m_options->save();
        if (m_units) m_units->save();
        m_window->hide();
        emit quitting();
        QCoreApplication::quit();
        return;
    }
    m_window->hide();
    showAction()->setVisible(true);
}

void AppController::quit() {
    m_closeAction = CloseAction::Quit;
    m_window->close();
}

void AppController::showWindow() {
    m_desktop = platform().virtualDesktop();
    m_repeat.setWindowOrigin(m_desktop.topLeft());
    m_window->showOverDesktop(m_desktop);
    showAction()->setVisible(false);
    // The click that hid the window may have left the close button looking pressed.
    for (Look look : {Look::Down, Look::Over})
        if (RotatedLayer* l = m_scene.button(ButtonId::Close, look)) l->setVisible(false);
    m_state.needsFrame = true;
}

void AppController::centerOnScreen() {
    const QSize s = platform().primaryScreenSize();
    m_state.centerOnScreen(s.width(), s.height());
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
        if (m_framesRendered > 0) {
            m_window->setShape(Region());
            platform().sleep(HiddenLookDelayMs);
            captureBackdrop(m_renderer.box().toQRect());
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

quint32 AppController::bleedPixel() const {
    const Skin* skin = m_skins ? m_skins->skin() : nullptr;
    return Skin::colorToPixel(skin ? skin->bleedColor : 0);
}

void AppController::onIdle() {
    if (m_inIdle || !m_scene.hasLayers()) return;
    m_inIdle = true;
    const VeilLayer* veil = m_scene.veil();
    if (m_state.needsFrame || (veil && isForeground() == veil->isVisible())) renderFrame();
    if (m_state.needsBlit) blit();
    m_inIdle = false;
}

void AppController::renderFrame() {
    m_desktop = platform().virtualDesktop();
    m_window->followDesktop(m_desktop);
    m_repeat.setWindowOrigin(m_desktop.topLeft());
    m_scene.compositor().setSize(m_desktop.size());

    m_state.clampLengths();
    applyStickyAngles();
    m_state.roundAngles();
    if (!placeOnDesktop()) return;
    composePicture(!isForeground());
    // The picture first, then the outline that reveals it, so no stale pixel shows for a moment.
    showPicture();
    m_window->setShape(m_renderer.outline());

    m_state.needsFrame = false;
    m_state.storeTo(*m_options);
    ++m_framesRendered;
    if (m_options->smoothEdges) m_backdropTimer.start(BackdropDelayMs);
}

bool AppController::placeOnDesktop() {
    for (int tries = 0; tries < 2; ++tries) {
        if (!m_state.valueEntryActive) showReading();
        m_scene.place(*m_skins->skin(), m_state);
        if (m_renderer.paintOutline(m_scene)) return true;
        // An instrument entirely off the desktop comes back to the middle of the screen, and shows there in this
        // frame: the window may show nothing meanwhile, and then no pointer input comes to ask for another.
        centerOnScreen();
    }
    return false;
}

void AppController::applyStickyAngles() {
    // While a drag goes on; holding Ctrl lets the slides pass through.
    if (!m_pointer || !m_pointer->isDragging() || !m_options->stickyAngles) return;
    if (platform().keyboardModifiers() & Qt::ControlModifier) return;
    const QPoint last = m_pointer->lastPosition();
    const float direction = pivotAngle(float(last.x()), float(last.y()), m_scene.pivot(m_state)) * 180 / float(M_PI);
    ::applyStickyAngles(m_state, direction);
}

void AppController::showReading() {
    m_state.readoutText = m_units->formatReading(double(m_state.measuredAngle()));
    const QString caption =
        QStringLiteral("Tarvel ") + m_state.readoutText + QStringLiteral(" ") + m_units->name(m_units->selectedUnit());
    m_tray.setTip(caption);
    if (caption != m_title) {
        m_title = caption;
        m_window->setWindowTitle(caption);
    }
}

const DesktopBackdrop* AppController::backdropFor(const QRect& buffer) {
    if (!m_options->smoothEdges || !m_scene.backdrop()) return nullptr;
    // A part of the desktop not seen yet: look now, while the screen still shows the last frame.
    if (!m_backdrop.covers(DesktopBackdrop::areaAround(buffer, m_scene.compositor().size()))) captureBackdrop(buffer);
    return &m_backdrop;
}

void AppController::composePicture(bool veiled) {
    const DesktopBackdrop* backdrop = backdropFor(m_scene.compositor().bufferRect());
    m_renderer.composePicture(m_scene, bleedPixel(), backdrop, veiled);
}

void AppController::blit() {
    m_state.needsBlit = false;
    LayerStack& layers = m_scene.compositor().layers();
    if (!layers.isDirty()) return;
    const QRect shown = m_window->frameRect();
    if (!layers.isDirtyEverywhere() && !shown.isEmpty()) {
        // Only looks changed: what a button covers is painted again, not the whole instrument.
        const QRect area = layers.dirtyArea().intersected(shown);
        const DesktopBackdrop* backdrop = m_options->smoothEdges && m_scene.backdrop() ? &m_backdrop : nullptr;
        if (!area.isEmpty())
            m_window->updateFrame(m_renderer.paintArea(m_scene, area, bleedPixel(), backdrop), area.topLeft());
        layers.markClean();
        return;
    }
    composePicture(m_renderer.repaintLayers(m_scene));
    showPicture();
}

void AppController::showPicture() {
    QRect rect;
    QImage picture = m_renderer.takePicture(m_scene, m_window->takeFrame(), rect);
    m_window->showFrame(std::move(picture), rect);
}

void AppController::captureBackdrop(const QRect& area) {
    if (!m_scene.backdrop()) return;
    const QSize image = m_scene.compositor().size().isEmpty() ? m_desktop.size() : m_scene.compositor().size();
    const QRect wanted = DesktopBackdrop::areaAround(area, image);
    if (wanted.isEmpty()) return;
    // What the screen shows of the instrument right now is the outline last sent; those pixels are its own.
    const Region shown = m_window->isVisible() ? m_window->shape() : Region();
    m_backdrop.take(platform().grabScreen(wanted.translated(m_desktop.topLeft())), wanted, shown, bleedPixel());
}

void AppController::refreshBackdrop() {
    if (!m_scene.backdrop() || !m_scene.hasLayers() || m_state.needsFrame || !m_window->isVisible()) return;
    captureBackdrop(m_renderer.box().toQRect());
    composePicture(m_renderer.repaintLayers(m_scene));
    showPicture();
}

void AppController::runCommand(Command command) {
    switch (command) {
    case Command::Exit:
        quit();
        break;
    case Command::Show:
        showWindow();
        break;
    case Command::CenterOnScreen:
        centerOnScreen();
        break;
    case Command::SwapAngles:
        m_state.swapAngles();
        break;
    case Command::Help:
        showHelp();
        break;
    case Command::AboutThisSkin:
        showAboutSkin();
        break;
    case Command::VisitWebsite:
        openWebLink();
        break;
    case Command::GetMoreSkins:
        openWebLink(QStringLiteral("getskins"));
        break;
    case Command::CalibrateUnits:
        calibrateUnits();
        break;
    case Command::SetZeroAngle:
        m_state.zeroAngle = m_state.rawAngle();
        m_state.needsFrame = true;
        break;
    case Command::QualityLow:
    case Command::QualityNormal:
    case Command::QualityHigh:
    case Command::QualityHighSmooth:
        chooseQuality(command);
        break;
    default:
        toggleOption(command);
        break;
    }
}

void AppController::toggleOption(Command command) {
    // The check mark is the option's live state: it already shows the new value.
    const bool on = m_actions.isChecked(command);
    Options& o = *m_options;
    switch (command) {
    case Command::StayOnTop:
        o.stayOnTop = on;
        break;
    case Command::ThinColorBars:
        o.thinColorBars = on;
        break;
    case Command::ShowTooltips:
        o.tooltips = on;
        break;
    case Command::RunAtStartUp:
        o.runAtStart = on;
        break;
    case Command::HideSplash:
        o.hideSplash = on;
        break;
    case Command::StickyAngles:
        o.stickyAngles = on;
        break;
    case Command::LinkAngles:
        o.linkAngles = on;
        break;
    default:
        return;
    }
    o.save();
    if (command == Command::StayOnTop) {
        platform().setStayOnTop(m_window.get(), on);
        m_state.needsFrame = true;
    } else if (command == Command::ThinColorBars) {
        applySkin();
    } else if (command == Command::RunAtStartUp) {
        setRunAtStartUp(on);
    }
}

void AppController::setRunAtStartUp(bool on) {
    // The desktop starts the program in the tray at log-in.
    Autostart autostart;
    if (on)
        autostart.enable(QStringLiteral("Tarvel"), QCoreApplication::applicationFilePath() + QStringLiteral(" /m m"));
    else
        autostart.disable(QStringLiteral("Tarvel"));
}

void AppController::chooseQuality(Command command) {
    m_options->setLowQuality(command == Command::QualityLow);
    m_options->setHighQuality(command == Command::QualityHigh || command == Command::QualityHighSmooth);
    m_options->setSmoothEdges(command == Command::QualityHighSmooth);
    m_actions.setChecked(command, true);
    m_options->save();
    applySkin();
}

void AppController::chooseUnit(int index) {
    m_units->selectUnit(index);
    m_state.needsFrame = true;
}

void AppController::chooseSkin(int index) {
    const int before = m_cursors.appCursor();
    m_cursors.setAppCursor(CursorTable::Hourglass);
    m_skins->select(index);
    reportSkinProblems();
    m_options->skinPath = m_skins->paths().value(m_skins->selectedIndex());
    m_options->save();
    applySkin();
    m_cursors.setAppCursor(before);
}

void AppController::showHelp() {
    // A new box each time, living on its own until closed.
    (new HelpDialog(&m_cursors, m_installDir + QStringLiteral("img/")))->show();
}

void AppController::showAboutSkin() {
    auto* dialog = new AboutSkinDialog(&m_cursors, m_skins ? m_skins->skin() : nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void AppController::calibrateUnits() {
    // The present angle between the slides, without the zero point.
    auto* dialog = new CustomUnitsDialog(&m_cursors, m_optionsFile, m_state.rawAngle());
    if (!dialog->hasCustomUnits()) {
        delete dialog;
        platform().messageBox(CustomUnitsDialog::NoCustomUnitsMessage, QStringLiteral("Tarvel"),
                              MessageIcon::Information);
        return;
    }
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        dialog->storeInto(*m_units);
        m_units->save();
        m_menu->buildUnits(*m_units);
        m_state.changeLength(Slide::A, 0); // a new frame, and the end of a value entry
    });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void AppController::runKeyCommand(KeyCommand command) {
    switch (command) {
    case KeyCommand::CycleColorA:
        cycleSlideColor(Slide::A);
        break;
    case KeyCommand::CycleColorB:
        cycleSlideColor(Slide::B);
        break;
    case KeyCommand::SwapAngles:
        runCommand(Command::SwapAngles);
        break;
    case KeyCommand::ToggleSticky:
        m_actions.action(Command::StickyAngles)->trigger();
        break;
    case KeyCommand::ToggleLink:
        m_actions.action(Command::LinkAngles)->trigger();
        break;
    case KeyCommand::ReloadSkin:
        m_skins->reloadSelected();
        reportSkinProblems();
        applySkin();
        break;
    case KeyCommand::Quit:
        quit();
        break;
    case KeyCommand::Hide:
        // Only where there is a tray to come back from; the key never ends the program.
        if (canHideToTray()) hideToTray();
        break;
    case KeyCommand::NewInstance:
        platform().startDetached(QCoreApplication::applicationFilePath(), {});
        break;
    case KeyCommand::Help:
        showHelp();
        break;
    }
}
