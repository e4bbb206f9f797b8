/*
 * Works out where the settings live and keeps those files fit to load. The per-user paths all
 * derive from configHome(), so they move together with it. Asking for the options file can also
 * create it: the user's copy is seeded the first time the install folder turns out to be
 * read-only.
 */
#include "AppPaths.h"

#include "formats/IniDocument.h"
#include "formats/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

QString exeDir() {
    QString d = QCoreApplication::applicationDirPath();
    if (!d.endsWith('/')) d += '/';
    return d;
}

QString configHome() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return d.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : d;
}

QString configDir() {
    return configHome() + QStringLiteral("/Tarvel/");
}

QString registryFile() {
    return configDir() + QStringLiteral("registry.ini");
}

QString autostartFolder() {
    return configHome() + QStringLiteral("/autostart/");
}

QString optionsFile(const QString& installDir) {
    const QFileInfo dirInfo(installDir);
    const QFileInfo fileInfo(installDir + QStringLiteral("Tarvel.ini"));
    // Both must allow writing: a read-only Tarvel.ini in a writable folder still sends the
    // settings to the user's folder, while one that is not there yet counts as writable.
    return optionsFile(installDir, dirInfo.isWritable() && (!fileInfo.exists() || fileInfo.isWritable()));
}

QString optionsFile(const QString& installDir, bool installWritable) {
    const QString installed = installDir + QStringLiteral("Tarvel.ini");
    if (installWritable) return installed;

    const QString user = configDir() + QStringLiteral("Tarvel.ini");
    if (!QFileInfo::exists(user)) {
        QDir().mkpath(configDir());
        QFile::copy(installed, user);
        // The copy takes over the installed file's permissions, which may be read-only, so the
        // owner must be given write access before settings can be saved.
        QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return user;
}

void removeSaveLeftovers(const QString& optionsFile) {
    for (const QString& file : {optionsFile, registryFile(), autostartFolder() + QStringLiteral("Tarvel.desktop")})
        SafeFile::removeLeftovers(file);
}

std::optional<QString> setAsideIfDamaged(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile()) return std::nullopt;
    // A file over the limit counts as damaged by size alone and is not read. A smaller one that
    // cannot be read stays where it is, since nothing is known of its contents.
    if (info.size() <= IniDocument::MaxFileSize) {
        const std::optional<QByteArray> bytes = SafeFile::read(file, IniDocument::MaxFileSize);
        if (!bytes || IniDocument::makesSense(*bytes)) return std::nullopt;
    }
    const QString aside = file + QStringLiteral(".damaged");
    // Neither copy() nor rename() replaces an existing file, so an older one has to go first.
    QFile::remove(aside);
    // A link stays where it is, and the file it names keeps its place: what it held goes aside as a copy, and the
    // fresh settings go through the link.
    if (!(info.isSymLink() ? QFile::copy(file, aside) : QFile::rename(file, aside))) return std::nullopt;
    return aside;
}

} // namespace AppPaths
