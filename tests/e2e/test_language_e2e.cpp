#include "E2eRig.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A window's place on the screen, by xwininfo.
QRect windowRect(X11Session& x, const QString& id) {
    const QString info = QString::fromLocal8Bit(x.run("xwininfo", {"-id", id}));
    const auto field = [&](const char* name) {
        return QRegularExpression(QString::fromLatin1(name) + ":\\s+(-?\\d+)").match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

struct Language {
    const char* language; // as LANGUAGE gives it
    const char* ocr;      // tesseract's name for it
    QStringList menu;     // the menu's first items
    QString refused;      // a part of the message on a typed value that is no number
    QString usage;        // the first line of the usage
};

} // namespace

TEST(LanguageE2e, TheMenuMessagesAndTerminalSpeakTheDesktopsLanguage) {
    const Language languages[] = {
        {"de", "deu", {"Einheiten", "Skins", "Optionen"}, "ist keine Zahl", "Aufruf: tarvel [/m]"},
        {"fr", "fra", {"Unités", "Habillages", "Options"}, "pas un nombre", "Utilisation\u00a0: tarvel [/m]"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(l.language);
        RunningTarvel r;
        r.env.insert("LANGUAGE", l.language);
        ASSERT_TRUE(r.start({}));
        const QPoint onBase(310, 290);
        r.move(onBase);
        r.x.run("xdotool", {"click", "3"});
        QThread::msleep(400);
        // The menu opens at the pointer, down and to the right.
        const QString menu = readText(r.x, QRect(onBase, QSize(320, 90)), l.ocr);
        for (const QString& item : l.menu) EXPECT_TRUE(menu.contains(item)) << qPrintable(item + " not in: " + menu);
        r.x.run("xdotool", {"key", "Escape"});
        QThread::msleep(150);

        // A typed "." is no number: the message box says so.
        r.x.run("xdotool", {"click", "1"});
        QThread::msleep(150);
        for (const char* key : {"period", "Return"}) r.x.run("xdotool", {"key", "--clearmodifiers", key});
        QStringList boxes;
        ASSERT_TRUE(waitUntil([&] { return !(boxes = r.app->messageBoxes()).isEmpty(); }));
        QThread::msleep(300);
        keepShot(r.x.screenshot(), QStringLiteral("language-%1").arg(l.language));
        const QString told = readText(r.x, windowRect(r.x, boxes.first()), l.ocr);
        EXPECT_TRUE(told.contains(l.refused, Qt::CaseInsensitive)) << qPrintable(l.refused + " not in: " + told);
        r.app->closeMessageBoxes();

        // The terminal's usage too, here after an option it does not know.
        TarvelApp terminal(r.x, {}, {"--bogus"});
        terminal.setEnv("LANGUAGE", l.language);
        ASSERT_TRUE(terminal.start());
        ASSERT_TRUE(terminal.waitForExit(5000));
        EXPECT_TRUE(terminal.errorOutput().contains(l.usage)) << qPrintable(terminal.errorOutput());
    }
}
