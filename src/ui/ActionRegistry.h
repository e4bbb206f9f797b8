#pragma once

#include <QObject>

#include <array>

class QAction;
class QActionGroup;

// Every command and option of the program, once: the popup menu, the tray's menus, the skin's menu button
// and the keys all run these actions.
enum class Command {
    Exit,
    Show,
    CenterOnScreen,
    SwapAngles,
    Help,
    AboutThisSkin,
    VisitWebsite,
    GetMoreSkins,
    CalibrateUnits,
    SetZeroAngle,
    StayOnTop,
    ThinColorBars,
    ShowTooltips,
    RunAtStartUp,
    HideSplash,
    StickyAngles,
    LinkAngles,
    QualityLow,
    QualityNormal,
    QualityHigh,
    QualityHighSmooth,
    ShowLoupe,
    SnapToEdges,
    LockInstrument,
    RelatedAngles,
    CopyReading,
    CopySupplement,
    CopyComplement,
    CopyReflex,
    CopySlideA,
    CopySlideB
};
inline constexpr int CommandCount = int(Command::CopySlideB) + 1;

// One QAction per command, with its caption; options are checkable and the qualities a radio group.
class ActionRegistry : public QObject {
    Q_OBJECT
public:
    explicit ActionRegistry(QObject* parent = nullptr);

    QAction* action(Command c) const { return m_actions[size_t(c)]; }
    // Whether an option's or quality's action is checked.
    bool isChecked(Command c) const;
    void setChecked(Command c, bool on);

signals:
    // A command was chosen; for an option, its action's check mark already shows the new state.
    void triggered(Command command);

private:
    std::array<QAction*, CommandCount> m_actions{};
    QActionGroup* m_qualities = nullptr;
};
