#pragma once

#include <QString>
#include <QStringList>

#include <array>

#include "RectPlus.h"
#include "platform/Types.h"

// One skin: its INI description and the size of its image. Values are kept as read; colour texts are
// converted each time they are asked for. Problems are reported in message boxes; the object is always usable.
class TTarvelSkin {
public:
    static constexpr int ButtonCount = 24;
    // The button keys in their fixed order; every walk over the buttons uses it.
    static const std::array<const char*, ButtonCount> ButtonKeys;

    // Throws std::runtime_error only when the INI file exists but cannot be read at all.
    explicit TTarvelSkin(const QString& FileName);

    // Colour values 0x00BBGGRR.
    quint32 GetTransColor() const { return HexToColor(TransColor); }
    quint32 GetBleedColor() const { return HexToColor(BleedColor); }
    quint32 GetButtonBleedColor() const { return HexToColor(ButtonBleedColor); }
    quint32 GetFontColor() const { return HexToColor(FontColor); }
    quint32 GetFontColorBack() const { return HexToColor(FontColorBack); }
    quint32 GetSlideAColor();
    quint32 GetSlideBColor();
    void NextSlideAColor();
    void NextSlideBColor();

    // "rrggbb" to 0x00BBGGRR; characters after the sixth are ignored, a pair that is not hexadecimal gives 0.
    static quint32 HexToColor(const QString& Text);
    // 0x00BBGGRR to an opaque pixel 0xFFRRGGBB.
    static quint32 ColorToPixel(quint32 Color);

    TRect TextToRect(const QString& Text) const;
    TPoint TextToPoint(const QString& Text) const;

    TRectPlus& Button(int Index) { return Buttons[size_t(Index)]; }
    const TRectPlus& Button(int Index) const { return Buttons[size_t(Index)]; }

    QString FileName;
    QString Name, Author, Description, Contact, Site;
    qint32 Version = 1;
    qint32 TarvelVersion = 2;
    QString TransColor, BleedColor, ButtonBleedColor;
    QStringList SlideAColors, SlideBColors;
    qint32 SlideAColorIndex = 0, SlideBColorIndex = 0;
    QString FontFace;
    qint32 FontSize = 12;
    bool FontBold = false, FontItalic = false;
    QString FontColor, FontColorBack;
    QString Image;
    TRect BaseRect, SlideRect, BarRect;
    qint32 BaseEdge = 0, SlideEdge = 0;
    TPoint BaseCenter, SlideCenter;
    TRectPlus SizeRect;
    std::array<TRectPlus, ButtonCount> Buttons; // CloseRect ... MoveDownRect
    qint32 ImageHeight = 0, ImageWidth = 0;

private:
    static quint32 colorAt(QStringList& list, qint32& index);
};

// Button indices, in key order.
enum TButton {
    btClose, btColorSlideA, btColorSlideB, btMenu, btFlipA, btFlipMinusA, btAngleA, btAngleMinusA,
    btLeftA, btRightA, btInA, btOutA, btFlipB, btFlipMinusB, btAngleB, btAngleMinusB,
    btLeftB, btRightB, btInB, btOutB, btMoveLeft, btMoveUp, btMoveRight, btMoveDown
};

// A file in `folder` by a name written on another system: "\" separators and any letter case.
QString ResolveSkinFile(const QString& folder, const QString& name);
