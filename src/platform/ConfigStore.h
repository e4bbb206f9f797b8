#pragma once

#include <QString>

// The small key/value store the program records itself in (such as where it is installed), kept in the
// user's configuration folder. Keys are paths such as "\Software\Ostrabel\Tarvel"; their letter case and
// separators do not matter.
class ConfigStore {
public:
    static QString defaultFile(); // $XDG_CONFIG_HOME/Tarvel/registry.ini

    explicit ConfigStore(QString file = defaultFile());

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
    QString m_key; // normalised, empty when closed
};
