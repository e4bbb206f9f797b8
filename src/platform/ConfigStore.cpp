/*
 * Stores values in an INI file with one section per key. The files are read again on each call, so
 * only the open key is held in between. openKey() has to succeed first: without an open key, reads
 * come back empty and writes fail. Reads fall back to the installer's file, while writes and
 * deletions touch only the user's.
 */
#include "ConfigStore.h"

#include "AppPaths.h"
#include "formats/IniDocument.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Lists the keys that exist, so that a key can be present before it has any value.
const QString KeysSection = QStringLiteral("Keys");
} // namespace

QString ConfigStore::defaultFile() {
    return AppPaths::registryFile();
}

QString ConfigStore::defaultInstallerFile() {
    return AppPaths::exeDir() + QStringLiteral("installer.ini");
}

ConfigStore::ConfigStore(QString file, QString installerFile)
    : m_file(std::move(file)), m_installerFile(std::move(installerFile)) {}

// "\Software/Ostrabel\" becomes "software\ostrabel", which names both the section and its entry
// under Keys. A key made only of separators ends up empty, and openKey() refuses it.
QString ConfigStore::normalizeKey(const QString& key) {
    QString k = key;
    k.replace('/', '\\');
    while (k.startsWith('\\')) k.remove(0, 1);
    while (k.endsWith('\\')) k.chop(1);
    return k.toLower();
}

bool ConfigStore::openKey(const QString& key, bool canCreate) {
    // Closed first, so that a failed open does not leave later writes going to the previous key.
    m_key.clear();
    const QString k = normalizeKey(key);
    if (k.isEmpty()) return false;
    IniDocument doc;
    // A store that cannot be read (damaged, or over the size limit) is never replaced: it may hold other keys.
    if (!doc.loadForUpdate(m_file)) return false;
    if (!doc.valueExists(KeysSection, k)) {
        if (!canCreate) return false;
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        doc.writeString(KeysSection, k, QStringLiteral("1"));
        if (!doc.save(m_file)) return false;
    }
    m_key = k;
    return true;
}

bool ConfigStore::valueExists(const QString& name) const {
    if (m_key.isEmpty()) return false;
    return IniDocument(m_file).valueExists(m_key, name) ||
           (!m_installerFile.isEmpty() && IniDocument(m_installerFile).valueExists(m_key, name));
}

QString ConfigStore::readString(const QString& name) const {
    if (m_key.isEmpty()) return {};
    const IniDocument own(m_file);
    // Existence decides, not content: an empty value of the user's own still hides the
    // installer's.
    if (own.valueExists(m_key, name) || m_installerFile.isEmpty()) return own.readString(m_key, name, {});
    return IniDocument(m_installerFile).readString(m_key, name, {});
}

bool ConfigStore::writeString(const QString& name, const QString& value) {
    IniDocument doc;
    if (m_key.isEmpty() || !doc.loadForUpdate(m_file)) return false;
    doc.writeString(m_key, name, value);
    return bool(doc.save(m_file));
}

bool ConfigStore::deleteValue(const QString& name) {
    IniDocument doc;
    if (m_key.isEmpty() || !doc.loadForUpdate(m_file) || !doc.valueExists(m_key, name)) return false;
    // The installer's value of that name, if there is one, shows through again from here on.
    doc.deleteKey(m_key, name);
    return bool(doc.save(m_file));
}
