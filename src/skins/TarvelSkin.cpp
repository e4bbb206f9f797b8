/*
 * Reads a skin's INI description into fields, finds its image and takes the image's size. The
 * constructor does all the reading, and its order matters: rectangles and points are capped to the
 * image, so the size has to be known before they are parsed. Colours stay as text until a getter
 * converts them through HexToColor. The slide colours are lists with a current index, which the
 * Next methods advance and colorAt brings back into range.
 */
#include "TarvelSkin.h"

#include "platform/AppInfo.h"
#include "platform/Dib.h"
#include "platform/IniDocument.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// The order has to match TButton, because the key at index i fills Buttons[i]: "MenuRect" is at 3,
// as is btMenu.
const std::array<const char*, TTarvelSkin::ButtonCount> TTarvelSkin::ButtonKeys = {
    "CloseRect",      "ColorSlideARect", "ColorSlideBRect", "MenuRect",      "FlipARect",      "FlipMinusARect",
    "AngleARect",     "AngleMinusARect", "LeftARect",       "RightARect",    "InARect",        "OutARect",
    "FlipBRect",      "FlipMinusBRect",  "AngleBRect",      "AngleMinusBRect", "LeftBRect",    "RightBRect",
    "InBRect",        "OutBRect",        "MoveLeftRect",    "MoveUpRect",    "MoveRightRect",  "MoveDownRect"};

namespace {

const QString DefaultColors = QStringLiteral("ff0000, 00ff00, 0000ff, 000000, ffffff");

QStringList colorList(const QString& text) {
    // Empty items are dropped, so "ff0000,,00ff00" gives two colours, not a black one between
    // them.
    QStringList out;
    for (const QString& item : SplitSkinItems(text))
        if (!item.isEmpty()) out << item;
    // An empty list still has to give colours.
    return out.isEmpty() ? SplitSkinItems(DefaultColors) : out;
}

int hexPair(const QString& text, int at) {
    // A text that is too short gives 0 for the pairs it lacks: "ff00" has no blue.
    if (text.size() < at + 2) return 0;
    bool ok = false;
    const int v = text.mid(at, 2).toInt(&ok, 16);
    // toInt accepts a sign, so "-1" parses as a negative number; it is turned into 0 here.
    return ok && v >= 0 ? v : 0;
}

} // namespace

// Tries the name as written first and searches by letter case only if that fails. The folder has
// to end in a slash, since the name is appended directly. When nothing matches, the plain joined
// path is returned, so the result need not exist.
QString ResolveSkinFile(const QString& folder, const QString& name) {
    QString rel = name;
    rel.replace('\\', '/');
    QString path = folder + rel;
    if (rel.isEmpty() || QFileInfo::exists(path)) return path;
    // Walk the components, matching each without regard to letter case.
    QString dir = folder.endsWith('/') ? folder.left(folder.size() - 1) : folder;
    const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString direct = dir + '/' + part;
        // An exact match wins over one that differs in case, and saves listing the directory.
        if (QFileInfo::exists(direct)) {
            dir = direct;
            continue;
        }
        QString found;
        const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries)
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        // One component without a match ends the search, as nothing below it can be found.
        if (found.isEmpty()) return path;
        dir = dir + '/' + found;
    }
    return dir;
}

quint32 TTarvelSkin::HexToColor(const QString& Text) {
    const QString t = Text.trimmed();
    const quint32 r = quint32(hexPair(t, 0)), g = quint32(hexPair(t, 2)), b = quint32(hexPair(t, 4));
    // Red goes into the lowest byte: "ff8000" gives r 255, g 128, b 0 and so 0x000080FF.
    return r | (g << 8) | (b << 16);
}

quint32 TTarvelSkin::ColorToPixel(quint32 c) {
    // Swaps red and blue, keeps green in place and sets full alpha: 0x000080FF becomes 0xFFFF8000.
    return 0xff000000u | ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}

quint32 TTarvelSkin::colorAt(QStringList& list, qint32& index) {
    // The corrected index is written back to the skin, which is why the slide colour getters are
    // not const.
    if (index < 0 || index >= list.size()) index = 0;
    return list.isEmpty() ? 0 : HexToColor(list[index]);
}

quint32 TTarvelSkin::GetSlideAColor() { return colorAt(SlideAColors, SlideAColorIndex); }
quint32 TTarvelSkin::GetSlideBColor() { return colorAt(SlideBColors, SlideBColorIndex); }

void TTarvelSkin::NextSlideAColor() {
    // With five colours, index 4 is followed by 0. An empty list also ends at 0.
    if (++SlideAColorIndex >= SlideAColors.size()) SlideAColorIndex = 0;
}

void TTarvelSkin::NextSlideBColor() {
    if (++SlideBColorIndex >= SlideBColors.size()) SlideBColorIndex = 0;
}

TRect TTarvelSkin::TextToRect(const QString& Text) const {
    return TRectPlus::TextToRect(SplitSkinItems(Text), ImageWidth, ImageHeight);
}

TPoint TTarvelSkin::TextToPoint(const QString& Text) const {
    // Only x and y are passed on, and they are capped like a rectangle's corner: x 500 in an image
    // 300 wide becomes 300.
    const TRect r = TRectPlus::TextToRect(SplitSkinItems(Text).mid(0, 2), ImageWidth, ImageHeight);
    return TPoint{r.Left, r.Top};
}

TTarvelSkin::TTarvelSkin(const QString& fileName) : FileName(fileName) {
    IniDocument ini;
    // A file that does not exist is not an error here; the reads below then supply their defaults.
    // Only a file that exists but fails to load throws.
    if (!ini.load(fileName) && QFileInfo::exists(fileName))
        throw std::runtime_error("skin description cannot be read");

    const QString general = QStringLiteral("General"), main = QStringLiteral("Main"),
                  horizontal = QStringLiteral("Horizontal");
    Name = ini.readString(general, QStringLiteral("Name"), QStringLiteral("unnamed"));
    Author = ini.readString(general, QStringLiteral("Author"), QStringLiteral("unknown"));
    Description = ini.readString(general, QStringLiteral("Description"), QString());
    Contact = ini.readString(general, QStringLiteral("Contact"), QString());
    Site = ini.readString(general, QStringLiteral("Site"), QString());
    Version = ini.readInteger(general, QStringLiteral("Version"), 1);
    // A skin without this key counts as version 2 and therefore gets the warning below. Loading
    // continues after it.
    TarvelVersion = ini.readInteger(general, QStringLiteral("TarvelVersion"), 2);

    if (TarvelVersion > 1) {
        const QString v = QString::number(TarvelVersion);
        platform().messageBox(QStringLiteral("The skin \"") + Name + QStringLiteral("\" is made for version ") + v +
                                  QStringLiteral(" of the Tarvel.\r\n\r\nEither remove this skin or obtain version ") +
                                  v + QStringLiteral(" of the Tarvel from ") + QString::fromLatin1(MakerHost),
                              QStringLiteral("Tarvel"), MessageIcon::Warning);
    }

    TransColor = ini.readString(main, QStringLiteral("TransColor"), QStringLiteral("ff00ff"));
    BleedColor = ini.readString(main, QStringLiteral("BleedColor"), QStringLiteral("7f7f7f"));
    // Falls back to BleedColor, so it has to be read after it.
    ButtonBleedColor = ini.readString(main, QStringLiteral("ButtonBleedColor"), BleedColor);
    SlideAColors = colorList(ini.readString(main, QStringLiteral("SlideAColors"), DefaultColors));
    SlideBColors = colorList(ini.readString(main, QStringLiteral("SlideBColors"), DefaultColors));
    SlideAColorIndex = 0;
    SlideBColorIndex = 0;
    FontFace = ini.readString(main, QStringLiteral("FontFace"), QStringLiteral("Arial"));
    FontSize = ini.readInteger(main, QStringLiteral("FontSize"), 12);
    FontBold = ini.readBool(main, QStringLiteral("FontBold"), false);
    FontItalic = ini.readBool(main, QStringLiteral("FontItalic"), false);
    FontColor = ini.readString(main, QStringLiteral("FontColor"), QStringLiteral("000000"));
    FontColorBack = ini.readString(main, QStringLiteral("FontColorBack"), QStringLiteral("7f7f7f"));

    // ResolveSkinFile needs the closing slash. For a bare file name path() gives ".", so the
    // folder becomes "./".
    QString folder = QFileInfo(fileName).path();
    if (!folder.endsWith('/')) folder += '/';
    const QString imageName = ini.readString(horizontal, QStringLiteral("Image"), QString());
    Image = ResolveSkinFile(folder, imageName);

    // An empty name would resolve to the folder itself, so it is not probed and counts as a
    // missing image.
    const auto size = imageName.isEmpty() ? std::nullopt : probeBmpFile(Image);
    if (size) {
        ImageWidth = size->width();
        ImageHeight = size->height();
    } else {
        // The constructor does not stop here: it asks the application to quit and goes on, so the
        // remaining fields still get values. With a size of 0 no coordinate can exceed 0.
        ImageWidth = ImageHeight = 0;
        platform().messageBox(QStringLiteral("There is an unrecoverable problem with the skin \"") + Name +
                                  QStringLiteral("\".\r\n\r\nPlease remove this skin to fix this error."),
                              QStringLiteral("Tarvel"), MessageIcon::Error);
        platform().requestQuit();
    }

    // The default for base and slide is the full picture: an 800 by 600 image gives "0, 0, 800,
    // 600".
    const QString whole = QStringLiteral("0, 0, %1, %2").arg(ImageWidth).arg(ImageHeight);
    BaseRect = TextToRect(ini.readString(horizontal, QStringLiteral("BaseRect"), whole));
    BaseEdge = ini.readInteger(horizontal, QStringLiteral("BaseEdge"), 0);
    SlideRect = TextToRect(ini.readString(horizontal, QStringLiteral("SlideRect"), whole));
    SlideEdge = ini.readInteger(horizontal, QStringLiteral("SlideEdge"), 0);
    BarRect = TextToRect(ini.readString(horizontal, QStringLiteral("BarRect"), QStringLiteral("0, 0, 0, 0")));
    BaseCenter = TextToPoint(ini.readString(horizontal, QStringLiteral("BaseCenter"), QStringLiteral("0, 0")));
    SlideCenter = TextToPoint(ini.readString(horizontal, QStringLiteral("SlideCenter"), QStringLiteral("0, 0")));

    // The fifth item is the mount; 0 leaves the element on the base.
    const QString none = QStringLiteral("0, 0, 0, 0, 0");
    // Only the Layout slot is filled, so GetSlot returns this rectangle for the other slots as
    // well.
    SizeRect.ReadSlot(Layout, ini.readString(horizontal, QStringLiteral("SizeRect"), none), ImageWidth, ImageHeight);
    const QString sections[4] = {horizontal, QStringLiteral("HorizontalControlsDown"),
                                 QStringLiteral("HorizontalControlsOver"), QStringLiteral("HorizontalControls")};
    // Runs in step with sections: the text from sections[i] goes into slot slotOrder[i], so the
    // two arrays must be changed together.
    const int slotOrder[4] = {Layout, Down, Over, Normal};
    for (int b = 0; b < ButtonCount; ++b) {
        const QString key = QString::fromLatin1(ButtonKeys[size_t(b)]);
        // A key absent from a control section is read as all zeros, which GetSlot passes over, so
        // a button without a pressed picture shows its hover or resting one.
        for (int i = 0; i < 4; ++i)
            Buttons[size_t(b)].ReadSlot(slotOrder[i], ini.readString(sections[i], key, i == 0 ? none : QStringLiteral("0, 0, 0, 0")),
                                       ImageWidth, ImageHeight);
    }
}
