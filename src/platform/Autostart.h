#pragma once

#include <QString>

// Starting a program when the user logs in: one XDG autostart entry ("<name>.desktop") per name.
class Autostart {
public:
    static QString defaultFolder(); // $XDG_CONFIG_HOME/autostart/

    explicit Autostart(QString folder = defaultFolder());

    bool isEnabled(const QString& name) const;
    // The command line the entry runs; empty when there is none.
    QString commandLine(const QString& name) const;
    // Writes the entry; `commandLine` is the program's path, unquoted, then its arguments. Names that could
    // leave the folder are refused.
    bool enable(const QString& name, const QString& commandLine);
    bool disable(const QString& name);

    // The entry's Exec line for a command line, quoted as desktop entries require, and back.
    static QString execLineFor(const QString& commandLine);
    static QString commandLineFromExec(const QString& exec);

private:
    QString entryFile(const QString& name) const;
    QString m_folder;
};
