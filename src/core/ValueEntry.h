#pragma once

#include <QChar>
#include <QString>

#include <optional>

class UnitTable;
struct InstrumentState;

// Typing a value into the read-out: digits with at most one ".", after an optional leading "+", "-", "*" or
// "/". Enter sets slide B so that the reading becomes the value, or changes it by it; slide A stays.

// Takes one typed character; false when it is not part of an entry (then nothing changes).
bool typeIntoEntry(InstrumentState& state, QChar c);

// Evaluates the entry on Enter. The entry ends when it could be applied; an operator alone changes nothing.
// A typed number counts exactly in the selected unit, however many digits it has. Text that is no number,
// or a factor whose result no double holds, changes nothing and comes back as the message for the user.
std::optional<QString> applyEntry(InstrumentState& state, const UnitTable& units);

// A clipboard text that is a whole number of degrees becomes the reading (whatever the unit); anything else
// changes nothing. Returns whether it was taken.
bool pasteReading(InstrumentState& state, const QString& text);

// Entries longer than this are not read further: the read-out box could not show them anyway.
inline constexpr int MaxEntryLength = 64;
