/*
 * Switches the window's click-through by way of the platform, keeping two flags between calls:
 * grabShortcut() records whether a combination is held, which lock() consults, and lock() sets the
 * state that unlock() and reapply() go by.
 */
#include "InstrumentLock.h"

#include "platform/Platform.h"

#include <QKeySequence>

InstrumentLock::InstrumentLock(QWidget& window) : m_window(window) {}

std::optional<QKeyCombination> InstrumentLock::parseShortcut(const QString& text) {
    const QKeySequence sequence = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // Empty text counts 0 and "Ctrl+K, Ctrl+U" counts 2; both are refused.
    if (sequence.count() != 1) return std::nullopt;
    const QKeyCombination keys = sequence[0];
    const Qt::KeyboardModifiers needed = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Shift alone is not enough: "Shift+U" is refused, "Ctrl+Shift+U" passes.
    if (keys.key() == Qt::Key_unknown || !(keys.keyboardModifiers() & needed)) return std::nullopt;
    return keys;
}

std::optional<QString> InstrumentLock::grabShortcut(const QString& text) {
    m_shortcutText = text.trimmed();
    m_shortcutHeld = false;
    // Cleared before the new text is parsed, so an empty or malformed one does not keep the
    // earlier combination.
    platform().setGlobalShortcut(QKeyCombination(), {});
    if (m_shortcutText.isEmpty()) return std::nullopt;
    const auto keys = parseShortcut(m_shortcutText);
    if (!keys)
        return tr("The lock shortcut \"%1\" is not a key combination with Ctrl, Alt or Super.").arg(m_shortcutText);
    // A press changes no lock state here; that is left to the signal's receivers.
    m_shortcutHeld = platform().setGlobalShortcut(*keys, [this] { emit shortcutPressed(); });
    if (!m_shortcutHeld) return tr("The lock shortcut %1 is held by another program.").arg(m_shortcutText);
    return std::nullopt;
}

std::optional<QString> InstrumentLock::lock(bool trayAvailable) {
    if (!m_shortcutHeld && !trayAvailable)
        return tr("Tarvel stays unlocked: with no lock shortcut and no tray icon, nothing could "
                  "unlock it again.");
    m_locked = true;
    platform().setClickThrough(&m_window, true);
    return std::nullopt;
}

void InstrumentLock::unlock() {
    if (!m_locked) return;
    m_locked = false;
    platform().setClickThrough(&m_window, false);
}

void InstrumentLock::reapply() {
    // m_locked outlives the native window, so it can be applied to the new one.
    if (m_locked) platform().setClickThrough(&m_window, true);
}
