#include "SkinCatalog.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace {

// Listings are sorted by name, so the menu and the choice of a folder's skin file do not depend on the
// order the file system happens to keep.
QStringList sortedNames(QStringList names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

SkinCatalog::SkinCatalog(const QString& skinsFolder, const QString& selectedPath, const QString& defaultPath) {
    add(defaultPath);
    const QDir dir(skinsFolder);
    if (dir.exists()) {
        const QStringList folders =
            dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& folder : sortedNames(folders)) {
            const QString file = findSkinFile(skinsFolder, folder);
            if (!file.isEmpty()) add(QDir::cleanPath(skinsFolder) + '/' + folder + '/' + file);
        }
    }
    m_selected = 0;
    for (int i = 0; i < m_paths.size(); ++i)
        if (m_paths[i] == selectedPath) m_selected = i;
    reloadSelected();
}

void SkinCatalog::add(const QString& path) {
    if (auto skin = Skin::load(path, m_problems)) {
        m_names << skin->name;
        m_paths << path;
    }
}

QString SkinCatalog::findSkinFile(const QString& skinsFolder, const QString& folder) {
    const QDir dir(QDir::cleanPath(skinsFolder) + '/' + folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    const QStringList sorted = sortedNames(files);
    return sorted.isEmpty() ? QString() : sorted.first();
}

void SkinCatalog::select(int index) {
    if (index < 0 || index >= m_paths.size() || index == m_selected) return;
    m_selected = index;
    reloadSelected();
}

void SkinCatalog::reloadSelected() {
    m_skin.reset();
    if (m_selected >= 0 && m_selected < m_paths.size()) m_skin = Skin::load(m_paths[m_selected], m_problems);
}

QList<SkinProblem> SkinCatalog::takeProblems() {
    return std::exchange(m_problems, {});
}
