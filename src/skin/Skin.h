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
#include "core/Options.h"
#include "core/Rect.h"

class IniDocument;

// Every pixel a skin's pictures may take together: its image as decoded and every layer cut from it (the base,
// both slides, the read-out, three looks of each button) with the colour bars. A skin that asks for more is
// refused, rather than let one small file take gigabytes.
inline constexpr qint64 SkinPixelBudget = 64'000'000;
// The most the two colour bars can take: the longest slide the options allow, at the thick bars' five rows.
inline constexpr qint64 ColorBarAllowance = 2 * qint64(Options::MaxSlideLengthLimit) * 5;

// One skin: its INI description and the size of its image, as read. Colours are 0x00BBGGRR values.
class Skin {
public:
    // Reads the description at `fileName`. Nothing when the skin cannot be used: its description cannot be read,
    // its image is missing, outside its folder, not a picture that can be read, or its pictures are over the
    // budget; `problems` then ends with why (a LeftOut problem). Otherwise a skin, however odd its values, and
    // `problems` gets what is wrong with it all the same (its version).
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

    // The skin's picture as its file holds it (BMP or PNG); nothing when it cannot be read.
    std::optional<QImage> readImage() const;
    // Why the picture could not be made, as a problem of this skin.
    SkinProblem imageUnreadable() const;
    SkinProblem overBudget(qint64 pixels) const;

    // The pixels of every layer cut from the picture: base, both slides, read-out and each built button's looks.
    // Saturates beyond the budget.
    qint64 layerPixels() const;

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

private:
    Skin() = default;
    void readGeneral(const IniDocument& ini);
    // Finds the image beside the description and reads its size; what is wrong when it cannot be used.
    std::optional<QString> placeImage(const QString& imageName);
    SkinProblem problem(const QString& reason) const;
    void readColors(const IniDocument& ini);
    void readLayout(const IniDocument& ini);
    Rect textToRect(const QString& text) const;
    QPoint textToPoint(const QString& text) const;
};

// A file in `folder` by a name written on another system: "\" separators and any letter case.
QString resolveSkinFile(const QString& folder, const QString& name);
// The folder of a skin's description, as the user would look for it.
QString skinFolder(const QString& fileName);
