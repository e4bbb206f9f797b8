/*
 * Builds the list of available skins and keeps the selected one loaded. AddSkin appends to the
 * name and path lists together, so one index serves both. Loading goes through construct, which
 * turns an exception into a message box and a null pointer; a skin that fails this way is left out
 * of the list.
 */
#include "SkinList.h"

#include "platform/Platform.h"

#include <QDir>

#include <algorithm>

namespace {

// Listings are sorted by name, so the menu and the choice of a folder's skin file do not depend on the
// order the file system happens to keep.
QStringList sortedNames(QStringList names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for letter case are ordered by exact comparison, as std::sort does not
        // keep the order of equal elements.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

std::unique_ptr<TTarvelSkin> TSkinList::construct(const QString& path) {
    try {
        return std::make_unique<TTarvelSkin>(path);
    } catch (...) {
        platform().messageBox(ProblemMessage, QStringLiteral("Tarvel"), MessageIcon::Warning);
        return nullptr;
    }
}

TSkinList::TSkinList(const QString& SkinsFolder, const QString& SelectedPath, const QString& DefaultPath) {
    AddSkin(DefaultPath);
    const QDir dir(SkinsFolder);
    if (dir.exists()) {
        const QStringList folders =
            dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& folder : sortedNames(folders)) {
            const QString file = FindSkinFile(SkinsFolder, folder);
            if (!file.isEmpty()) AddSkin(QDir::cleanPath(SkinsFolder) + '/' + folder + '/' + file);
        }
    }
    // The first entry stays selected when no path matches. The comparison is exact, so
    // SelectedPath has to be spelled as the paths are built above.
    SelectedIndex = 0;
    for (int i = 0; i < SkinPaths.size(); ++i)
        if (SkinPaths[i] == SelectedPath) SelectedIndex = i;
    if (SelectedIndex < SkinPaths.size()) Skin = construct(SkinPaths[SelectedIndex]);
}

void TSkinList::AddSkin(const QString& Path) {
    // This object is loaded only to check the file and get its name; it is destroyed when the
    // block ends.
    if (auto skin = construct(Path)) {
        SkinNames << skin->Name;
        SkinPaths << Path;
    }
}

QString TSkinList::FindSkinFile(const QString& SkinsFolder, const QString& Folder) {
    const QDir dir(QDir::cleanPath(SkinsFolder) + '/' + Folder);
    const QStringList files = dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System,
                                            QDir::Unsorted);
    const QStringList sorted = sortedNames(files);
    return sorted.isEmpty() ? QString() : sorted.first();
}

void TSkinList::SelectSkin(int Index) {
    // Choosing the current entry again does not reload it; LoadSelected does that.
    if (Index < 0 || Index >= SkinPaths.size() || Index == SelectedIndex) return;
    SelectedIndex = Index;
    LoadSelected();
}

void TSkinList::LoadSelected() {
    // The old skin is released before the new one is read, so Skin is null if loading fails, while
    // SelectedIndex keeps the new choice.
    Skin.reset();
    if (SelectedIndex >= 0 && SelectedIndex < SkinPaths.size()) Skin = construct(SkinPaths[SelectedIndex]);
}
