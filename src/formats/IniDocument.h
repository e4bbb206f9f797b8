#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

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

    bool load(const QString& fileName);
    void parse(const QByteArray& bytes);
    QByteArray serialize() const;
    // Writes to a temporary file beside the target and renames it over, so a crash never leaves half a file.
    bool save(const QString& fileName) const;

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

private:
    struct Entry {
        QString key; // empty with hasValue false: a line without "=" kept as it stands
        QString value;
        bool hasValue = true;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Entry* findEntry(const Section& s, const QString& key);

    QVector<Section> m_sections;
};
