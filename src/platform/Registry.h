#pragma once

#include <QString>
#include <QStringList>

// The small machine-wide key/value store the program records itself in, kept in the user's configuration
// folder. Keys are paths such as "\Software\Ostrabel\Tarvel". The values of the start-up key
// "\Software\Microsoft\Windows\CurrentVersion\Run" are XDG autostart entries ("<name>.desktop") instead,
// so that the desktop starts the program at log-in.
class Registry {
public:
    static QString defaultStoreFile();   // $XDG_CONFIG_HOME/Tarvel/registry.ini
    static QString defaultAutostartDir(); // $XDG_CONFIG_HOME/autostart/
    static inline const QString RunKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

    explicit Registry(QString storeFile = defaultStoreFile(), QString autostartDir = defaultAutostartDir());

    // False when the key is missing and may not be created, or when the store cannot be written.
    bool openKey(const QString& key, bool canCreate);
    void closeKey();

    bool valueExists(const QString& name) const;
    QString readString(const QString& name) const; // empty when missing
    bool writeString(const QString& name, const QString& value);
    bool deleteValue(const QString& name);

    // Autostart mapping, exposed for tests: the command line stored in the Run key and the desktop entry's
    // Exec line.
    static QString execLineFor(const QString& commandLine);
    static QString commandLineFromExec(const QString& exec);

private:
    bool isRunKey() const;
    QString autostartFile(const QString& name) const;
    static QString normalizeKey(const QString& key);

    QString m_storeFile;
    QString m_autostartDir;
    QString m_key; // normalised, empty when closed
};
