/*
 * Each reader returns nothing whatever its input, so CursorTable shows standard cursors instead.
 */
#include "AniCursor.h"

std::optional<AnimatedCursor> readAniCursor(const QByteArray&) { return std::nullopt; }
std::optional<AnimatedCursor> readAniCursorFile(const QString&) { return std::nullopt; }
std::optional<CursorFrame> readCursorImage(const QByteArray&) { return std::nullopt; }
