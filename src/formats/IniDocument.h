#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "HashIndex.h"
#include "SafeFile.h"

#include <optional>

// An INI file held in memory, with the rules Tarvel's files have always had: section and key names match
// without regard to letter case; "key=value" lines with blanks around both trimmed; comment lines (";") and
// lines before the first section are dropped on rewrite; a new key goes to the end of its section and a new
// section to the end of the file; the text is written with CR LF line ends.
class IniDocument {
public:
    IniDocument() = default;
    // Loads the file; a missing or unreadable file gives an empty document.
    explicit IniDocument(const QString& fileName);

    // False when the file is missing, is not a regular file, cannot be read or is larger than MaxFileSize.
    bool load(const QString& fileName);
    // Reads the file that a save is about to update. False only when it exists but cannot be read: writing the
    // update over it would lose what it holds.
    bool loadForUpdate(const QString& fileName);
    // UTF-16 with a byte-order mark, or UTF-8 with or without one; a line that is not valid UTF-8 is read as
    // Latin-1 on its own, so that a stray byte changes nothing beyond its line.
    void parse(const QByteArray& bytes);
    // UTF-8, CR LF.
    QByteArray serialize() const;
    // Whether the bytes can be a settings file: text within the size limit, with a section, or nothing but blanks
    // and comments. Random bytes or a file overwritten with something else cannot.
    static bool makesSense(const QByteArray& bytes);
    // Replaces the file only once all of it is written and on the disk (see SafeFile::write).
    SaveResult save(const QString& fileName) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Unreadable integers and booleans give the default; a boolean is any integer other than 0.
    qint32 readInteger(const QString& section, const QString& key, qint32 def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    // Floats in the user's locale; empty or unreadable text gives the default.
    double readFloat(const QString& section, const QString& key, double def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint32 value);
    void writeBool(const QString& section, const QString& key, bool value);
    // General format, 15 significant digits, the user's decimal separator.
    void writeFloat(const QString& section, const QString& key, double value);

    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    // Files above this size are not read: no settings file is anywhere near it.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    // Why a save refused to update a file that loadForUpdate() could not read.
    static QString unreadableReason();

private:
    // A piece of m_text.
    struct Span {
        qint32 pos = 0;
        qint32 len = 0;
    };
    // One line of a section: "key=value", or a line without "=" that is kept as it stands.
    struct Entry {
        Span line;          // trimmed
        qint32 equals = -1; // where the first "=" is in the line; -1 when there is none
        qint32 section = 0; // -1 once deleted
        qint32 next = -1;   // the section's next entry
        bool hasValue() const { return equals >= 0; }
    };
    struct Section {
        Span name;
        qint32 first = -1, last = -1; // its entries, in order
        bool erased = false;
    };

    void clear();
    QStringView text(Span s) const { return QStringView(m_text).mid(s.pos, s.len); }
    QStringView keyOf(const Entry& e) const;   // the whole line when it has no value
    QStringView valueOf(const Entry& e) const; // empty when it has none
    Span store(QStringView s);
    qint32 findSection(QStringView name) const;
    qint32 findEntry(qint32 section, QStringView key) const;
    qint32 addSection(Span name);
    qint32 sectionFor(Span name); // the section of that name, added when there is none
    void addEntry(qint32 section, Span line, qint32 equals);
    void indexEntry(qint32 entry);
    void rebuildIndexes();
    template <class Visit> void forEachEntry(qint32 section, Visit visit) const;

    // Every name, key and value points into this text: the file as read, then what was written since. One
    // buffer and a few numbers per line keep a large file's memory near its size.
    QString m_text;
    QVector<Section> m_sections;
    QVector<Entry> m_entries;
    // Look-ups by a hash of the case-folded name, so that reading and writing stay linear in the file's size.
    HashIndex m_sectionIndex, m_entryIndex;
};
