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

// The memory a skin's pictures may take together: its image while it is read (see PictureInfo) and every layer
// cut from it (the base, both slides, the read-out, three looks of each button) with the colour bars. A skin that
// asks for more is refused, rather than let one small, highly compressed file take hundreds of megabytes.
inline constexpr qint64 SkinMemoryBudget = 100'000'000;
// Layers hold ARGB32 pixels.
inline constexpr qint64 LayerPixelBytes = 4;
// The most the two colour bars can take, in pixels: the longest slide the options allow, at the thick bars' five
// rows.
inline constexpr qint64 ColorBarAllowance = 2 * qint64(Options::MaxSlideLengthLimit) * 5;
// The read-out's font height when the skin gives none, or 0.
inline constexpr qint32 DefaultFontSize = 12;

// One skin: its INI description and the size of its image, as read. Colours are 0x00BBGGRR values.
class Skin {
public:
    // Reads the description at `fileName`. Nothing when the skin cannot be used: its description cannot be read,
    // its image is missing, outside its folder, not a picture that can be read, its base or slide rectangle cannot
    // be drawn, or its pictures are over the budget; `problems` then ends with why (a LeftOut problem). Otherwise a
    // skin, however odd its values, and `problems` gets what is wrong with it all the same (its version, the
    // rectangles of the parts it cannot draw).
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

    // The skin's picture as its file holds it (BMP or PNG); nothing when it cannot be read, or when it no longer
    // fits the budget beside the layers (the file changed since the skin was loaded).
    std::optional<QImage> readImage() const;
    // Why the picture could not be made, as a problem of this skin.
    SkinProblem imageUnreadable() const;
    // `pixels`: the decoded picture's with its layers', at LayerPixelBytes each.
    SkinProblem overBudget(qint64 pixels) const;

    // The pixels of every layer cut from the picture: base, both slides, read-out and each built button's looks.
    // Each saturates far beyond the budget.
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
    qint32 fontSize = DefaultFontSize; // as the key says: see InstrumentScene for what 0 and negative sizes mean
    bool fontBold = false, fontItalic = false;
    QString image; // the image file's path
    qint32 imageWidth = 0, imageHeight = 0;
    qint64 imageBytes = 0; // the memory reading the image takes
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
    SkinProblem tooLarge(qint64 pictureBytes, qint64 layerBytes) const;
    void readColors(const IniDocument& ini);
    // What keeps the parts from being drawn as their rectangles say, as clauses naming the keys.
    struct LayoutFaults {
        QStringList unusable; // the base or the slides: the skin cannot be used
        QStringList lost;     // buttons and the read-out: the skin is shown without them
    };
    LayoutFaults readLayout(const IniDocument& ini);
    QStringList readButtons(const IniDocument& ini);
    QString faultClause(const QString& key, RectFault fault) const;
    Rect textToRect(const QString& text) const;
    QPoint textToPoint(const QString& text) const;
};

// A file in `folder` by a name written on another system: "\" separators and any letter case.
QString resolveSkinFile(const QString& folder, const QString& name);
// The folder of a skin's description, as the user would look for it.
QString skinFolder(const QString& fileName);
