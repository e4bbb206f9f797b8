#pragma once

#include "formats/SafeFile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

// For kill trials: the unit test program started with "--save-loop <file>" saves two texts over the file in
// turn until it is killed.
namespace SaveLoop {

inline constexpr const char* Switch = "--save-loop";

// Large enough that a kill often lands inside a write.
inline QByteArray text(int i) {
    return QByteArray(256 * 1024, i % 2 ? 'b' : 'a');
}

[[noreturn]] inline void run(const QString& file) {
    std::puts("saving");
    std::fflush(stdout);
    for (int i = 1;; ++i) SafeFile::write(file, text(i));
}

} // namespace SaveLoop
