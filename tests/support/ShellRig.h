#pragma once

#include "FakePlatform.h"
#include "Scratch.h"
#include "formats/Dib.h"
#include "formats/IniDocument.h"
#include "ui/ActionRegistry.h"
#include "ui/AppController.h"
#include "ui/SettingsSaver.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>

#include <functional>
#include <memory>

inline const QByteArray SkinIni = "[General]\r\nTarvelVersion=1\r\nName=%1\r\n[Horizontal]\r\nImage=skin.bmp\r\n"
                                  "BaseRect=0, 0, 60, 60\r\nBaseCenter=30, 30\r\nSlideRect=0, 100, 100, 12\r\n"
                                  "SlideCenter=10, 106\r\n";

// The whole program on the fake desktop: an installation with the given [Options] lines, the default skin and further
// skins by name.
struct ShellRig {
    ScopedFakePlatform fake;
    Scratch dir;
    std::unique_ptr<AppController> app;

    // `desktop` sets up the fake desktop before the program starts.
    explicit ShellRig(const QByteArray& options = {}, const QStringList& skins = {}, const QByteArray& skinLines = {},
                      const std::function<void(FakePlatform&)>& desktop = {}) {
        if (desktop) desktop(fake.fake);
        dir.write("Tarvel.ini", "[Options]\r\n" + options +
                                    "FirstTime=0\r\nUnitsCount=3\r\nUnitsLockedCount=2\r\n"
                                    "[Units1]\r\nName=Degrees\r\n[Units2]\r\nName=Grads\r\nPixelNum=9\r\nUnitNum=10\r\n"
                                    "[Units3]\r\nName=Mine\r\n");
        QImage img(200, 120, QImage::Format_ARGB32);
        img.fill(0xff336699u);
        addSkin("default/default", "Base", img, skinLines);
        for (const QString& name : skins) addSkin("skins/" + name + "/skin", name, img);
        qputenv("XDG_CONFIG_HOME", dir.path("config").toUtf8());
        app = std::make_unique<AppController>(dir.folder(), dir.path("Tarvel.ini"), false);
        app->start();
    }
    ~ShellRig() { qunsetenv("XDG_CONFIG_HOME"); }
    void addSkin(const QString& stem, const QString& name, const QImage& img, const QByteArray& lines = {}) {
        dir.write(stem + ".ini", QString::fromLatin1(SkinIni).arg(name).toUtf8() + lines);
        dir.write(QFileInfo(stem).path() + "/skin.bmp", writeBmp(img, false));
    }
    QAction* action(Command c) { return app->actions().action(c); }
    // A second passes on the program's clock: the next change of the settings is written at once.
    void aSecondLater() { fake->clock += SettingsSaver::MinIntervalMs; }
    IniDocument saved() { return IniDocument(dir.path("Tarvel.ini")); }
};
