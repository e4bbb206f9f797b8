#pragma once

#include <QList>
#include <QString>

// Something wrong with a skin, for the user interface to report. The catalogue decides what the program does
// about it, and the kind says which: whether the skin is used, left out, stood in for, or nothing can be shown.
struct SkinProblem {
    enum class Kind {
        WrongVersion,  // made for another version of the program; the skin is used all the same
        PartsLeftOut,  // some buttons or the read-out cannot be drawn; the skin is used without them
        LeftOut,       // the skin cannot be used and is not offered
        FallBack,      // the selected skin cannot be used; the default skin stands in for it
        Unrecoverable, // the default skin cannot be used either: the instrument cannot be drawn
    };
    Kind kind = Kind::LeftOut;
    QString skinName;
    QString folder;     // where the skin lies, as the user would look for it
    QString reason;     // what is wrong, as a clause: its image "x.bmp" is missing
    qint32 version = 0; // the version a skin of the wrong version asks for

    // The same problem with another consequence.
    SkinProblem as(Kind other) const {
        SkinProblem p = *this;
        p.kind = other;
        return p;
    }
    // The text the user is shown: one box says everything about one skin.
    QString message() const;
    // What is wrong with the skin and what becomes of it, without the heading that introduces one problem.
    QString detail() const;

    bool operator==(const SkinProblem&) const = default;
};

// What the user is told of the problems found together, in one box.
struct SkinProblemReport {
    QString text;    // the one problem's message, or a heading and the first few problems
    QString details; // every problem, when the text does not hold them all
    bool fatal = false;
};
SkinProblemReport reportProblems(const QList<SkinProblem>& problems);
// A box lists this many problems; the rest go to its details.
inline constexpr int ProblemsListed = 5;
