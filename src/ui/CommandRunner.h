#pragma once

#include <QObject>

class AppController;
class QWidget;
enum class Command;
enum class KeyCommand;

// What each command of the menus, the tray and the keys does: option toggles saved at once, qualities, skins
// and units chosen, the dialogs opened beside the instrument.
class CommandRunner : public QObject {
    Q_OBJECT
public:
    explicit CommandRunner(AppController& app) : m_app(app) {}

    void runCommand(Command command);
    void runKeyCommand(KeyCommand command);
    void chooseUnit(int index);
    void chooseSkin(int index);

private:
    void toggleOption(Command command);
    void copyAngle(Command command);
    void chooseQuality(Command command);
    void setRunAtStartUp(bool on);
    void showHelp();
    void showAboutSkin();
    void calibrateUnits();

    AppController& m_app;
};
