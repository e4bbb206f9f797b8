#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The running program on the session bus, so that a command line reaches it: `tarvel --toggle-lock`, which a
// Wayland compositor that grants programs no global shortcut can bind to a key.
class InstanceBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.ostrabel.Tarvel")
public:
    static constexpr const char* Service = "com.ostrabel.Tarvel";

    // Offers the running program's commands; nothing comes when there is no session bus or another instance
    // holds the name already.
    InstanceBus(std::function<void()> onToggleLock, QObject* parent);
    bool offered() const { return m_offered; }

    // Asks the running program to lock or unlock the instrument; why not, for the terminal, when it cannot.
    static std::optional<QString> askToToggleLock();

public slots:
    Q_SCRIPTABLE void toggleLock();

private:
    std::function<void()> m_toggleLock;
    bool m_offered = false;
};
