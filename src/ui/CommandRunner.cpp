/*
 * Carries out menu and key commands by changing the options, units, skins and instrument state
 * that the controller owns, then asking for whatever makes the change visible. Setting needsFrame
 * is enough where only the drawn content differs; a change to the layers goes through applySkin(),
 * and settings to be kept go through saveSoon(). For an on/off option the check mark of its action
 * is what counts: it has to be flipped before toggleOption() runs, so the key commands trigger the
 * action instead of calling that method.
 */
#include "CommandRunner.h"

#include "AppController.h"
#include "InstrumentWindow.h"
#include "PopupMenu.h"
#include "WebLinks.h"
#include "core/RelatedAngles.h"
#include "dialogs/AboutSkinDialog.h"
#include "dialogs/CustomUnitsDialog.h"
#include "dialogs/HelpDialog.h"
#include "input/KeyboardController.h"
#include "platform/Autostart.h"
#include "platform/Platform.h"

#include <QAction>
#include <QCoreApplication>

void CommandRunner::runCommand(Command command) {
    switch (command) {
    case Command::Exit: m_app.quit(); break;
    case Command::Show: m_app.showWindow(); break;
    case Command::CenterOnScreen: m_app.centerOnScreen(); break;
    case Command::SwapAngles: m_app.state().swapAngles(); break;
    case Command::Help: showHelp(); break;
    case Command::AboutThisSkin: showAboutSkin(); break;
    case Command::VisitWebsite: openWebLink(); break;
    case Command::GetMoreSkins: openWebLink(QStringLiteral("getskins")); break;
    case Command::CalibrateUnits: calibrateUnits(); break;
    case Command::SetZeroAngle:
        // The raw angle leaves the zero point out, so setting the zero a second time replaces the
        // first one instead of adding to it.
        m_app.state().zeroAngle = m_app.state().rawAngle();
        m_app.state().needsFrame = true;
        break;
    case Command::CopyReading:
    case Command::CopySupplement:
    case Command::CopyComplement:
    case Command::CopyReflex:
    case Command::CopySlideA:
    case Command::CopySlideB: copyAngle(command); break;
    case Command::QualityLow:
    case Command::QualityNormal:
    case Command::QualityHigh:
    case Command::QualityHighSmooth: chooseQuality(command); break;
    // Whatever has no case above is taken for an on/off option; toggleOption() ignores a command
    // it does not know.
    default: toggleOption(command); break;
    }
}

// The reading is copied as the text already on show, while the other angles are worked out in
// degrees and formatted by the unit table here.
void CommandRunner::copyAngle(Command command) {
    const InstrumentState& s = m_app.state();
    if (command == Command::CopyReading) {
        // As the read-out shows it, an entry in progress included, like Ctrl+C.
        platform().setClipboardText(s.readoutText);
        return;
    }
    const RelatedAngles r = RelatedAngles::of(s.measuredAngle(), s.angleA, s.angleB);
    std::optional<double> degrees;
    switch (command) {
    case Command::CopySupplement: degrees = r.supplement; break;
    case Command::CopyComplement: degrees = r.complement; break;
    case Command::CopyReflex: degrees = r.reflex; break;
    case Command::CopySlideA: degrees = r.slideA; break;
    case Command::CopySlideB: degrees = r.slideB; break;
    default: break;
    }
    // Without a value the clipboard keeps what it held.
    if (degrees) platform().setClipboardText(m_app.units().formatReading(*degrees));
}

void CommandRunner::toggleOption(Command command) {
    // The check mark is the option's live state: it already shows the new value.
    const bool on = m_app.actions().isChecked(command);
    Options& o = m_app.options();
    switch (command) {
    case Command::StayOnTop: o.stayOnTop = on; break;
    case Command::ThinColorBars: o.thinColorBars = on; break;
    case Command::ShowTooltips: o.tooltips = on; break;
    case Command::RunAtStartUp: o.runAtStart = on; break;
    case Command::HideSplash: o.hideSplash = on; break;
    case Command::StickyAngles: o.stickyAngles = on; break;
    case Command::LinkAngles: o.linkAngles = on; break;
    case Command::ShowLoupe: o.showLoupe = on; break;
    case Command::SnapToEdges: o.snapToEdges = on; break;
    case Command::LockInstrument:
        // A refusal comes back as its reason. The check mark has already moved by then, so it is
        // put back, and the early return leaves the stored option unchanged and asks for no save.
        if (const auto refused = m_app.setLocked(on)) {
            m_app.actions().setChecked(command, false);
            platform().messageBox(*refused, QStringLiteral("Tarvel"), MessageIcon::Warning);
            return;
        }
        o.locked = on;
        break;
    case Command::RelatedAngles:
        o.relatedAngles = on;
        m_app.state().needsFrame = true;
        break;
    // Leaving here keeps a command that is no option from causing a save.
    default: return;
    }
    m_app.saveSoon();
    if (command == Command::StayOnTop) {
        platform().setStayOnTop(&m_app.window(), on);
        // An instrument that gives up staying on top while another window is active goes under
        // that window, instead of still covering it.
        if (!on && !m_app.isForeground()) platform().stackUnderActiveWindow(&m_app.window());
        m_app.state().needsFrame = true;
    } else if (command == Command::ThinColorBars) {
        // The bars belong to the layer set, which is made from the skin and the options, so a new
        // frame alone would not change them.
        m_app.applySkin();
    } else if (command == Command::RunAtStartUp) {
        setRunAtStartUp(on);
    }
}

void CommandRunner::setRunAtStartUp(bool on) {
    // The desktop starts the program in the tray at log-in.
    Autostart autostart;
    if (!on) {
        autostart.disable(QStringLiteral("Tarvel"));
        return;
    }
    const SaveResult written =
        autostart.enable(QStringLiteral("Tarvel"), QCoreApplication::applicationFilePath() + QStringLiteral(" /m m"));
    if (!written)
        platform().messageBox(tr("Tarvel cannot start itself at log-in: %1.").arg(written.reason),
                              QStringLiteral("Tarvel"), MessageIcon::Warning);
}

// One choice of four is kept as three flags, all written each time so that none is left over from
// the choice before. Normal clears all three; QualityHighSmooth sets both the high and the smooth
// flag, QualityHigh only the high one.
void CommandRunner::chooseQuality(Command command) {
    m_app.options().setLowQuality(command == Command::QualityLow);
    m_app.options().setHighQuality(command == Command::QualityHigh || command == Command::QualityHighSmooth);
    m_app.options().setSmoothEdges(command == Command::QualityHighSmooth);
    m_app.actions().setChecked(command, true);
    m_app.saveSoon();
    m_app.applySkin();
}

void CommandRunner::chooseUnit(int index) {
    m_app.units().selectUnit(index);
    m_app.saveSoon();
    m_app.state().needsFrame = true;
}

void CommandRunner::chooseSkin(int index) {
    // The cursor in force is remembered and put back at the end, since it need not be the default
    // one when a skin is chosen.
    const int before = m_app.cursors().appCursor();
    m_app.cursors().setAppCursor(CursorTable::Hourglass);
    m_app.skins().select(index);
    // Problems are collected right after the selection and before the layers are rebuilt; when no
    // skin can be shown at all, this call tells the user and ends the program.
    m_app.reportSkinProblems();
    // The path is looked up by the index the catalogue reports as selected, not by the one asked
    // for, so the saved option follows the catalogue.
    m_app.options().skinPath = m_app.skins().paths().value(m_app.skins().selectedIndex());
    m_app.saveSoon();
    m_app.applySkin();
    m_app.cursors().setAppCursor(before);
}

void CommandRunner::showHelp() {
    // A new box each time, living on its own until closed. Where dialogs go is the dialog keeper's.
    (new HelpDialog(&m_app.cursors(), m_app.installDir() + QStringLiteral("img/")))->show();
}

void CommandRunner::showAboutSkin() {
    auto* dialog = new AboutSkinDialog(&m_app.cursors(), m_app.skins().skin());
    // While the box is open, input to the program's other windows is blocked, but show() returns
    // at once and the event loop goes on.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void CommandRunner::calibrateUnits() {
    // The present angle between the slides, without the zero point.
    auto* dialog = new CustomUnitsDialog(&m_app.cursors(), m_app.optionsFile(), m_app.state().rawAngle());
    // The dialog is built first because it is the one that can tell whether there are custom units
    // to edit. With none it is never shown, so it is deleted here by hand.
    if (!dialog->hasCustomUnits()) {
        delete dialog;
        platform().messageBox(CustomUnitsDialog::noCustomUnitsMessage(), QStringLiteral("Tarvel"),
                              MessageIcon::Information);
        return;
    }
    // This runs long after the method has returned, and only when the dialog is accepted;
    // cancelling leaves the units as they were. The new values go into the table first, since the
    // menu is rebuilt from it. The controller is the context object, so the connection ends with
    // it.
    connect(dialog, &QDialog::accepted, &m_app, [this, dialog] {
        dialog->storeInto(m_app.units());
        m_app.saveSoon();
        m_app.menu().buildUnits(m_app.units());
        m_app.state().changeLength(Slide::A, 0); // a new frame, and the end of a value entry
    });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void CommandRunner::runKeyCommand(KeyCommand command) {
    switch (command) {
    case KeyCommand::CycleColorA: m_app.cycleSlideColor(Slide::A); break;
    case KeyCommand::CycleColorB: m_app.cycleSlideColor(Slide::B); break;
    case KeyCommand::SwapAngles: runCommand(Command::SwapAngles); break;
    case KeyCommand::ToggleSticky: m_app.actions().action(Command::StickyAngles)->trigger(); break;
    case KeyCommand::ToggleLink: m_app.actions().action(Command::LinkAngles)->trigger(); break;
    // Reads the selected skin again without changing the selection, so unlike chooseSkin() it has
    // no option to save.
    case KeyCommand::ReloadSkin:
        m_app.skins().reloadSelected();
        m_app.reportSkinProblems();
        m_app.applySkin();
        break;
    case KeyCommand::Quit: m_app.quit(); break;
    case KeyCommand::Hide:
        // Only where there is a tray to come back from; the key never ends the program.
        if (m_app.canHideToTray()) m_app.hideToTray();
        break;
    // The new copy gets no arguments, so the switches this one was started with do not carry over.
    case KeyCommand::NewInstance: platform().startDetached(QCoreApplication::applicationFilePath(), {}); break;
    case KeyCommand::Help: showHelp(); break;
    case KeyCommand::ToggleLoupe: m_app.actions().action(Command::ShowLoupe)->trigger(); break;
    case KeyCommand::ToggleEdgeSnap: m_app.actions().action(Command::SnapToEdges)->trigger(); break;
    case KeyCommand::ToggleRelatedAngles: m_app.actions().action(Command::RelatedAngles)->trigger(); break;
    case KeyCommand::Lock:
        // Triggering flips the check mark, so on a locked instrument it would unlock; the test
        // makes this key lock only, and pressing it twice does no more than pressing it once.
        if (!m_app.actions().isChecked(Command::LockInstrument))
            m_app.actions().action(Command::LockInstrument)->trigger();
        break;
    }
}
