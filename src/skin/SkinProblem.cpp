/*
 * Words skin problems for one message box. detail() has a text for each kind, message() puts a
 * heading before it where the kind needs one, and reportProblems() chooses between a single
 * message and a list of details, and says whether any problem is fatal.
 */
#include "SkinProblem.h"

#include "core/AppInfo.h"

#include <QCoreApplication>

namespace {

const QString Paragraph = QStringLiteral("\r\n\r\n");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString SkinProblem::message() const {
    switch (kind) {
    // This text is complete in itself and gets no heading.
    case Kind::WrongVersion: return detail();
    case Kind::PartsLeftOut:
    case Kind::LeftOut:
    case Kind::FallBack:
        return QCoreApplication::translate("Skins", "There is a problem with one of the skins.") + Paragraph + detail();
    case Kind::Unrecoverable:
        return QCoreApplication::translate("Skins", "There is an unrecoverable problem with the skin %1.")
                   .arg(quoted(skinName)) +
               Paragraph + detail();
    }
    return reason;
}

QString SkinProblem::detail() const {
    const auto text = [this](const char* sourceText) {
        // The three values go in with one arg() call, so a "%1" inside a folder name or a reason
        // is not taken for a place marker. The texts reach this lambda as variables, which is why
        // each is marked with QT_TRANSLATE_NOOP where it is written.
        return QCoreApplication::translate("Skins", sourceText).arg(quoted(skinName), folder, reason);
    };
    switch (kind) {
    case Kind::WrongVersion:
        return QCoreApplication::translate("Skins", "The skin %1 is made for version %2 of the Tarvel.\r\n\r\n"
                                                    "Either remove this skin or obtain version %2 of the Tarvel "
                                                    "from %3")
            .arg(quoted(skinName), QString::number(version), QString::fromLatin1(MakerHost));
    // %1 is the skin's name, %2 its folder, %3 what is wrong with it.
    case Kind::PartsLeftOut:
        return text(QT_TRANSLATE_NOOP("Skins", "The skin %1 (folder %2) is shown without what "
                                               "it cannot draw: %3."));
    case Kind::LeftOut: return text(QT_TRANSLATE_NOOP("Skins", "The skin %1 (folder %2) is left out: %3."));
    case Kind::FallBack:
        return text(QT_TRANSLATE_NOOP("Skins", "The selected skin %1 (folder %2) cannot be used: %3.")) + Paragraph +
               QCoreApplication::translate("Skins", "Tarvel shows its base skin instead.");
    case Kind::Unrecoverable:
        return text(QT_TRANSLATE_NOOP("Skins", "The skin %1 (folder %2) cannot be used: %3.")) + Paragraph +
               QCoreApplication::translate("Skins", "Tarvel cannot run without its base skin. Installing Tarvel "
                                                    "again restores it.");
    }
    // Reached only if kind holds a value outside the enumeration.
    return reason;
}

SkinProblemReport reportProblems(const QList<SkinProblem>& problems) {
    SkinProblemReport out;
    // All problems are checked before the early returns, so an unrecoverable one counts even when
    // it is too far down to be listed in the text.
    for (const SkinProblem& p : problems) out.fatal = out.fatal || p.kind == SkinProblem::Kind::Unrecoverable;
    if (problems.size() <= 1) {
        if (!problems.isEmpty()) out.text = problems.first().message();
        return out;
    }
    out.text = QCoreApplication::translate("Skins", "There are problems with %n skins.", nullptr, int(problems.size()));
    // With 7 problems the text lists 5 and says that 2 more follow, and details holds all 7; with
    // 5 or fewer, details stays empty.
    for (qsizetype i = 0; i < problems.size() && i < ProblemsListed; ++i) out.text += Paragraph + problems[i].detail();
    if (problems.size() <= ProblemsListed) return out;
    out.text += Paragraph + QCoreApplication::translate("Skins", "%n more are in the details.", nullptr,
                                                        int(problems.size() - ProblemsListed));
    // Starts from the first problem again, so the details can be read without the text.
    for (const SkinProblem& p : problems) out.details += (out.details.isEmpty() ? QString() : Paragraph) + p.detail();
    return out;
}
