#include "SkinProblem.h"

#include "core/AppInfo.h"

namespace {

const QString Paragraph = QStringLiteral("\r\n\r\n");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString versionMessage(const QString& name, qint32 version) {
    const QString v = QString::number(version);
    return QStringLiteral("The skin \"") + name + QStringLiteral("\" is made for version ") + v +
           QStringLiteral(" of the Tarvel.\r\n\r\nEither remove this skin or obtain version ") + v +
           QStringLiteral(" of the Tarvel from ") + QString::fromLatin1(MakerHost);
}

} // namespace

QString SkinProblem::message() const {
    switch (kind) {
    case Kind::WrongVersion: return detail();
    case Kind::PartsLeftOut:
    case Kind::LeftOut:
    case Kind::FallBack: return QStringLiteral("There is a problem with one of the skins.") + Paragraph + detail();
    case Kind::Unrecoverable:
        return QStringLiteral("There is an unrecoverable problem with the skin ") + quoted(skinName) +
               QLatin1Char('.') + Paragraph + detail();
    }
    return reason;
}

QString SkinProblem::detail() const {
    const QString skin =
        QStringLiteral("The skin ") + quoted(skinName) + QStringLiteral(" (folder ") + folder + QStringLiteral(")");
    switch (kind) {
    case Kind::WrongVersion: return versionMessage(skinName, version);
    case Kind::PartsLeftOut:
        return skin + QStringLiteral(" is shown without what it cannot draw: ") + reason + QLatin1Char('.');
    case Kind::LeftOut: return skin + QStringLiteral(" is left out: ") + reason + QLatin1Char('.');
    case Kind::FallBack:
        return QStringLiteral("The selected skin ") + quoted(skinName) + QStringLiteral(" (folder ") + folder +
               QStringLiteral(") cannot be used: ") + reason + QLatin1Char('.') + Paragraph +
               QStringLiteral("Tarvel shows its base skin instead.");
    case Kind::Unrecoverable:
        return skin + QStringLiteral(" cannot be used: ") + reason + QLatin1Char('.') + Paragraph +
               QStringLiteral("Tarvel cannot run without its base skin. Installing Tarvel again restores it.");
    }
    return reason;
}

SkinProblemReport reportProblems(const QList<SkinProblem>& problems) {
    SkinProblemReport out;
    for (const SkinProblem& p : problems) out.fatal = out.fatal || p.kind == SkinProblem::Kind::Unrecoverable;
    if (problems.size() <= 1) {
        if (!problems.isEmpty()) out.text = problems.first().message();
        return out;
    }
    out.text = QStringLiteral("There are problems with %1 skins.").arg(problems.size());
    for (qsizetype i = 0; i < problems.size() && i < ProblemsListed; ++i) out.text += Paragraph + problems[i].detail();
    if (problems.size() <= ProblemsListed) return out;
    out.text += Paragraph + QStringLiteral("%1 more are in the details.").arg(problems.size() - ProblemsListed);
    for (const SkinProblem& p : problems) out.details += (out.details.isEmpty() ? QString() : Paragraph) + p.detail();
    return out;
}
