#include "Autostart.h"

#include "AppPaths.h"
#include "formats/IniDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool safeEntryName(const QString& name) {
    static const QRegularExpression SafeName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return SafeName.match(name).hasMatch();
}

// GLib looks the program up before it turns "%%" into "%", so a program whose path holds a "%" is not found
// however it is written. Such a program is started by the shell instead, which gets the path as an argument
// and runs it as it stands: no part of it is read as shell syntax.
const QString Shell = QStringLiteral("/bin/sh");
const QString ForwardScript = QStringLiteral("exec \"$0\" \"$@\"");

bool hasControlCharacter(const QString& s) {
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

// One argument of an Exec value: "%" doubled; quoted when it holds a reserved character, with the characters
// that stay special inside quotes escaped by a backslash.
QString quoteExecArg(const QString& arg, bool always) {
    static const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needs = always || arg.isEmpty();
    // Blanks of every kind too: an unquoted one at the end would be trimmed off when the entry is read.
    for (QChar c : arg)
        if (Reserved.contains(c) || c.isSpace()) needs = true;
    QString a = arg;
    a.replace(QChar('%'), QStringLiteral("%%"));
    if (!needs) return a;
    QString q = QStringLiteral("\"");
    for (QChar c : a) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        q += c;
    }
    return q + '"';
}

// How an Exec value through the shell begins, before its string escapes.
QString shellPrefix() {
    return Shell + QStringLiteral(" -c ") + quoteExecArg(ForwardScript, true) + ' ';
}

// The escapes of every string value of a desktop entry, on top of the quoting of the Exec value.
QString escapeString(const QString& s) {
    QString out = s;
    return out.replace(QChar('\\'), QStringLiteral("\\\\"));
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

QStringList splitExec(const QString& s) {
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
    return argumentsFromExec(entry.readString(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"), {})).join(' ');
}

SaveResult Autostart::enable(const QString& name, const QString& commandLine) {
    if (!safeEntryName(name)) return SaveResult::failure(unsafeName());
    const QStringList arguments = splitCommandLine(commandLine);
    const std::optional<QString> exec = execLineFor(arguments);
    if (!exec) return SaveResult::failure(controlCharacters());
    if (!QFileInfo(m_folder).isDir()) QDir().mkpath(m_folder);
    // TryExec lets the desktop skip the entry once the program is gone, rather than fail at every log-in.
    QString program = arguments.value(0);
    program.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QStringLiteral("\nExec=") +
                         *exec + QStringLiteral("\nTryExec=") + program +
                         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    return SafeFile::write(entryFile(name), text.toUtf8());
}

bool Autostart::disable(const QString& name) {
    return safeEntryName(name) && QFile::remove(entryFile(name));
}

QStringList Autostart::splitCommandLine(const QString& commandLine) {
    if (QFileInfo(commandLine).isFile()) return {commandLine};
    QString program, rest;
    for (qsizetype i = commandLine.size() - 1; i > 0 && program.isEmpty(); --i) {
        if (commandLine[i] == ' ' && QFileInfo(commandLine.left(i)).isFile()) {
            program = commandLine.left(i);
            rest = commandLine.mid(i + 1);
        }
    }
    if (program.isEmpty()) {
        const qsizetype sp = commandLine.indexOf(' ');
        program = sp > 0 ? commandLine.left(sp) : commandLine;
        rest = sp > 0 ? commandLine.mid(sp + 1) : QString();
    }
    return QStringList{program} + rest.split(' ', Qt::SkipEmptyParts);
}

std::optional<QString> Autostart::execLineFor(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.first().isEmpty()) return std::nullopt;
    for (const QString& a : arguments)
        if (hasControlCharacter(a)) return std::nullopt;
    QString exec = arguments.first().contains('%') ? shellPrefix() : QString();
    exec += quoteExecArg(arguments.first(), true);
    for (qsizetype i = 1; i < arguments.size(); ++i) exec += ' ' + quoteExecArg(arguments[i], false);
    return escapeString(exec);
}

QStringList Autostart::argumentsFromExec(const QString& exec) {
    const QString unescaped = unescapeString(exec);
    QStringList args = splitExec(unescaped);
    if (unescaped.startsWith(shellPrefix()) && args.size() > 3 && args[0] == Shell && args[2] == ForwardScript)
        args.remove(0, 3);
    return args;
}

QString Autostart::controlCharacters() {
    return QCoreApplication::translate(
        "Autostart", "the program's path holds control characters, which a log-on start entry cannot carry");
}

QString Autostart::unsafeName() {
    return QCoreApplication::translate("Autostart", "the entry's name is not a plain file name");
}
