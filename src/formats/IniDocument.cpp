/*
 * Reads an INI file into memory, looks up and changes values by section and key, and writes the
 * result back. parse() decodes the bytes into one text and keeps sections and entries as 32-bit
 * spans into it, the entries of a section linked in the order they were added. Two hash indexes,
 * fed with case-folded hashes, answer the look-ups by position. Edits append text and mark what is
 * erased instead of removing it, so positions stay valid; after an erasure the indexes are
 * rebuilt. serialize() writes only what is still live, so comments and text before the first
 * section do not survive a save.
 */
#include "IniDocument.h"

#include "NumberFormat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A hash that names equal without regard to letter case share: each code point folded as the comparison
// folds it.
quint32 foldedHash(QStringView s, quint32 seed) {
    quint32 h = 2166136261u ^ seed;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        // ASCII letters are folded by hand, which spares the Unicode look-up for ordinary names.
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        } else {
            // A surrogate pair is folded as the one code point it encodes, and the increment of i
            // steps over its second half. A surrogate without a partner goes on as it is.
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ quint32(c)) * 16777619u;
    }
    return h;
}

// The section number goes in as the seed. Both multipliers are odd, so no step merges two states:
// the same key in two different sections never gets the same hash.
quint32 entryHash(qint32 section, QStringView key) {
    return foldedHash(key, quint32(section) * 0x9e3779b1u);
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Line by line: UTF-8 where a line is valid UTF-8, Latin-1 where it is not. Line ends are ASCII in both, so
// the bytes can be split before they are decoded.
QString decodeLines(QByteArrayView bytes) {
    if (bytes.isValidUtf8()) return QString::fromUtf8(bytes);
    // Each line is decoded on its own, so a byte order mark at the start of one must stay as text;
    // the file's own mark is already cut off in decode().
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text(bytes.size(), Qt::Uninitialized); // neither decoding makes more characters than bytes
    QChar* out = text.data();
    const qsizetype n = bytes.size();
    for (qsizetype pos = 0; pos < n;) {
        qsizetype end = pos;
        while (end < n && !isLineEnd(bytes[end])) ++end;
        const QByteArrayView line = bytes.sliced(pos, end - pos);
        if (line.isValidUtf8()) {
            out = utf8.appendToBuffer(out, line);
        } else {
            for (char c : line) *out++ = QLatin1Char(c);
        }
        // Line ends are copied one for one, and pos moves past them; this is also what carries the
        // loop over empty lines.
        for (pos = end; pos < n && isLineEnd(bytes[pos]); ++pos) *out++ = QLatin1Char(bytes[pos]);
    }
    // The buffer was sized for one character per byte. A two-byte UTF-8 letter fills one, so the
    // unused end is cut off here.
    text.truncate(out - text.data());
    return text;
}

// UTF-16 after its mark. A surrogate without its partner cannot be written as UTF-8: it becomes the
// replacement character here, so that what is read is what a save writes.
QString decodeUtf16(QByteArrayView bytes, QStringDecoder::Encoding encoding) {
    QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf16(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A complete pair is skipped as a whole; otherwise its second half would look like a lone
        // surrogate in the next round.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// The mark is removed in each case: left in the text, it would stand before the first '[' and that
// line would not be taken for a section.
QString decode(const QByteArray& bytes) {
    const QByteArrayView view(bytes);
    if (view.startsWith("\xff\xfe")) return decodeUtf16(view.sliced(2), QStringDecoder::Utf16LE);
    if (view.startsWith("\xfe\xff")) return decodeUtf16(view.sliced(2), QStringDecoder::Utf16BE);
    return decodeLines(view.startsWith("\xef\xbb\xbf") ? view.sliced(3) : view);
}

} // namespace

IniDocument::IniDocument(const QString& fileName) {
    load(fileName);
}

// The indexes hold positions in the lists, and the lists hold positions in the text, so all five
// are emptied together.
void IniDocument::clear() {
    m_text.clear();
    m_sections.clear();
    m_entries.clear();
    m_sectionIndex.clear();
    m_entryIndex.clear();
}

// The old content goes before the file is read, so a failed load leaves an empty document.
bool IniDocument::load(const QString& fileName) {
    clear();
    if (fileName.isEmpty()) return false;
    const std::optional<QByteArray> bytes = SafeFile::read(fileName, MaxFileSize);
    if (!bytes) return false;
    parse(*bytes);
    return true;
}

// False means that something is there but could not be read, and that saving this document would
// replace it.
bool IniDocument::loadForUpdate(const QString& fileName) {
    // A dangling link counts as missing: the save creates the file it names.
    return load(fileName) || !QFileInfo::exists(fileName);
}

// One pass over the decoded text. Nothing is copied out of it: names and lines are stored as
// spans.
void IniDocument::parse(const QByteArray& bytes) {
    clear();
    m_text = decode(bytes);
    const QChar* t = m_text.constData();
    const qint32 n = qint32(std::min<qsizetype>(m_text.size(), std::numeric_limits<qint32>::max()));
    const auto trimmed = [t](qint32 from, qint32 to) {
        while (from < to && t[from].isSpace()) ++from;
        while (to > from && t[to - 1].isSpace()) --to;
        return Span{from, to - from};
    };
    qint32 current = -1;
    for (qint32 pos = 0; pos < n;) {
        qint32 end = pos;
        while (end < n && t[end] != '\n' && t[end] != '\r') ++end;
        // CR, LF and CR LF each end one line.
        const Span line = trimmed(pos, end);
        pos = end;
        if (pos < n && t[pos] == '\r') ++pos;
        if (pos < n && t[pos] == '\n') ++pos;

        if (line.len == 0 || t[line.pos] == ';') continue;
        if (line.len >= 2 && t[line.pos] == '[' && t[line.pos + line.len - 1] == ']') {
            const Span name = trimmed(line.pos + 1, line.pos + line.len - 1);
            // A name seen before gives its existing section, so the entries of a section written
            // twice end up in one.
            current = sectionFor(name);
            continue;
        }
        if (current < 0) continue; // text before the first section is not kept
        // The position counts from the start of the trimmed line, and only the first '='
        // separates: "a=b=c" gives 1, key "a" and value "b=c".
        addEntry(current, line, qint32(text(line).indexOf('=')));
    }
    // What a growing list reserved beyond its end goes back.
    m_sections.squeeze();
    m_entries.squeeze();
}

bool IniDocument::makesSense(const QByteArray& bytes) {
    if (bytes.size() > MaxFileSize) return false;
    // Text holds no NUL byte, but for UTF-16.
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
    // In UTF-16 every ASCII character has a zero byte, so the test would refuse sound files.
    if (!utf16 && bytes.contains('\0')) return false;
    IniDocument doc;
    doc.parse(bytes);
    if (!doc.m_sections.isEmpty()) return true;
    // Without a section, only blanks and comments: an empty file, not a damaged one.
    const QStringList lines = doc.m_text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    // parse() drops text before the first section silently, so the lines are looked at again here:
    // a lone "abc" makes the answer false.
    return std::all_of(lines.begin(), lines.end(), [](const QString& line) {
        const QString t = line.trimmed();
        return t.isEmpty() || t.startsWith(QLatin1Char(';'));
    });
}

// Entries come out normalised, "a = b" as "a=b", with CR LF line ends and a blank line after each
// section, in UTF-8 without a mark.
QByteArray IniDocument::serialize() const {
    QString out;
    out.reserve(m_text.size() + 8 * m_entries.size() + 8 * m_sections.size());
    for (qint32 s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].erased) continue;
        out += QLatin1Char('[');
        out += text(m_sections[s].name);
        out += QLatin1String("]\r\n");
        forEachEntry(s, [&](const Entry& e) {
            out += keyOf(e);
            if (e.hasValue()) {
                out += QLatin1Char('=');
                out += valueOf(e);
            }
            out += QLatin1String("\r\n");
        });
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

SaveResult IniDocument::save(const QString& fileName) const {
    return SafeFile::write(fileName, serialize());
}

// The view points into m_text, so it must be copied before a store(), which may move that text.
QStringView IniDocument::keyOf(const Entry& e) const {
    if (!e.hasValue()) return text(e.line);
    // For "a = b" equals is 2: the span holds "a " and the loop cuts it to "a".
    QStringView key = text(Span{e.line.pos, e.equals});
    while (!key.isEmpty() && key.back().isSpace()) key.chop(1);
    return key;
}

// Only the front is stripped, since parse() has already trimmed the end of the line.
QStringView IniDocument::valueOf(const Entry& e) const {
    if (!e.hasValue()) return {};
    QStringView value = text(Span{e.line.pos + e.equals + 1, e.line.len - e.equals - 1});
    while (!value.isEmpty() && value.front().isSpace()) value = value.sliced(1);
    return value;
}

// Text is only ever appended, never overwritten, so spans handed out earlier stay right even when
// the string is reallocated.
IniDocument::Span IniDocument::store(QStringView s) {
    // Positions are 32-bit: a document this large is not a settings file, and what does not fit stays empty.
    if (m_text.size() + s.size() > std::numeric_limits<qint32>::max()) return Span{};
    const Span span{qint32(m_text.size()), qint32(s.size())};
    m_text += s;
    return span;
}

// Entries of one section need not be neighbours in m_entries, hence the links. Deleted entries
// stay linked with section -1, and the test skips them.
template <class Visit> void IniDocument::forEachEntry(qint32 section, Visit visit) const {
    for (qint32 e = m_sections[section].first; e >= 0; e = m_entries[e].next)
        if (m_entries[e].section == section) visit(m_entries[e]);
}

qint32 IniDocument::findSection(QStringView name) const {
    return m_sectionIndex.find(foldedHash(name, 0), [&](qint32 s) { return sameName(text(m_sections[s].name), name); });
}

// Different keys can share a hash, so section and name are both compared. Gives -1 when there is
// no such key.
qint32 IniDocument::findEntry(qint32 section, QStringView key) const {
    return m_entryIndex.find(entryHash(section, key), [&](qint32 e) {
        return m_entries[e].section == section && sameName(keyOf(m_entries[e]), key);
    });
}

// Does not look for the name itself: the caller must know from findSection() that it is missing,
// as the index may not hold two matching positions.
qint32 IniDocument::addSection(Span name) {
    const qint32 s = qint32(m_sections.size());
    m_sections.append(Section{name});
    m_sectionIndex.insert(foldedHash(text(name), 0), s);
    return s;
}

qint32 IniDocument::sectionFor(Span name) {
    const qint32 next = qint32(m_sections.size());
    // The index takes the number of the new section before the section exists. That works because
    // the comparison is asked only about positions already in the index, and the append follows at
    // once.
    const qint32 s = m_sectionIndex.findOrInsert(foldedHash(text(name), 0), next, [&](qint32 other) {
        return sameName(text(m_sections[other].name), text(name));
    });
    if (s == next) m_sections.append(Section{name});
    return s;
}

// With entries 0 and 2 in one section and 1 in another, the first has first 0, last 2, and entry 0
// links to 2. The entry must be in the list before indexEntry() reads it.
void IniDocument::addEntry(qint32 section, Span line, qint32 equals) {
    const qint32 e = qint32(m_entries.size());
    m_entries.append(Entry{line, equals, section});
    Section& s = m_sections[section];
    if (s.last >= 0)
        m_entries[s.last].next = e;
    else
        s.first = e;
    s.last = e;
    indexEntry(e);
}

void IniDocument::indexEntry(qint32 e) {
    // Only the first of keys written twice is found, as it always was.
    const Entry& entry = m_entries[e];
    // A line without a value is not indexed, so no look-up finds it, but it stays in the chain and
    // is saved.
    if (!entry.hasValue()) return;
    const QStringView key = keyOf(entry);
    m_entryIndex.findOrInsert(entryHash(entry.section, key), e, [&](qint32 other) {
        return m_entries[other].section == entry.section && sameName(keyOf(m_entries[other]), key);
    });
}

// HashIndex cannot remove a single position, so both tables are filled anew. Going upwards through
// the entries lets the first of duplicate keys win again, as in parse().
void IniDocument::rebuildIndexes() {
    m_sectionIndex.clear();
    m_entryIndex.clear();
    for (qint32 s = 0; s < m_sections.size(); ++s)
        if (!m_sections[s].erased) m_sectionIndex.insert(foldedHash(text(m_sections[s].name), 0), s);
    for (qint32 e = 0; e < m_entries.size(); ++e)
        if (m_entries[e].section >= 0 && !m_sections[m_entries[e].section].erased) indexEntry(e);
}

bool IniDocument::sectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniDocument::valueExists(const QString& section, const QString& key) const {
    const qint32 s = findSection(section);
    return s >= 0 && findEntry(s, key) >= 0;
}

QStringList IniDocument::sections() const {
    QStringList out;
    for (const Section& s : m_sections)
        if (!s.erased) out << text(s.name).toString();
    return out;
}

// A key written twice is listed twice; an unknown section gives an empty list.
QStringList IniDocument::keys(const QString& section) const {
    QStringList out;
    const qint32 s = findSection(section);
    if (s >= 0)
        forEachEntry(s, [&](const Entry& e) {
            if (e.hasValue()) out << keyOf(e).toString();
        });
    return out;
}

// Nothing is returned only for a missing section or key. "key=" gives an empty string, so
// readString() does not fall back to its default there.
std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const qint32 s = findSection(section);
    const qint32 e = s >= 0 ? findEntry(s, key) : -1;
    if (e < 0) return std::nullopt;
    return valueOf(m_entries[e]).toString();
}

QString IniDocument::readString(const QString& section, const QString& key, const QString& def) const {
    return value(section, key).value_or(def);
}

// The default also stands in for a value that does not parse as an integer.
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
    qint32 s = findSection(section);
    if (s < 0) s = addSection(store(section));
    // Of duplicate keys this is the first, the same one that value() reads.
    const qint32 e = findEntry(s, key);
    // An existing key keeps its own spelling.
    const QString line = (e >= 0 ? keyOf(m_entries[e]).toString() : key) + '=' + value;
    // Worked out from the lengths, so a '=' in the value does not matter: "Width=80" gives 8 - 2 -
    // 1 = 5.
    const qint32 equals = qint32(line.size() - value.size() - 1);
    if (e >= 0)
        m_entries[e] = Entry{store(line), equals, s, m_entries[e].next};
    else
        addEntry(s, store(line), equals);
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

// The section is marked, not removed, because entries refer to sections by position. Writing to
// the same name later adds a new section at the end.
void IniDocument::eraseSection(const QString& section) {
    const qint32 s = findSection(section);
    if (s < 0) return;
    m_sections[s].erased = true;
    rebuildIndexes();
}

// Every duplicate is deleted, not just the one found; otherwise the rebuild would index the next
// one and the old key would seem to return.
void IniDocument::deleteKey(const QString& section, const QString& key) {
    const qint32 s = findSection(section);
    if (s < 0 || findEntry(s, key) < 0) return;
    for (qint32 e = m_sections[s].first; e >= 0; e = m_entries[e].next)
        if (m_entries[e].hasValue() && sameName(keyOf(m_entries[e]), key)) m_entries[e].section = -1;
    rebuildIndexes();
}

// The size in the message is plain text, not taken from MaxFileSize, so the two have to be changed
// together.
QString IniDocument::unreadableReason() {
    return QCoreApplication::translate(
        "Files", "the file there could not be read (it may be damaged, larger than 16 MB or not a plain file)");
}
