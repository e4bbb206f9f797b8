#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "formats/SafeFile.h"

// Starting a program when the user logs in: one XDG autostart entry ("<name>.desktop") per name.
class Autostart {
public:
    static QString defaultFolder(); // $XDG_CONFIG_HOME/autostart/

    explicit Autostart(QString folder = defaultFolder());

    bool isEnabled(const QString& name) const;
    // The command line the entry runs; empty when there is none.
    QString commandLine(const QString& name) const;
    // Writes the entry; `commandLine` is the program's path, unquoted, then its arguments. Names that could
    // leave the folder are refused, and so are command lines that no entry can carry (controlCharacters()).
    SaveResult enable(const QString& name, const QString& commandLine);
    bool disable(const QString& name);

    // A command line as the program's path and its arguments: the path is the longest leading part that names
    // an existing file, since it may hold blanks.
    static QStringList splitCommandLine(const QString& commandLine);
    // The entry's Exec value for a program and its arguments, quoted and escaped as desktop entries require;
    // nothing when an argument holds a control character, which desktop entries forbid.
    static std::optional<QString> execLineFor(const QStringList& arguments);
    // The program and its arguments an Exec value runs.
    static QStringList argumentsFromExec(const QString& exec);

    static QString controlCharacters();
    static QString unsafeName();

private:
    QString entryFile(const QString& name) const;
    QString m_folder;
};
