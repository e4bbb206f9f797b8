/*
 * Creates one QAction for each row of a command table and reports their activation through a
 * single signal that carries the Command. Actions are stored at the index given by the command's
 * value, so the order of the rows does not affect lookup. The four quality commands share an
 * action group, which makes them exclusive, and the checked state lives in the actions themselves.
 */
#include "ActionRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>

namespace {

// The caption is the untranslated source text; the constructor translates it when it creates the
// action.
struct CommandInfo {
    Command command;
    const char* caption;
    bool checkable;
};

// QT_TRANSLATE_NOOP only marks the text for extraction and leaves it unchanged. Its "Menu" context
// has to equal the one passed to translate() in the constructor, or the translation is not found.
constexpr CommandInfo Commands[] = {
    {Command::Exit, QT_TRANSLATE_NOOP("Menu", "Exit"), false},
    {Command::Show, QT_TRANSLATE_NOOP("Menu", "Show"), false},
    {Command::CenterOnScreen, QT_TRANSLATE_NOOP("Menu", "Center On Screen"), false},
    {Command::SwapAngles, QT_TRANSLATE_NOOP("Menu", "Swap Angles"), false},
    {Command::Help, QT_TRANSLATE_NOOP("Menu", "Help"), false},
    {Command::AboutThisSkin, QT_TRANSLATE_NOOP("Menu", "About This Skin"), false},
    {Command::VisitWebsite, QT_TRANSLATE_NOOP("Menu", "Visit Website"), false},
    {Command::GetMoreSkins, QT_TRANSLATE_NOOP("Menu", "Get More Skins"), false},
    {Command::CalibrateUnits, QT_TRANSLATE_NOOP("Menu", "Calibrate Units"), false},
    {Command::SetZeroAngle, QT_TRANSLATE_NOOP("Menu", "Set Zero Angle"), false},
    {Command::StayOnTop, QT_TRANSLATE_NOOP("Menu", "Stay On Top"), true},
    {Command::ThinColorBars, QT_TRANSLATE_NOOP("Menu", "Thin Color Bars"), true},
    {Command::ShowTooltips, QT_TRANSLATE_NOOP("Menu", "Show Tooltips"), true},
    {Command::RunAtStartUp, QT_TRANSLATE_NOOP("Menu", "Run at StartUp"), true},
    {Command::HideSplash, QT_TRANSLATE_NOOP("Menu", "Hide Splash Screen"), true},
    {Command::StickyAngles, QT_TRANSLATE_NOOP("Menu", "Sticky Angles"), true},
    {Command::LinkAngles, QT_TRANSLATE_NOOP("Menu", "Link Angles"), true},
    {Command::QualityLow, QT_TRANSLATE_NOOP("Menu", "Low"), true},
    {Command::QualityNormal, QT_TRANSLATE_NOOP("Menu", "Normal"), true},
    {Command::QualityHigh, QT_TRANSLATE_NOOP("Menu", "High"), true},
    {Command::QualityHighSmooth, QT_TRANSLATE_NOOP("Menu", "High with Smooth Edges"), true},
    {Command::ShowLoupe, QT_TRANSLATE_NOOP("Menu", "Show Loupe"), true},
    {Command::SnapToEdges, QT_TRANSLATE_NOOP("Menu", "Snap to Edges"), true},
    {Command::LockInstrument, QT_TRANSLATE_NOOP("Menu", "Lock Instrument"), true},
    {Command::RelatedAngles, QT_TRANSLATE_NOOP("Menu", "Show Related Angles"), true},
    {Command::CopyReading, QT_TRANSLATE_NOOP("Menu", "Reading"), false},
    {Command::CopySupplement, QT_TRANSLATE_NOOP("Menu", "Supplement"), false},
    {Command::CopyComplement, QT_TRANSLATE_NOOP("Menu", "Complement"), false},
    {Command::CopyReflex, QT_TRANSLATE_NOOP("Menu", "Reflex Angle"), false},
    {Command::CopySlideA, QT_TRANSLATE_NOOP("Menu", "Slide A"), false},
    {Command::CopySlideB, QT_TRANSLATE_NOOP("Menu", "Slide B"), false},
};
// This compares only the number of rows, so each command has to appear exactly once: a doubled one
// would leave another without an action.
static_assert(std::size(Commands) == CommandCount);

} // namespace

ActionRegistry::ActionRegistry(QObject* parent) : QObject(parent), m_qualities(new QActionGroup(this)) {
    for (const CommandInfo& info : Commands) {
        // The registry is the parent and deletes the actions with itself. The caption is
        // translated once, so a translator installed later does not change it.
        auto* a = new QAction(QCoreApplication::translate("Menu", info.caption), this);
        a->setCheckable(info.checkable);
        // Without this, Qt on macOS may move entries into the application menu because of words
        // such as "Exit" or "About" in their captions.
        a->setMenuRole(QAction::NoRole);
        const Command c = info.command;
        // The command is captured by value, so each connection keeps its own after the loop has
        // moved on.
        connect(a, &QAction::triggered, this, [this, c] { emit triggered(c); });
        m_actions[size_t(c)] = a;
    }
    // Runs after the loop because the actions must exist before they can be grouped.
    for (Command q : {Command::QualityLow, Command::QualityNormal, Command::QualityHigh, Command::QualityHighSmooth})
        m_qualities->addAction(action(q));
    // A new group has nothing checked, so one quality is chosen as the starting state.
    action(Command::QualityNormal)->setChecked(true);
}

bool ActionRegistry::isChecked(Command c) const {
    return action(c)->isChecked();
}

void ActionRegistry::setChecked(Command c, bool on) {
    // Changing the state from code does not emit QAction::triggered, so restoring a setting does
    // not run its command. Checking one quality unchecks the previous one through the group.
    action(c)->setChecked(on);
}
