#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "ButtonId.h"
#include "SkinElement.h"
#include "SkinProblem.h"
#include "core/Rect.h"

class IniDocument;

// One skin: its INI description and the size of its image, as read. Colours are 0x00BBGGRR values.
class Skin {
public:
    // Reads the description at `fileName`, adding what is wrong with it to `problems`. Nothing when the file
    // exists but cannot be read at all; otherwise a usable skin, however damaged.
    static std::optional<Skin> load(const QString& fileName, QList<SkinProblem>& problems);

    // The colour of each slide's bar; an index outside the list starts it again from the first colour.
    quint32 slideAColor();
    quint32 slideBColor();
    void nextSlideAColor();
    void nextSlideBColor();

    // "rrggbb" to 0x00BBGGRR; characters after the sixth are ignored, a pair that is not hexadecimal gives 0.
    static quint32 hexToColor(const QString& text);
    // 0x00BBGGRR to an opaque pixel 0xFFRRGGBB.
    static quint32 colorToPixel(quint32 color);

    // The skin's picture as its file holds it; nothing when it cannot be read.
    std::optional<QImage> readImage() const;

    const SkinElement& button(ButtonId b) const { return buttons[size_t(b)]; }
    SkinElement& button(ButtonId b) { return buttons[size_t(b)]; }

    QString fileName;
    QString name, author, description, contact, site;
    qint32 version = 1;
    qint32 tarvelVersion = 2;
    quint32 transColor = 0, bleedColor = 0, buttonBleedColor = 0, fontColor = 0, fontColorBack = 0;
    QStringList slideAColors, slideBColors;
    qint32 slideAColorIndex = 0, slideBColorIndex = 0;
    QString fontFace;
    qint32 fontSize = 12;
    bool fontBold = false, fontItalic = false;
    QString image; // the image file's path
    qint32 imageWidth = 0, imageHeight = 0;
    Rect baseRect, slideRect, barRect;
    qint32 baseEdge = 0, slideEdge = 0;
    QPoint baseCenter, slideCenter;
    SkinElement sizeRect; // the read-out box
    std::array<SkinElement, ButtonCount> buttons;

    static inline const QString UnreadableMessage = QStringLiteral("There is a problem with one of the skins.");
    // What the user is told when a skin's image cannot be used.
    static QString unrecoverableMessage(const QString& skinName);

private:
    Skin() = default;
    void readColors(const IniDocument& ini);
    void readLayout(const IniDocument& ini);
    Rect textToRect(const QString& text) const;
    QPoint textToPoint(const QString& text) const;
};

// A file in `folder` by a name written on another system: "\" separators and any letter case.
QString resolveSkinFile(const QString& folder, const QString& name);
