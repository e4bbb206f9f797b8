#pragma once

#include <QString>

#include <optional>

// Where Tarvel's files are. The installation data (skins, cursors, the installed Tarvel.ini) sits beside
// the executable; settings live there too unless that folder is read-only (a system-wide install), in which
// case they move to the user's configuration folder, seeded from the installed file.
namespace AppPaths {

// The executable's folder with a trailing "/".
QString exeDir();
// The user's configuration folder ($XDG_CONFIG_HOME, usually ~/.config), without a trailing "/".
QString configHome();
// The user's configuration folder for Tarvel ($XDG_CONFIG_HOME/Tarvel), with a trailing "/".
QString configDir();
// The key/value store the program records itself in ($XDG_CONFIG_HOME/Tarvel/registry.ini).
QString registryFile();
// Where log-on start entries go ($XDG_CONFIG_HOME/autostart/), with a trailing "/".
QString autostartFolder();
// The options file to read and write, given the folder holding the installed one.
QString optionsFile(const QString& installDir);
inline QString optionsFile() {
    return optionsFile(exeDir());
}
// The same with the writability of the install folder given (what the folder's permissions say otherwise).
QString optionsFile(const QString& installDir, bool installWritable);

// Removes the temporary files that saves of the settings files left when the program was killed half-way.
void removeSaveLeftovers(const QString& optionsFile);

// Moves a settings file that cannot be one (random bytes, a file grown past any settings file's size) aside as
// "<file>.damaged", over an older one there, so that the program can start afresh without losing it. Where it
// went; nothing when the file is missing, sound, not a plain file, or could not be moved.
std::optional<QString> setAsideIfDamaged(const QString& file);

} // namespace AppPaths
