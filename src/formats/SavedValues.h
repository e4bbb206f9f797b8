#pragma once

#include "IniDocument.h"

#include <QHash>
#include <QString>

#include <optional>

// What a settings file held, key by key, when the program read it or last wrote it, for the keys the program
// writes. A save then writes only the keys whose value the program changed since, and leaves what another
// program (a second Tarvel) wrote meanwhile.
class SavedValues {
public:
    // `mine` holds every key the program writes, with its value; `file` is the file as read or as written.
    void remember(const IniDocument& mine, const IniDocument& file);
    // Whether a key of `mine` holds a value other than the one remembered.
    bool differ(const IniDocument& mine) const;
    // Writes into `file` the keys of `mine` whose values differ from those remembered.
    void writeChanges(const IniDocument& mine, IniDocument& file) const;

private:
    template <class Visit> static void forEachKey(const IniDocument& mine, Visit visit);
    static QString keyOf(const QString& section, const QString& key);

    QHash<QString, std::optional<QString>> m_values; // "section/key", lower case; nothing for a key the file lacked
};
