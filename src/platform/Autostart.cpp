#include "Autostart.h"

#include "AppPaths.h"
#include "formats/IniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

bool safeEntryName(const QString& name) {
    static const QRegularExpression SafeName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return SafeName.match(name).hasMatch();
}

// Quoting of one argument of a desktop entry's Exec key, then the general escaping of string values.
QString quoteExecArg(const QString& arg, bool always) {
    static const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needs = always || arg.isEmpty();
    for (QChar c : arg)
        if (Reserved.contains(c)) needs = true;
    QString a = arg;
    a.replace(QChar('%'), QStringLiteral("%%"));
    if (needs) {
        QString q;
        for (QChar c : a) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
            q += c;
        }
        a = '"' + q + '"';
    }
    QString out;
    for (QChar c : a) {
        if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (c == '\n')
            out += QStringLiteral("\\n");
        else if (c == '\r')
            out += QStringLiteral("\\r");
        else if (c == '\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

QString unescapeString(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            if (n == 's')
                out += ' ';
            else if (n == 'n')
                out += '\n';
            else if (n == 't')
                out += '\t';
            else if (n == 'r')
                out += '\r';
            else
                out += n;
        } else {
            out += s[i];
        }
    }
    return out;
}

QStringList splitExec(const QString& exec) {
    const QString s = unescapeString(exec);
    QStringList args;
    QString cur;
    bool inQuote = false, have = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inQuote) {
            if (c == '\\' && i + 1 < s.size())
                cur += s[++i];
            else if (c == '"')
                inQuote = false;
            else
                cur += c;
        } else if (c == '"') {
            inQuote = have = true;
        } else if (c == ' ' || c == '\t') {
            if (have) args << cur;
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have) args << cur;
    for (QString& a : args) a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

} // namespace

QString Autostart::defaultFolder() {
    return AppPaths::autostartFolder();
}

Autostart::Autostart(QString folder) : m_folder(std::move(folder)) {
    if (!m_folder.endsWith('/')) m_folder += '/';
}

QString Autostart::entryFile(const QString& name) const {
    return m_folder + name + QStringLiteral(".desktop");
}

bool Autostart::isEnabled(const QString& name) const {
    return safeEntryName(name) && QFileInfo::exists(entryFile(name));
}

QString Autostart::commandLine(const QString& name) const {
    if (!safeEntryName(name)) return {};
    const IniDocument entry(entryFile(name));
    return commandLineFromExec(entry.readString(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"), {}));
}

bool Autostart::enable(const QString& name, const QString& commandLine) {
    if (!safeEntryName(name)) return false;
    if (!QFileInfo(m_folder).isDir() && !QDir().mkpath(m_folder)) return false;
    QSaveFile f(entryFile(name));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QStringLiteral("\nExec=") +
                         execLineFor(commandLine) +
                         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    f.write(text.toUtf8());
    return f.commit();
}

bool Autostart::disable(const QString& name) {
    return safeEntryName(name) && QFile::remove(entryFile(name));
}

QString Autostart::execLineFor(const QString& commandLine) {
    // The stored command line is the program's path, unquoted, then its arguments. The path may hold blanks:
    // take the longest leading part that names an existing file.
    QString program = commandLine;
    QString rest;
    if (!QFileInfo(commandLine).isFile()) {
        for (qsizetype i = commandLine.size() - 1; i > 0; --i) {
            if (commandLine[i] != ' ') continue;
            if (QFileInfo(commandLine.left(i)).isFile()) {
                program = commandLine.left(i);
                rest = commandLine.mid(i + 1);
                break;
            }
        }
        if (program == commandLine) {
            const qsizetype sp = commandLine.indexOf(' ');
            if (sp > 0) {
                program = commandLine.left(sp);
                rest = commandLine.mid(sp + 1);
            }
        }
    }
    QString exec = quoteExecArg(program, true);
    for (const QString& a : rest.split(' ', Qt::SkipEmptyParts)) exec += ' ' + quoteExecArg(a, false);
    return exec;
}

QString Autostart::commandLineFromExec(const QString& exec) {
    return splitExec(exec).join(' ');
}
