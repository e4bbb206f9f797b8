#include "IniDocument.h"

#include "NumberFormat.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decode(const QByteArray& bytes) {
    // The system code page here is UTF-8; files made elsewhere in a single-byte code page still read.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xfeff))) text.remove(0, 1);
    return text;
}

} // namespace

IniDocument::IniDocument(const QString& fileName) {
    load(fileName);
}

bool IniDocument::load(const QString& fileName) {
    m_sections.clear();
    if (fileName.isEmpty()) return false;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.size() > MaxFileSize) return false;
    parse(f.read(MaxFileSize));
    return true;
}

void IniDocument::parse(const QByteArray& bytes) {
    m_sections.clear();
    const QString text = decode(bytes);
    Section* current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        pos = end;
        if (pos < n && text[pos] == '\r') ++pos;
        if (pos < n && text[pos] == '\n') ++pos;

        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = findSection(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        if (!current) continue; // text before the first section is not kept
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            current->entries.append(Entry{line, QString(), false});
        else
            current->entries.append(Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), true});
    }
}

QByteArray IniDocument::serialize() const {
    QString out;
    for (const Section& s : m_sections) {
        out += '[' + s.name + "]\r\n";
        for (const Entry& e : s.entries) {
            out += e.key;
            if (e.hasValue) out += '=' + e.value;
            out += QStringLiteral("\r\n");
        }
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

bool IniDocument::save(const QString& fileName) const {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = serialize();
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    for (const Section& s : m_sections)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    for (Section& s : m_sections)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

const IniDocument::Entry* IniDocument::findEntry(const Section& s, const QString& key) {
    for (const Entry& e : s.entries)
        if (e.hasValue && sameName(e.key, key)) return &e;
    return nullptr;
}

bool IniDocument::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniDocument::valueExists(const QString& section, const QString& key) const {
    return value(section, key).has_value();
}

QStringList IniDocument::sections() const {
    QStringList out;
    for (const Section& s : m_sections) out << s.name;
    return out;
}

QStringList IniDocument::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (e.hasValue) out << e.key;
    return out;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    if (const Section* s = findSection(section))
        if (const Entry* e = findEntry(*s, key)) return e->value;
    return std::nullopt;
}

QString IniDocument::readString(const QString& section, const QString& key, const QString& def) const {
    return value(section, key).value_or(def);
}

qint32 IniDocument::readInteger(const QString& section, const QString& key, qint32 def) const {
    const auto v = value(section, key);
    if (!v) return def;
    return parseIniInteger(*v).value_or(def);
}

bool IniDocument::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniDocument::readFloat(const QString& section, const QString& key, double def) const {
    const auto v = value(section, key);
    if (!v) return def;
    return parseLocaleFloat(*v).value_or(def);
}

void IniDocument::writeString(const QString& section, const QString& key, const QString& rawValue) {
    // A line break inside a value would start a new line, and so inject keys or sections.
    QString value = rawValue;
    value.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Entry& e : s->entries)
        if (e.hasValue && sameName(e.key, key)) {
            e.value = value;
            return;
        }
    s->entries.append(Entry{key, value, true});
}

void IniDocument::writeInteger(const QString& section, const QString& key, qint32 value) {
    writeString(section, key, QString::number(value));
}

void IniDocument::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniDocument::writeFloat(const QString& section, const QString& key, double value) {
    writeString(section, key, formatGeneral(value, 15));
}

void IniDocument::eraseSection(const QString& section) {
    m_sections.removeIf([&](const Section& s) { return sameName(s.name, section); });
}

void IniDocument::deleteKey(const QString& section, const QString& key) {
    if (Section* s = findSection(section))
        s->entries.removeIf([&](const Entry& e) { return e.hasValue && sameName(e.key, key); });
}
