#include "ActionRegistry.h"

#include <QAction>
#include <QActionGroup>

namespace {

struct CommandInfo {
    Command command;
    const char* caption;
    bool checkable;
};

constexpr CommandInfo Commands[] = {
    {Command::Exit, "Exit", false},
    {Command::Show, "Show", false},
    {Command::CenterOnScreen, "Center On Screen", false},
    {Command::SwapAngles, "Swap Angles", false},
    {Command::Help, "Help", false},
    {Command::AboutThisSkin, "About This Skin", false},
    {Command::VisitWebsite, "Visit Website", false},
    {Command::GetMoreSkins, "Get More Skins", false},
    {Command::CalibrateUnits, "Calibrate Units", false},
    {Command::SetZeroAngle, "Set Zero Angle", false},
    {Command::StayOnTop, "Stay On Top", true},
    {Command::ThinColorBars, "Thin Color Bars", true},
    {Command::ShowTooltips, "Show Tooltips", true},
    {Command::RunAtStartUp, "Run at StartUp", true},
    {Command::HideSplash, "Hide Splash Screen", true},
    {Command::StickyAngles, "Sticky Angles", true},
    {Command::LinkAngles, "Link Angles", true},
    {Command::QualityLow, "Low", true},
    {Command::QualityNormal, "Normal", true},
    {Command::QualityHigh, "High", true},
    {Command::QualityHighSmooth, "High with Smooth Edges", true},
    {Command::ShowLoupe, "Show Loupe", true},
    {Command::SnapToEdges, "Snap to Edges", true},
    {Command::LockInstrument, "Lock Instrument", true},
    {Command::RelatedAngles, "Show Related Angles", true},
    {Command::CopyReading, "Reading", false},
    {Command::CopySupplement, "Supplement", false},
    {Command::CopyComplement, "Complement", false},
    {Command::CopyReflex, "Reflex Angle", false},
    {Command::CopySlideA, "Slide A", false},
    {Command::CopySlideB, "Slide B", false},
};
static_assert(std::size(Commands) == CommandCount);

} // namespace

ActionRegistry::ActionRegistry(QObject* parent) : QObject(parent), m_qualities(new QActionGroup(this)) {
    for (const CommandInfo& info : Commands) {
        auto* a = new QAction(QString::fromLatin1(info.caption), this);
        a->setCheckable(info.checkable);
        a->setMenuRole(QAction::NoRole);
        const Command c = info.command;
        connect(a, &QAction::triggered, this, [this, c] { emit triggered(c); });
        m_actions[size_t(c)] = a;
    }
    for (Command q : {Command::QualityLow, Command::QualityNormal, Command::QualityHigh, Command::QualityHighSmooth})
        m_qualities->addAction(action(q));
    action(Command::QualityNormal)->setChecked(true);
}

bool ActionRegistry::isChecked(Command c) const {
    return action(c)->isChecked();
}

void ActionRegistry::setChecked(Command c, bool on) {
    action(c)->setChecked(on);
}
