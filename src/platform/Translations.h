#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// The languages the user reads, most wanted first, as gettext orders them: the list in LANGUAGE, then the
// locale's messages category (LC_ALL over LC_MESSAGES over LANG). Codesets and modifiers are dropped
// ("de_DE.UTF-8@euro" is "de_DE"); the C and POSIX locales name no language.
QStringList wantedLanguages(const QByteArray& language, const QByteArray& lcAll, const QByteArray& lcMessages,
                            const QByteArray& lang);

// Of the languages shipped ("de", "fr_CA"), the one to show: the first wanted language that is shipped, for its
// region or for the language as a whole. Empty when English comes first or nothing wanted is shipped: the texts
// are written in English.
QString chooseLanguage(const QStringList& wanted, const QStringList& shipped);

// Installs the program's translation and Qt's own for the language chosen from the environment; returns the
// language, or empty for English.
QString installTranslations(QCoreApplication& app);
