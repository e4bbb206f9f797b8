#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

// The locked instrument stays on screen and live, but every click and scroll goes to the windows below, so
// the user can work in the program under it. A key combination heard on the whole desktop and the tray's menu
// unlock it; it only locks while one of them is there to do so.
class InstrumentLock : public QObject {
    Q_OBJECT
public:
    explicit InstrumentLock(QWidget& window);

    // Grabs the combination written as in the options file ("Ctrl+Alt+Shift+U"); an empty text grabs none.
    // Returns what went wrong, for the user.
    std::optional<QString> grabShortcut(const QString& text);
    bool hasShortcut() const { return m_shortcutHeld; }
    const QString& shortcutText() const { return m_shortcutText; }

    // A combination the options file may hold: at least one of Ctrl, Alt or Super, and one key.
    static std::optional<QKeyCombination> parseShortcut(const QString& text);

    // Locks, unless nothing could unlock it again; then says why and stays unlocked.
    std::optional<QString> lock(bool trayAvailable);
    void unlock();
    bool isLocked() const { return m_locked; }
    // Puts the window's input back as the lock has it, after its native window was made again.
    void reapply();

signals:
    // The combination was pressed, wherever the keyboard is.
    void shortcutPressed();

private:
    QWidget& m_window;
    QString m_shortcutText;
    bool m_shortcutHeld = false;
    bool m_locked = false;
};
