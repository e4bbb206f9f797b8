#pragma once

#include <QString>

// The program's version, from the build.
inline constexpr const char* AppVersion = TARVEL_VERSION;

// The maker's web site, named in messages and used by the web links.
inline constexpr const char* MakerHost = "www.ostrabel.com";

// The skin that is always there, relative to the installation folder.
inline constexpr const char* DefaultSkinFile = "default/default.ini";

// The default skin of an installation folder given with its trailing "/".
inline QString defaultSkinPath(const QString& installDir) {
    return installDir + QLatin1String(DefaultSkinFile);
}
