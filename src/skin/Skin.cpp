/*
 * Turns a skin's INI description into a Skin value, or into the reasons it cannot be used. Loading
 * goes from the general keys and colours to the image, then to the rectangles, and ends with the
 * memory check; the image must be placed before the rectangles are read, because they are checked
 * against its width and height. The private steps return their faults as text, and load() wraps
 * them as problems carrying the skin's name and folder. readImage() fetches the picture
 * afterwards, under what the layers leave of the budget.
 */
#include "Skin.h"

#include "formats/IniDocument.h"
#include "formats/Picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// Stands in twice: when a description has no colour key, and when the key is there but yields no
// colours.
const QString DefaultColors = QStringLiteral("ff0000, 00ff00, 0000ff, 000000, ffffff");
const QString General = QStringLiteral("General"), Main = QStringLiteral("Main"),
              Horizontal = QStringLiteral("Horizontal");

// Empty items are dropped because hexToColor would turn each of them into black.
QStringList colorList(const QString& text) {
    QStringList out;
    for (const QString& item : splitSkinItems(text))
        if (!item.isEmpty()) out << item;
    // An empty list still has to give colours.
    return out.isEmpty() ? splitSkinItems(DefaultColors) : out;
}

// A pair cut short gives 0, as in "ff8" at 2, where one digit is left. The sign test is needed
// because toInt accepts "-1" as a hexadecimal number.
int hexPair(const QString& text, int at) {
    if (text.size() < at + 2) return 0;
    bool ok = false;
    const int v = text.mid(at, 2).toInt(&ok, 16);
    return ok && v >= 0 ? v : 0;
}

// The index comes by reference so that a reset is stored in the skin, not just used for this call:
// with five colours, 5 or -1 becomes 0. An empty list gives 0 instead of being indexed.
quint32 colorAt(const QStringList& list, qint32& index) {
    if (index < 0 || index >= list.size()) index = 0;
    return list.isEmpty() ? 0 : Skin::hexToColor(list[index]);
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Far beyond any budget; a skin's hundred areas at this, in bytes, are still far from overflowing.
constexpr qint64 MaxArea = qint64(1) << 50;

// Widened before subtracting, so extreme coordinates cannot overflow. An empty or reversed
// rectangle counts as 0, not as a negative amount that would lower the sum in layerPixels().
qint64 area(const Rect& r) {
    const qint64 w = qint64(r.right) - r.left, h = qint64(r.bottom) - r.top;
    if (w <= 0 || h <= 0) return 0;
    // Each side is below 2^32 and right is at most the image's width, so the product fits.
    return std::min(w * h, MaxArea);
}

// Decimal megabytes, with one decimal below a hundred: 25,600,000 gives "25.6 MB", 120,000,000
// gives "120 MB".
QString megabytes(qint64 bytes) {
    return QString::number(double(bytes) / 1e6, 'f', bytes < 100'000'000 ? 1 : 0) + QStringLiteral(" MB");
}

// Whether a path taken from a skin leaves the folder it is relative to before anything is looked up.
bool leavesFolder(const QString& name) {
    // Separators are unified first, so "..\x.png" is caught too. Whole components are compared:
    // "a..b.png" passes, while "img/../x.png" counts as leaving although it would lead back.
    QString rel = name;
    rel.replace('\\', '/');
    return rel.startsWith('/') || rel.split('/').contains(QStringLiteral(".."));
}

} // namespace

// Tries the name as written, then searches folder by folder: "Img\Base.PNG" in "skins/a/" can find
// "skins/a/img/base.png". An empty name gives the folder itself, and a name that is not found
// still gives a path, so the caller has to test that the file exists.
QString resolveSkinFile(const QString& folder, const QString& name) {
    QString rel = name;
    rel.replace('\\', '/');
    QString path = folder + rel;
    if (rel.isEmpty() || QFileInfo::exists(path)) return path;
    // Walk the components, matching each without regard to letter case.
    QString dir = folder.endsWith('/') ? folder.left(folder.size() - 1) : folder;
    const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // The exact spelling wins at each level, so where "Img" and "img" both exist the name gets
        // its own match.
        const QString direct = dir + '/' + part;
        if (QFileInfo::exists(direct)) {
            dir = direct;
            continue;
        }
        QString found;
        const QStringList entries =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries)
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        // Gives back the path as written, not the part resolved so far, which would be an existing
        // folder and pass for a hit.
        if (found.isEmpty()) return path;
        dir = dir + '/' + found;
    }
    return dir;
}

// A relative file name is made absolute first, so messages show a full path and load() can take
// its last component as a name.
QString skinFolder(const QString& fileName) {
    return QDir::toNativeSeparators(QFileInfo(fileName).absolutePath());
}

// Red ends up in the lowest byte: "ff8000" gives 0x000080ff.
quint32 Skin::hexToColor(const QString& text) {
    const QString t = text.trimmed();
    const quint32 r = quint32(hexPair(t, 0)), g = quint32(hexPair(t, 2)), b = quint32(hexPair(t, 4));
    return r | (g << 8) | (b << 16);
}

// Swaps the red and blue bytes, leaves green in place and sets full alpha: 0x000080ff becomes
// 0xffff8000.
quint32 Skin::colorToPixel(quint32 c) {
    return 0xff000000u | ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}

// The limit is what remains of the budget after the layers and colour bars, so the layout must
// already be read. It is worked out with the same terms as the check in load().
std::optional<QImage> Skin::readImage() const {
    return readPictureFile(image, SkinMemoryBudget - LayerPixelBytes * (layerPixels() + ColorBarAllowance));
}

// The kind starts as LeftOut; callers reporting a milder problem change it with as().
SkinProblem Skin::problem(const QString& reason) const {
    return {SkinProblem::Kind::LeftOut, name, skinFolder(fileName), reason};
}

SkinProblem Skin::imageUnreadable() const {
    return problem(QCoreApplication::translate(
                       "Skins", "its image %1 cannot be read: it is not a BMP or PNG picture, or it is damaged or "
                                "too large")
                       .arg(quoted(QFileInfo(image).fileName())));
}

// The sum already includes the picture, so it goes in as layer bytes with 0 for the picture. That
// selects the message about image and layers together: 30,000,000 pixels are reported as "120 MB".
SkinProblem Skin::overBudget(qint64 pixels) const {
    return tooLarge(0, LayerPixelBytes * pixels);
}

SkinProblem Skin::tooLarge(qint64 pictureBytes, qint64 layerBytes) const {
    const QString named = quoted(QFileInfo(image).fileName()), limit = megabytes(SkinMemoryBudget);
    // The picture alone is the one thing to mend; otherwise the rectangles count as much.
    if (pictureBytes > SkinMemoryBudget)
        return problem(QCoreApplication::translate("Skins", "its image %1 would take %2 of memory once decoded, "
                                                            "more than the %3 a skin may use")
                           .arg(named, megabytes(pictureBytes), limit));
    return problem(QCoreApplication::translate("Skins", "its image %1 and the layers cut from it would take %2 of "
                                                        "memory, more than the %3 a skin may use")
                       .arg(named, megabytes(pictureBytes + layerBytes), limit));
}

// The slide rectangle counts twice, once for each slide. Buttons with an all-zero layout are
// skipped, as readButtons() skips them. At most 76 areas of 2^50 pixels are added, which at four
// bytes each still fits in 64 bits.
qint64 Skin::layerPixels() const {
    qint64 sum = area(baseRect) + 2 * area(slideRect) + area(sizeRect.slot(Slot::Layout));
    for (const SkinElement& e : buttons)
        if (!e.slot(Slot::Layout).isAllZero())
            sum += area(e.slot(Slot::Normal)) + area(e.slot(Slot::Down)) + area(e.slot(Slot::Over));
    return sum;
}

// Not const, because reading the colour can reset the stored index.
quint32 Skin::slideAColor() {
    return colorAt(slideAColors, slideAColorIndex);
}
quint32 Skin::slideBColor() {
    return colorAt(slideBColors, slideBColorIndex);
}

// Wraps to the first colour after the last: with five colours, 4 goes to 0.
void Skin::nextSlideAColor() {
    if (++slideAColorIndex >= slideAColors.size()) slideAColorIndex = 0;
}

void Skin::nextSlideBColor() {
    if (++slideBColorIndex >= slideBColors.size()) slideBColorIndex = 0;
}

Rect Skin::textToRect(const QString& text) const {
    return SkinElement::textToRect(splitSkinItems(text), imageWidth, imageHeight);
}

// Reads a point as the left and top of a rectangle text; items after the second are cut off first
// and have no effect.
QPoint Skin::textToPoint(const QString& text) const {
    const Rect r = SkinElement::textToRect(splitSkinItems(text).mid(0, 2), imageWidth, imageHeight);
    return QPoint(r.left, r.top);
}

std::optional<Skin> Skin::load(const QString& fileName, QList<SkinProblem>& problems) {
    Skin skin;
    skin.fileName = fileName;
    // The folder's name serves until readGeneral() replaces it, so that a description that cannot
    // be read is still reported under some name.
    skin.name = QFileInfo(skinFolder(fileName)).fileName();
    const QFileInfo description(fileName);
    IniDocument ini;
    // Only a regular file is opened: a FIFO would wait for a writer for ever.
    if (!description.exists() || !description.isFile() || !ini.load(fileName)) {
        const QString what = description.exists()
                                 ? QCoreApplication::translate("Skins", "its description %1 cannot be read")
                                 : QCoreApplication::translate("Skins", "its description %1 is missing");
        problems.append(skin.problem(what.arg(quoted(description.fileName()))));
        return std::nullopt;
    }
    // Comes before the checks below so that their problems carry the skin's own name.
    skin.readGeneral(ini);
    skin.readColors(ini);
    const QString imageName = ini.readString(Horizontal, QStringLiteral("Image"), QString());
    // A value here is the fault; an empty result means the image is usable and its size is set,
    // which readLayout() relies on.
    if (const auto fault = skin.placeImage(imageName)) {
        problems.append(skin.problem(*fault));
        return std::nullopt;
    }
    const LayoutFaults faults = skin.readLayout(ini);
    if (!faults.unusable.isEmpty()) {
        problems.append(skin.problem(faults.unusable.join(QStringLiteral("; "))));
        return std::nullopt;
    }
    const qint64 layerBytes = LayerPixelBytes * (skin.layerPixels() + ColorBarAllowance);
    // Needs both the image's reading cost and the rectangles, so it cannot move up. This is the
    // last refusal: from here on problems are added, but the skin is returned.
    if (skin.imageBytes + layerBytes > SkinMemoryBudget) {
        problems.append(skin.tooLarge(skin.imageBytes, layerBytes));
        return std::nullopt;
    }
    // A description without the version key counts as 2 and is reported here too. The reason stays
    // empty because the problem carries the number itself.
    if (skin.tarvelVersion > 1) {
        SkinProblem p = skin.problem({}).as(SkinProblem::Kind::WrongVersion);
        p.version = skin.tarvelVersion;
        problems.append(p);
    }
    if (!faults.lost.isEmpty())
        problems.append(skin.problem(faults.lost.join(QStringLiteral("; "))).as(SkinProblem::Kind::PartsLeftOut));
    return skin;
}

void Skin::readGeneral(const IniDocument& ini) {
    name = ini.readString(General, QStringLiteral("Name"), QCoreApplication::translate("Skins", "unnamed"));
    author = ini.readString(General, QStringLiteral("Author"), QCoreApplication::translate("Skins", "unknown"));
    description = ini.readString(General, QStringLiteral("Description"), QString());
    contact = ini.readString(General, QStringLiteral("Contact"), QString());
    site = ini.readString(General, QStringLiteral("Site"), QString());
    version = ini.readInteger(General, QStringLiteral("Version"), 1);
    tarvelVersion = ini.readInteger(General, QStringLiteral("TarvelVersion"), 2);
}

// The checks build on each other: the name as text, then the file's existence, its real location
// and its type, and last its contents.
std::optional<QString> Skin::placeImage(const QString& imageName) {
    if (imageName.trimmed().isEmpty()) return QCoreApplication::translate("Skins", "it names no image");
    const QString named = quoted(imageName);
    const QString outside =
        QCoreApplication::translate("Skins", "its image %1 lies outside the skin's folder").arg(named);
    // Tested before resolveSkinFile(), so a name that climbs out does not cause any folder outside
    // to be listed.
    if (leavesFolder(imageName)) return outside;
    QString folder = QFileInfo(fileName).path();
    if (!folder.endsWith('/')) folder += '/';
    image = resolveSkinFile(folder, imageName);
    // Links are followed to where they lead, which must still be inside the folder.
    const QFileInfo file(image);
    // Has to precede the location test: canonicalFilePath() is empty for a file that does not
    // exist, which would be reported as lying outside.
    if (!file.exists()) return QCoreApplication::translate("Skins", "its image %1 is missing").arg(named);
    // The added "/" keeps a sibling out: "skins/blue2/a.png" begins with "skins/blue" but not with
    // "skins/blue/".
    if (!file.canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath() + '/')) return outside;
    // Never a folder, and never a FIFO or a device, which could block the reader.
    if (!file.isFile()) return QCoreApplication::translate("Skins", "its image %1 is not a file").arg(named);
    const auto info = probePictureFile(image);
    // Just the text is taken, since load() wraps it into a problem again.
    if (!info) return imageUnreadable().reason;
    imageWidth = info->size.width();
    imageHeight = info->size.height();
    imageBytes = info->readingBytes;
    return std::nullopt;
}

void Skin::readColors(const IniDocument& ini) {
    transColor = hexToColor(ini.readString(Main, QStringLiteral("TransColor"), QStringLiteral("ff00ff")));
    // Kept as text because it is also the default for the button bleed colour, which therefore
    // follows the skin's own value when its key is absent.
    const QString bleed = ini.readString(Main, QStringLiteral("BleedColor"), QStringLiteral("7f7f7f"));
    bleedColor = hexToColor(bleed);
    buttonBleedColor = hexToColor(ini.readString(Main, QStringLiteral("ButtonBleedColor"), bleed));
    slideAColors = colorList(ini.readString(Main, QStringLiteral("SlideAColors"), DefaultColors));
    slideBColors = colorList(ini.readString(Main, QStringLiteral("SlideBColors"), DefaultColors));
    fontFace = ini.readString(Main, QStringLiteral("FontFace"), QStringLiteral("Arial"));
    fontSize = ini.readInteger(Main, QStringLiteral("FontSize"), DefaultFontSize);
    fontBold = ini.readBool(Main, QStringLiteral("FontBold"), false);
    fontItalic = ini.readBool(Main, QStringLiteral("FontItalic"), false);
    fontColor = hexToColor(ini.readString(Main, QStringLiteral("FontColor"), QStringLiteral("000000")));
    fontColorBack = hexToColor(ini.readString(Main, QStringLiteral("FontColorBack"), QStringLiteral("7f7f7f")));
}

QString Skin::faultClause(const QString& key, RectFault fault) const {
    // Any other value is worded as lying outside the image, so callers must rule out
    // RectFault::None first.
    if (fault == RectFault::NegativeSize)
        return QCoreApplication::translate("Skins", "its %1 has a negative size").arg(key);
    return QCoreApplication::translate("Skins", "its %1 lies outside its %2 x %3 image")
        .arg(key)
        .arg(imageWidth)
        .arg(imageHeight);
}

Skin::LayoutFaults Skin::readLayout(const IniDocument& ini) {
    LayoutFaults faults;
    // The default for the base and the slides is the full image: at 640 x 480 it reads "0, 0, 640,
    // 480".
    const QString whole = QStringLiteral("0, 0, %1, %2").arg(imageWidth).arg(imageHeight);
    // The base and the slides are what the instrument is: without their pictures there is nothing to measure with.
    const auto readPicture = [&](const QString& key, const QString& part) {
        // A fault is noted and reading goes on, so one report can name both the base and the
        // slides.
        const QStringList items = splitSkinItems(ini.readString(Horizontal, key, whole));
        const RectFault fault = SkinElement::rectFault(items, imageWidth, imageHeight);
        if (fault != RectFault::None)
            faults.unusable << QCoreApplication::translate("Skins", "%1, so %2").arg(faultClause(key, fault), part);
        return SkinElement::textToRect(items, imageWidth, imageHeight);
    };
    baseRect =
        readPicture(QStringLiteral("BaseRect"), QCoreApplication::translate("Skins", "the base cannot be drawn"));
    baseEdge = ini.readInteger(Horizontal, QStringLiteral("BaseEdge"), 0);
    slideRect =
        readPicture(QStringLiteral("SlideRect"), QCoreApplication::translate("Skins", "the slides cannot be drawn"));
    slideEdge = ini.readInteger(Horizontal, QStringLiteral("SlideEdge"), 0);
    // Faults in the bar rectangle and the two centres are not recorded, so they neither refuse the
    // skin nor show up among its problems.
    barRect = textToRect(ini.readString(Horizontal, QStringLiteral("BarRect"), QStringLiteral("0, 0, 0, 0")));
    baseCenter = textToPoint(ini.readString(Horizontal, QStringLiteral("BaseCenter"), QStringLiteral("0, 0")));
    slideCenter = textToPoint(ini.readString(Horizontal, QStringLiteral("SlideCenter"), QStringLiteral("0, 0")));

    const QString sizeKey = QStringLiteral("SizeRect");
    const RectFault readout = sizeRect.readSlot(
        Slot::Layout, ini.readString(Horizontal, sizeKey, QStringLiteral("0, 0, 0, 0, 0")), imageWidth, imageHeight);
    // The read-out box is drawn, not cut from the image: it is lost only when it has no size left once clamped.
    if (readout == RectFault::NegativeSize || (readout == RectFault::Outside && sizeRect.slot(Slot::Layout).isEmpty()))
        faults.lost << faultClause(sizeKey, readout);
    faults.lost += readButtons(ini);
    return faults;
}

QStringList Skin::readButtons(const IniDocument& ini) {
    // Each slot has its own section; the layout's is the main one and the only one with a mount.
    const struct {
        QString section;
        Slot slot;
    } sources[] = {{Horizontal, Slot::Layout},
                   {QStringLiteral("HorizontalControlsDown"), Slot::Down},
                   {QStringLiteral("HorizontalControlsOver"), Slot::Over},
                   {QStringLiteral("HorizontalControls"), Slot::Normal}};
    QStringList lost;
    for (ButtonId b : allButtons()) {
        const QString key = QString::fromLatin1(buttonKey(b));
        // Indexed by the slot's own number, not by its place in the table above, which has a
        // different order of its own.
        std::array<RectFault, 4> faults{};
        // All four slots are read before any fault is judged: whether the layout counts as a
        // picture depends on the Normal slot, which comes last.
        for (const auto& src : sources) {
            const QString fallback =
                src.slot == Slot::Layout ? QStringLiteral("0, 0, 0, 0, 0") : QStringLiteral("0, 0, 0, 0");
            faults[size_t(src.slot)] =
                button(b).readSlot(src.slot, ini.readString(src.section, key, fallback), imageWidth, imageHeight);
        }
        const SkinElement& e = button(b);
        // A button without a layout is not placed, and a layout with its own resting picture is only a place.
        if (e.slot(Slot::Layout).isAllZero()) continue;
        // Looks at the stored rectangle itself, to learn whether the skin gave this button a
        // resting picture of its own.
        const bool layoutIsPicture = e.rects[size_t(Slot::Normal)].isAllZero();
        for (const auto& src : sources) {
            const bool isPicture = src.slot != Slot::Layout || layoutIsPicture;
            const RectFault fault = faults[size_t(src.slot)];
            if (!isPicture || fault == RectFault::None) continue;
            // The section is named for the slots outside the main one, giving for instance "its
            // CloseRect in [HorizontalControlsDown] has a negative size". One button can add
            // several clauses.
            lost << faultClause(src.slot == Slot::Layout
                                    ? key
                                    : QCoreApplication::translate("Skins", "%1 in [%2]").arg(key, src.section),
                                fault);
        }
    }
    return lost;
}
