#pragma once

#include "formats/SafeFile.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// Writes the settings soon after they change, and never more often than once a second: the first change after a
// quiet second is written at once, the rest of a burst (a drag, options switched in a row) together when that
// second is over. A program left alone writes nothing.
class SettingsSaver : public QObject {
    Q_OBJECT
public:
    using Write = std::function<SaveResult()>;
    using Told = std::function<void(const SaveResult&)>;
    // `write` writes the settings; `told` hears how each write went.
    SettingsSaver(Write write, Told told);

    // Something changed: written now, or when a second has passed since the last write.
    void saveSoon();
    // Writes what waits, now; nothing when nothing does.
    void flush();
    // Writes now, whatever was asked before (the program is about to end): the write itself skips a file
    // that nothing changed.
    void saveNow();
    bool isPending() const { return m_pending; }

    static constexpr int MinIntervalMs = 1000;

private:
    Write m_write;
    Told m_told;
    QTimer m_timer;
    bool m_pending = false;
    std::optional<quint32> m_lastWrite; // the platform's clock
};
