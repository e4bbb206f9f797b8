#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "Skin.h"

// The skins there are: the default skin first, then one per sub-folder of the skins folder, and the loaded
// skin of the selected entry. What is wrong with any of them is kept for the caller to report.
class SkinCatalog {
public:
    SkinCatalog(const QString& skinsFolder, const QString& selectedPath, const QString& defaultPath);

    const QStringList& names() const { return m_names; }
    const QStringList& paths() const { return m_paths; }
    int selectedIndex() const { return m_selected; }
    // The selected skin; none when not even the selected entry could be read again.
    Skin* skin() { return m_skin ? &*m_skin : nullptr; }
    const Skin* skin() const { return m_skin ? &*m_skin : nullptr; }

    // Selects and loads another entry; the same entry or one outside the list changes nothing.
    void select(int index);
    // Loads the selected entry's skin from disk again.
    void reloadSelected();

    // The problems met since the last call, in the order they were met.
    QList<SkinProblem> takeProblems();

    // The first "*.ini" of the sub-folder, in name order; empty when there is none.
    static QString findSkinFile(const QString& skinsFolder, const QString& folder);

private:
    void add(const QString& path);

    QStringList m_names;
    QStringList m_paths;
    int m_selected = 0;
    std::optional<Skin> m_skin;
    QList<SkinProblem> m_problems;
};
