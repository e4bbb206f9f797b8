#pragma once

#include <QString>

// Something wrong with a skin, for the user interface to report. Loading always goes on; what the program
// does about a problem is the caller's decision.
struct SkinProblem {
    enum class Kind {
        WrongVersion,  // made for another version of the program; the skin is used all the same
        Unreadable,    // the description cannot be read; the skin is left out
        Unrecoverable, // the image cannot be used; the instrument cannot be drawn from this skin
    };
    Kind kind;
    QString message;

    bool operator==(const SkinProblem&) const = default;
};
