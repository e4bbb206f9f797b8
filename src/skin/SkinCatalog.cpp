/*
 * Scans the skins folder into parallel lists of names and paths, keeps one loaded skin, and
 * gathers problems until the caller takes them. The constructor does the scan; later loads go
 * through loadSelected, and a failed load or a dropped skin ends in standIn, which turns to the
 * default skin. After the scan either m_hasDefault is set and entry 0 is the default skin, or
 * m_defaultProblem holds the reason it is not, and the failure paths rely on that.
 */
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
        // Names that differ only in case, such as "A.ini" and "a.ini", are settled by the exact
        // comparison, so the result does not depend on the order that came in.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

SkinCatalog::SkinCatalog(const QString& skinsFolder, const QString& selectedPath, const QString& defaultPath)
    : m_defaultPath(defaultPath) {
    // The selected skin is kept from the scan rather than read twice; the default skin in case it must stand in.
    std::optional<Skin> standby;
    std::optional<SkinProblem> selectedProblem;
    const QStringList files = QStringList{defaultPath} + skinFiles(skinsFolder);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const bool isDefault = i == 0, isSelected = files[i] == selectedPath;
        QList<SkinProblem> found;
        std::optional<Skin> skin = Skin::load(files[i], found);
        // A failed load must leave at least one entry in found, because last() is read without a
        // check.
        if (!skin) {
            // What becomes of the selected and the default skin is known only once the scan is done.
            if (isDefault) m_defaultProblem = found.last();
            if (isSelected) selectedProblem = found.last();
            if (!isDefault && !isSelected) m_problems += found;
            continue;
        }
        m_problems += found;
        m_hasDefault = m_hasDefault || isDefault;
        m_names << skin->name;
        m_paths << files[i];
        if (isSelected) {
            // The index counts usable skins, not files: with the default, a broken skin and then
            // the selected one, the selected skin gets index 1.
            m_selected = int(m_paths.size()) - 1;
            m_skin = std::move(skin);
        } else if (isDefault) {
            standby = std::move(skin);
        }
    }
    if (m_skin) {
        if (m_defaultProblem) m_problems << *m_defaultProblem;
    } else if (standby) {
        // A selected path that names no skin at all quietly gives the default skin.
        if (selectedProblem) m_problems << selectedProblem->as(SkinProblem::Kind::FallBack);
        m_selected = 0;
        m_skin = std::move(standby);
    } else {
        // When the selected path is the default path, both problems describe the same failure, so
        // only the unrecoverable one below is added.
        if (selectedProblem && selectedPath != defaultPath) m_problems << *selectedProblem;
        // Reaching this branch means entry 0 failed to load, since a default skin that loaded is
        // in m_skin or standby; m_defaultProblem therefore has a value.
        m_problems << m_defaultProblem->as(SkinProblem::Kind::Unrecoverable);
        m_selected = 0;
    }
}

QStringList SkinCatalog::skinFiles(const QString& skinsFolder) const {
    QStringList files;
    const QDir dir(skinsFolder);
    if (!dir.exists()) return files;
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& folder : sortedNames(folders)) {
        const QString file = findSkinFile(skinsFolder, folder);
        if (!file.isEmpty()) files << QDir::cleanPath(skinsFolder) + '/' + folder + '/' + file;
    }
    return files;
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
    loadSelected();
}

void SkinCatalog::reloadSelected() {
    // If no skin loaded in the scan, m_selected is 0 while the list is empty, and the upper bound
    // catches that.
    if (m_selected >= 0 && m_selected < m_paths.size()) loadSelected();
}

void SkinCatalog::loadSelected() {
    QList<SkinProblem> found;
    m_skin = Skin::load(m_paths[m_selected], found);
    if (m_skin) {
        m_problems += found;
        return;
    }
    standIn(found.last());
}

void SkinCatalog::dropSelected(const SkinProblem& problem) {
    // Without a loaded skin there is nothing to drop, so a repeated call adds no second problem.
    if (m_skin) standIn(problem);
}

void SkinCatalog::standIn(const SkinProblem& problem) {
    m_skin.reset();
    const bool isDefault = m_hasDefault && m_selected == 0;
    if (m_hasDefault && !isDefault) {
        m_selected = 0;
        QList<SkinProblem> found;
        // The default skin is read from disk again, and its file may have changed since the scan,
        // so this load can fail too.
        m_skin = Skin::load(m_defaultPath, found);
        if (m_skin) {
            m_problems << problem.as(SkinProblem::Kind::FallBack);
            m_problems += found;
        } else {
            m_problems << problem << found.last().as(SkinProblem::Kind::Unrecoverable);
        }
        return;
    }
    if (!isDefault) m_problems << problem;
    // If the default skin itself failed, the given problem is the whole story; otherwise the
    // reason kept from the scan is added after it.
    m_problems << (isDefault ? problem : *m_defaultProblem).as(SkinProblem::Kind::Unrecoverable);
}

QList<SkinProblem> SkinCatalog::takeProblems() {
    return std::exchange(m_problems, {});
}
