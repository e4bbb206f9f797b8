#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "TarvelSkin.h"

// The skins there are: the default skin first, then one per sub-folder of the skins folder, and the loaded
// skin of the selected entry.
class TSkinList {
public:
    TSkinList(const QString& SkinsFolder, const QString& SelectedPath, const QString& DefaultPath);

    void AddSkin(const QString& Path);
    // The first "*.ini" of the sub-folder, in name order; empty when there is none.
    static QString FindSkinFile(const QString& SkinsFolder, const QString& Folder);
    void SelectSkin(int Index);
    // Loads the selected entry's skin from disk again.
    void LoadSelected();

    std::unique_ptr<TTarvelSkin> Skin;
    QStringList SkinNames;
    QStringList SkinPaths;
    qint32 SelectedIndex = 0;

    static inline const QString ProblemMessage = QStringLiteral("There is a problem with one of the skins.");

private:
    static std::unique_ptr<TTarvelSkin> construct(const QString& path);
};
