#pragma once

#include <QString>

// The small key/value store the program records itself in (such as where it is installed), kept in the
// user's configuration folder. Keys are paths such as "\Software\Ostrabel\Tarvel"; their letter case and
// separators do not matter. Values the installation left (its version, its identifier at the maker's site)
// come from a read-only file beside the program and are read where the user's store has none.
class ConfigStore {
public:
    static QString defaultFile();          // $XDG_CONFIG_HOME/Tarvel/registry.ini
    static QString defaultInstallerFile(); // installer.ini beside the executable

    explicit ConfigStore(QString file = defaultFile(), QString installerFile = defaultInstallerFile());

    // False when the key is missing and may not be created, or when the store cannot be written.
    bool openKey(const QString& key, bool canCreate);
    void closeKey() { m_key.clear(); }

    bool valueExists(const QString& name) const;
    QString readString(const QString& name) const; // empty when missing
    bool writeString(const QString& name, const QString& value);
    bool deleteValue(const QString& name);

private:
    static QString normalizeKey(const QString& key);

    QString m_file;
    QString m_installerFile;
    QString m_key; // normalised, empty when closed
};
