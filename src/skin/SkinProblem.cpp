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
    const QString skin =
        QStringLiteral("The skin ") + quoted(skinName) + QStringLiteral(" (folder ") + folder + QStringLiteral(")");
    switch (kind) {
    case Kind::WrongVersion: return versionMessage(skinName, version);
    case Kind::LeftOut:
        return QStringLiteral("There is a problem with one of the skins.") + Paragraph + skin +
               QStringLiteral(" is left out: ") + reason + QLatin1Char('.');
    case Kind::FallBack:
        return QStringLiteral("There is a problem with one of the skins.") + Paragraph +
               QStringLiteral("The selected skin ") + quoted(skinName) + QStringLiteral(" (folder ") + folder +
               QStringLiteral(") cannot be used: ") + reason + QLatin1Char('.') + Paragraph +
               QStringLiteral("Tarvel shows its base skin instead.");
    case Kind::Unrecoverable:
        return QStringLiteral("There is an unrecoverable problem with the skin ") + quoted(skinName) +
               QLatin1Char('.') + Paragraph + skin + QStringLiteral(" cannot be used: ") + reason + QLatin1Char('.') +
               Paragraph +
               QStringLiteral("Tarvel cannot run without its base skin. Installing Tarvel again restores it.");
    }
    return reason;
}
