#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What an installation leaves for the links to the maker's pages.
struct InstallerValues {
    QString version; // such as "1.1", always with "." as the separator
    QString appId;
    QString aid; // optional
};

// The maker's page for `action` (empty for the home page): its link script with the installation's values,
// each value encoded. Nothing when the version is missing or not a number.
std::optional<QUrl> webLinkUrl(const InstallerValues& values, const QString& action);

// The installation's values from the program's store.
InstallerValues installerValues();

// Opens the maker's page for `action` in the desktop's browser; says nothing when it cannot.
void openWebLink(const QString& action = QString());
