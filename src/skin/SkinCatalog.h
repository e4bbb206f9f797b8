#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "Skin.h"

// The skins there are: the default skin first, then one per sub-folder of the skins folder, and the loaded
// skin of the selected entry. A skin that cannot be used is left out. When the selected skin cannot be used,
// the default skin stands in for it; when that cannot be used either, there is no skin. Each skin is read once
// per scan, and what is wrong with any of them is kept, once, for the caller to report.
class SkinCatalog {
public:
    SkinCatalog(const QString& skinsFolder, const QString& selectedPath, const QString& defaultPath);

    const QStringList& names() const { return m_names; }
    const QStringList& paths() const { return m_paths; }
    int selectedIndex() const { return m_selected; }
    // The selected skin, or the default skin standing in for it; none when neither can be used.
    Skin* skin() { return m_skin ? &*m_skin : nullptr; }
    const Skin* skin() const { return m_skin ? &*m_skin : nullptr; }
    // Whether entry 0 is the default skin (it is, unless the default skin cannot be used).
    bool hasDefault() const { return m_hasDefault; }

    // Selects and loads another entry; the same entry or one outside the list changes nothing.
    void select(int index);
    // Loads the selected entry's skin from disk again.
    void reloadSelected();
    // The selected skin turned out unusable after it was loaded (its picture could not be made): the default
    // skin stands in for it, or, when it is the default skin, there is no skin any more.
    void dropSelected(const SkinProblem& problem);

    // The problems met since the last call, in the order they were met.
    QList<SkinProblem> takeProblems();

    // The first "*.ini" of the sub-folder, in name order; empty when there is none.
    static QString findSkinFile(const QString& skinsFolder, const QString& folder);

private:
    QStringList skinFiles(const QString& skinsFolder) const;
    void loadSelected();
    void standIn(const SkinProblem& problem);

    QString m_defaultPath;
    QStringList m_names;
    QStringList m_paths;
    int m_selected = 0;
    bool m_hasDefault = false;
    std::optional<SkinProblem> m_defaultProblem; // why the default skin is not entry 0
    std::optional<Skin> m_skin;
    QList<SkinProblem> m_problems;
};
