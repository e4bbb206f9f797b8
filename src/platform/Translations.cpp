/*
 * Turns the locale settings in the environment into an ordered list of languages, matches it
 * against the translation files in the program's resources, and installs translators for the
 * match.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString ShippedFolder = QStringLiteral(":/translations");
const QString Prefix = QStringLiteral("tarvel_");

QString languageOfLocale(const QByteArray& locale) {
    QString name = QString::fromLatin1(locale).trimmed();
    // indexOf() gives -1 when the mark is absent, and left(-1) keeps the whole string.
    name = name.left(name.indexOf(QLatin1Char('@'))).left(name.indexOf(QLatin1Char('.')));
    if (name == QLatin1String("C") || name == QLatin1String("POSIX")) return {};
    return name;
}

QString languageOnly(const QString& name) {
    return name.left(name.indexOf(QLatin1Char('_')));
}

} // namespace

QStringList wantedLanguages(const QByteArray& language, const QByteArray& lcAll, const QByteArray& lcMessages,
                            const QByteArray& lang) {
    QStringList wanted;
    for (const QByteArray& entry : language.split(':'))
        if (const QString name = languageOfLocale(entry); !name.isEmpty()) wanted << name;
    // Only the first variable that is set counts: LC_ALL=C adds no language and still hides
    // LANG=de_DE.
    const QByteArray& messages = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    if (const QString name = languageOfLocale(messages); !name.isEmpty()) wanted << name;
    return wanted;
}

QString chooseLanguage(const QStringList& wanted, const QStringList& shipped) {
    for (const QString& w : wanted) {
        // English needs no file, so it ends the search: for nl, en, de with only de shipped, the
        // result is empty.
        if (languageOnly(w) == QLatin1String("en")) return {};
        if (shipped.contains(w)) return w;
        if (shipped.contains(languageOnly(w))) return languageOnly(w);
    }
    return {};
}

QString installTranslations(QCoreApplication& app) {
    QStringList shipped;
    // Strips the prefix and the three characters of ".qm": tarvel_fr_CA.qm gives fr_CA.
    for (const QString& file : QDir(ShippedFolder).entryList({Prefix + QStringLiteral("*.qm")}))
        shipped << file.mid(Prefix.size()).chopped(3);
    const QString chosen = chooseLanguage(
        wantedLanguages(qgetenv("LANGUAGE"), qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")), shipped);
    if (chosen.isEmpty()) return {};
    // Installing does not pass ownership, so the application as parent keeps the translator alive.
    auto* own = new QTranslator(&app);
    if (own->load(Prefix + chosen + QStringLiteral(".qm"), ShippedFolder)) QCoreApplication::installTranslator(own);
    // Qt's own texts, such as a message box's buttons, where the system has them.
    auto* qt = new QTranslator(&app);
    // load() also tries shorter names, so qtbase_fr_CA can find qtbase_fr.
    if (qt->load(QStringLiteral("qtbase_") + chosen, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    return chosen;
}
