/*
 * Keeps named string values under one open key at a time: openKey() picks the key, and while none
 * is open the value calls return false or an empty string. Ordinary keys are sections of one ini
 * file, which a value call loads anew and saves again after a change. The start-up key is diverted
 * to one desktop entry file per value, where a command line is quoted into an Exec line on
 * writing, and split and joined again on reading.
 */
#include "Registry.h"

#include "AppPaths.h"
#include "IniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString KeysSection = QStringLiteral("Keys");

// The name becomes a file name in the autostart folder: with no slash allowed and a letter or
// digit first, it cannot be a path such as ../x or a hidden file.
bool safeEntryName(const QString& name) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return ok.match(name).hasMatch();
}

// Quoting of one argument of a desktop entry's Exec key, then the general escaping of string values.
QString quoteExecArg(const QString& arg, bool always) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needs = always || arg.isEmpty();
    for (QChar c : arg)
        if (reserved.contains(c)) needs = true;
    QString a = arg;
    // A single % begins a field code in Exec, so a literal one is doubled.
    a.replace(QChar('%'), QStringLiteral("%%"));
    if (needs) {
        QString q;
        for (QChar c : a) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
            q += c;
        }
        a = '"' + q + '"';
    }
    // This pass comes last because it must also escape the backslashes the quoting has just added:
    // a$b becomes "a\$b" and then "a\\$b".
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
            if (n == 's') out += ' ';
            else if (n == 'n') out += '\n';
            else if (n == 't') out += '\t';
            else if (n == 'r') out += '\r';
            else out += n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Takes the layers off in the reverse order of quoteExecArg(): string escapes, then quotes, then
// doubled percent signs.
QStringList splitExec(const QString& exec) {
    const QString s = unescapeString(exec);
    QStringList args;
    QString cur;
    bool inQuote = false, have = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inQuote) {
            if (c == '\\' && i + 1 < s.size()) cur += s[++i];
            else if (c == '"') inQuote = false;
            else cur += c;
        } else if (c == '"') {
            // Setting `have` at the opening quote makes "" count as an empty argument instead of
            // vanishing.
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

QString Registry::defaultStoreFile() { return AppPaths::configDir() + QStringLiteral("registry.ini"); }

QString Registry::defaultAutostartDir() {
    return AppPaths::configHome() + QStringLiteral("/autostart/");
}

Registry::Registry(QString storeFile, QString autostartDir)
    : m_storeFile(std::move(storeFile)), m_autostartDir(std::move(autostartDir)) {
    // autostartFile() appends the name directly, so the folder must end in a slash.
    if (!m_autostartDir.endsWith('/')) m_autostartDir += '/';
}

// Makes different spellings of a key compare equal: /Software/App/ and \software\app both become
// software\app.
QString Registry::normalizeKey(const QString& key) {
    QString k = key;
    k.replace('/', '\\');
    while (k.startsWith('\\')) k.remove(0, 1);
    while (k.endsWith('\\')) k.chop(1);
    return k.toLower();
}

bool Registry::isRunKey() const { return m_key == normalizeKey(RunKey); }

QString Registry::autostartFile(const QString& name) const { return m_autostartDir + name + QStringLiteral(".desktop"); }

bool Registry::openKey(const QString& key, bool canCreate) {
    // Cleared first, so that a failed open leaves no key open rather than the previous one.
    m_key.clear();
    const QString k = normalizeKey(key);
    if (k.isEmpty()) return false;
    if (k == normalizeKey(RunKey)) {
        if (!QFileInfo(m_autostartDir).isDir() && !(canCreate && QDir().mkpath(m_autostartDir))) return false;
        m_key = k;
        return true;
    }
    IniDocument doc(m_storeFile);
    // A key exists by its mark in the Keys section, so one without values can still be opened. Its
    // values go into a section named after the key.
    if (!doc.valueExists(KeysSection, k)) {
        if (!canCreate) return false;
        QDir().mkpath(QFileInfo(m_storeFile).absolutePath());
        doc.writeString(KeysSection, k, QStringLiteral("1"));
        if (!doc.save(m_storeFile)) return false;
    }
    m_key = k;
    return true;
}

void Registry::closeKey() { m_key.clear(); }

bool Registry::valueExists(const QString& name) const {
    if (m_key.isEmpty()) return false;
    if (isRunKey()) return safeEntryName(name) && QFileInfo::exists(autostartFile(name));
    return IniDocument(m_storeFile).valueExists(m_key, name);
}

QString Registry::readString(const QString& name) const {
    if (m_key.isEmpty()) return {};
    if (isRunKey()) {
        if (!safeEntryName(name)) return {};
        const IniDocument entry(autostartFile(name));
        return commandLineFromExec(entry.readString(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"), {}));
    }
    return IniDocument(m_storeFile).readString(m_key, name, {});
}

bool Registry::writeString(const QString& name, const QString& value) {
    if (m_key.isEmpty()) return false;
    if (isRunKey()) {
        if (!safeEntryName(name)) return false;
        // An older entry stays as it was until commit() replaces it; commit() also returns false
        // when the write before it failed.
        QSaveFile f(autostartFile(name));
        if (!f.open(QIODevice::WriteOnly)) return false;
        const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name +
                             QStringLiteral("\nExec=") + execLineFor(value) +
                             QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
        f.write(text.toUtf8());
        return f.commit();
    }
    IniDocument doc(m_storeFile);
    doc.writeString(m_key, name, value);
    return doc.save(m_storeFile);
}

bool Registry::deleteValue(const QString& name) {
    if (m_key.isEmpty()) return false;
    if (isRunKey()) return safeEntryName(name) && QFile::remove(autostartFile(name));
    IniDocument doc(m_storeFile);
    // A missing value gives false without saving the store.
    if (!doc.valueExists(m_key, name)) return false;
    doc.deleteKey(m_key, name);
    return doc.save(m_storeFile);
}

QString Registry::execLineFor(const QString& commandLine) {
    // The stored command line is the program's path, unquoted, then its arguments. The path may hold blanks:
    // take the longest leading part that names an existing file.
    QString program = commandLine;
    QString rest;
    if (!QFileInfo(commandLine).isFile()) {
        // Runs from the end, so the first hit is the longest: if /opt/my app/run is a file,
        // /opt/my app/run -tray is cut before -tray and becomes "/opt/my app/run" -tray.
        for (qsizetype i = commandLine.size() - 1; i > 0; --i) {
            if (commandLine[i] != ' ') continue;
            if (QFileInfo(commandLine.left(i)).isFile()) {
                program = commandLine.left(i);
                rest = commandLine.mid(i + 1);
                break;
            }
        }
        // Still the whole line, so no leading part names a file: the first blank then ends the
        // program.
        if (program == commandLine) {
            const qsizetype sp = commandLine.indexOf(' ');
            if (sp > 0) {
                program = commandLine.left(sp);
                rest = commandLine.mid(sp + 1);
            }
        }
    }
    QString exec = quoteExecArg(program, true);
    // Runs of blanks between arguments collapse here, and a quote in them is an ordinary character
    // that groups nothing.
    for (const QString& a : rest.split(' ', Qt::SkipEmptyParts)) exec += ' ' + quoteExecArg(a, false);
    return exec;
}

// The join drops the quoting, so a path with blanks comes back bare, the form execLineFor() takes.
QString Registry::commandLineFromExec(const QString& exec) { return splitExec(exec).join(' '); }
