/*
 * Compares settings with a remembered snapshot: remember() fills it, and differ() and
 * writeChanges() look every key up through the same keyOf(), so the case of a name never makes two
 * entries.
 */
#include "SavedValues.h"

template <class Visit> void SavedValues::forEachKey(const IniDocument& mine, Visit visit) {
    for (const QString& section : mine.sections())
        for (const QString& key : mine.keys(section)) visit(section, key);
}

QString SavedValues::keyOf(const QString& section, const QString& key) {
    return (section + QLatin1Char('/') + key).toLower();
}

void SavedValues::remember(const IniDocument& mine, const IniDocument& file) {
    forEachKey(mine, [&](const QString& section, const QString& key) {
        // The value comes from the file, not from `mine`; a key the file lacks is remembered as
        // nothing, so the program's value for it later counts as changed.
        m_values[keyOf(section, key)] = file.value(section, key);
    });
}

bool SavedValues::differ(const IniDocument& mine) const {
    bool differs = false;
    forEachKey(mine, [&](const QString& section, const QString& key) {
        differs = differs || mine.value(section, key) != m_values.value(keyOf(section, key));
    });
    return differs;
}

void SavedValues::writeChanges(const IniDocument& mine, IniDocument& file) const {
    forEachKey(mine, [&](const QString& section, const QString& key) {
        const std::optional<QString> v = mine.value(section, key);
        if (v != m_values.value(keyOf(section, key))) file.writeString(section, key, *v);
    });
}
