#include "Skin.h"

#include "formats/IniDocument.h"
#include "formats/Picture.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString DefaultColors = QStringLiteral("ff0000, 00ff00, 0000ff, 000000, ffffff");
const QString General = QStringLiteral("General"), Main = QStringLiteral("Main"),
              Horizontal = QStringLiteral("Horizontal");

QStringList colorList(const QString& text) {
    QStringList out;
    for (const QString& item : splitSkinItems(text))
        if (!item.isEmpty()) out << item;
    // An empty list still has to give colours.
    return out.isEmpty() ? splitSkinItems(DefaultColors) : out;
}

int hexPair(const QString& text, int at) {
    if (text.size() < at + 2) return 0;
    bool ok = false;
    const int v = text.mid(at, 2).toInt(&ok, 16);
    return ok && v >= 0 ? v : 0;
}

quint32 colorAt(const QStringList& list, qint32& index) {
    if (index < 0 || index >= list.size()) index = 0;
    return list.isEmpty() ? 0 : Skin::hexToColor(list[index]);
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

qint64 area(const Rect& r) {
    const qint64 w = qint64(r.right) - r.left, h = qint64(r.bottom) - r.top;
    if (w <= 0 || h <= 0) return 0;
    // Each side fits 33 bits, so the product cannot overflow; saturating keeps the sums from doing so.
    return std::min(w * h, SkinPixelBudget + 1);
}

// Whether a path taken from a skin leaves the folder it is relative to before anything is looked up.
bool leavesFolder(const QString& name) {
    QString rel = name;
    rel.replace('\\', '/');
    return rel.startsWith('/') || rel.split('/').contains(QStringLiteral(".."));
}

} // namespace

QString resolveSkinFile(const QString& folder, const QString& name) {
    QString rel = name;
    rel.replace('\\', '/');
    QString path = folder + rel;
    if (rel.isEmpty() || QFileInfo::exists(path)) return path;
    // Walk the components, matching each without regard to letter case.
    QString dir = folder.endsWith('/') ? folder.left(folder.size() - 1) : folder;
    const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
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
        if (found.isEmpty()) return path;
        dir = dir + '/' + found;
    }
    return dir;
}

QString skinFolder(const QString& fileName) {
    return QDir::toNativeSeparators(QFileInfo(fileName).absolutePath());
}

quint32 Skin::hexToColor(const QString& text) {
    const QString t = text.trimmed();
    const quint32 r = quint32(hexPair(t, 0)), g = quint32(hexPair(t, 2)), b = quint32(hexPair(t, 4));
    return r | (g << 8) | (b << 16);
}

quint32 Skin::colorToPixel(quint32 c) {
    return 0xff000000u | ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}

std::optional<QImage> Skin::readImage() const {
    return readPictureFile(image);
}

SkinProblem Skin::problem(const QString& reason) const {
    return {SkinProblem::Kind::LeftOut, name, skinFolder(fileName), reason};
}

SkinProblem Skin::imageUnreadable() const {
    return problem(QStringLiteral("its image ") + quoted(QFileInfo(image).fileName()) +
                   QStringLiteral(" cannot be read: it is not a BMP or PNG picture, or it is damaged or too large"));
}

SkinProblem Skin::overBudget(qint64 pixels) const {
    const auto millions = [](qint64 n) { return QString::number(double(n) / 1e6, 'f', n < 100'000'000 ? 1 : 0); };
    return problem(QStringLiteral("its pictures would take ") + millions(pixels) +
                   QStringLiteral(" million pixels, more than the ") + millions(SkinPixelBudget) +
                   QStringLiteral(" million a skin may use"));
}

qint64 Skin::layerPixels() const {
    qint64 sum = area(baseRect) + 2 * area(slideRect) + area(sizeRect.slot(Slot::Layout));
    for (const SkinElement& e : buttons)
        if (!e.slot(Slot::Layout).isAllZero())
            sum += area(e.slot(Slot::Normal)) + area(e.slot(Slot::Down)) + area(e.slot(Slot::Over));
    return sum;
}

quint32 Skin::slideAColor() {
    return colorAt(slideAColors, slideAColorIndex);
}
quint32 Skin::slideBColor() {
    return colorAt(slideBColors, slideBColorIndex);
}

void Skin::nextSlideAColor() {
    if (++slideAColorIndex >= slideAColors.size()) slideAColorIndex = 0;
}

void Skin::nextSlideBColor() {
    if (++slideBColorIndex >= slideBColors.size()) slideBColorIndex = 0;
}

Rect Skin::textToRect(const QString& text) const {
    return SkinElement::textToRect(splitSkinItems(text), imageWidth, imageHeight);
}

QPoint Skin::textToPoint(const QString& text) const {
    const Rect r = SkinElement::textToRect(splitSkinItems(text).mid(0, 2), imageWidth, imageHeight);
    return QPoint(r.left, r.top);
}

std::optional<Skin> Skin::load(const QString& fileName, QList<SkinProblem>& problems) {
    Skin skin;
    skin.fileName = fileName;
    skin.name = QFileInfo(skinFolder(fileName)).fileName();
    const QFileInfo description(fileName);
    IniDocument ini;
    // Only a regular file is opened: a FIFO would wait for a writer for ever.
    if (!description.exists() || !description.isFile() || !ini.load(fileName)) {
        const QString what = description.exists() ? QStringLiteral(" cannot be read") : QStringLiteral(" is missing");
        problems.append(skin.problem(QStringLiteral("its description ") + quoted(description.fileName()) + what));
        return std::nullopt;
    }
    skin.readGeneral(ini);
    skin.readColors(ini);
    const QString imageName = ini.readString(Horizontal, QStringLiteral("Image"), QString());
    if (const auto fault = skin.placeImage(imageName)) {
        problems.append(skin.problem(*fault));
        return std::nullopt;
    }
    skin.readLayout(ini);
    const qint64 pixels = qint64(skin.imageWidth) * skin.imageHeight + skin.layerPixels() + ColorBarAllowance;
    if (pixels > SkinPixelBudget) {
        problems.append(skin.overBudget(pixels));
        return std::nullopt;
    }
    if (skin.tarvelVersion > 1) {
        SkinProblem p = skin.problem({}).as(SkinProblem::Kind::WrongVersion);
        p.version = skin.tarvelVersion;
        problems.append(p);
    }
    return skin;
}

void Skin::readGeneral(const IniDocument& ini) {
    name = ini.readString(General, QStringLiteral("Name"), QStringLiteral("unnamed"));
    author = ini.readString(General, QStringLiteral("Author"), QStringLiteral("unknown"));
    description = ini.readString(General, QStringLiteral("Description"), QString());
    contact = ini.readString(General, QStringLiteral("Contact"), QString());
    site = ini.readString(General, QStringLiteral("Site"), QString());
    version = ini.readInteger(General, QStringLiteral("Version"), 1);
    tarvelVersion = ini.readInteger(General, QStringLiteral("TarvelVersion"), 2);
}

std::optional<QString> Skin::placeImage(const QString& imageName) {
    if (imageName.trimmed().isEmpty()) return QStringLiteral("it names no image");
    const QString named = QStringLiteral("its image ") + quoted(imageName);
    const QString outside = named + QStringLiteral(" lies outside the skin's folder");
    if (leavesFolder(imageName)) return outside;
    QString folder = QFileInfo(fileName).path();
    if (!folder.endsWith('/')) folder += '/';
    image = resolveSkinFile(folder, imageName);
    // Links are followed to where they lead, which must still be inside the folder.
    const QFileInfo file(image);
    if (!file.exists()) return named + QStringLiteral(" is missing");
    if (!file.canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath() + '/')) return outside;
    // Never a folder, and never a FIFO or a device, which could block the reader.
    if (!file.isFile()) return named + QStringLiteral(" is not a file");
    const auto size = probePictureFile(image);
    if (!size) return imageUnreadable().reason;
    imageWidth = size->width();
    imageHeight = size->height();
    return std::nullopt;
}

void Skin::readColors(const IniDocument& ini) {
    transColor = hexToColor(ini.readString(Main, QStringLiteral("TransColor"), QStringLiteral("ff00ff")));
    const QString bleed = ini.readString(Main, QStringLiteral("BleedColor"), QStringLiteral("7f7f7f"));
    bleedColor = hexToColor(bleed);
    buttonBleedColor = hexToColor(ini.readString(Main, QStringLiteral("ButtonBleedColor"), bleed));
    slideAColors = colorList(ini.readString(Main, QStringLiteral("SlideAColors"), DefaultColors));
    slideBColors = colorList(ini.readString(Main, QStringLiteral("SlideBColors"), DefaultColors));
    fontFace = ini.readString(Main, QStringLiteral("FontFace"), QStringLiteral("Arial"));
    fontSize = ini.readInteger(Main, QStringLiteral("FontSize"), 12);
    fontBold = ini.readBool(Main, QStringLiteral("FontBold"), false);
    fontItalic = ini.readBool(Main, QStringLiteral("FontItalic"), false);
    fontColor = hexToColor(ini.readString(Main, QStringLiteral("FontColor"), QStringLiteral("000000")));
    fontColorBack = hexToColor(ini.readString(Main, QStringLiteral("FontColorBack"), QStringLiteral("7f7f7f")));
}

void Skin::readLayout(const IniDocument& ini) {
    const QString whole = QStringLiteral("0, 0, %1, %2").arg(imageWidth).arg(imageHeight);
    baseRect = textToRect(ini.readString(Horizontal, QStringLiteral("BaseRect"), whole));
    baseEdge = ini.readInteger(Horizontal, QStringLiteral("BaseEdge"), 0);
    slideRect = textToRect(ini.readString(Horizontal, QStringLiteral("SlideRect"), whole));
    slideEdge = ini.readInteger(Horizontal, QStringLiteral("SlideEdge"), 0);
    barRect = textToRect(ini.readString(Horizontal, QStringLiteral("BarRect"), QStringLiteral("0, 0, 0, 0")));
    baseCenter = textToPoint(ini.readString(Horizontal, QStringLiteral("BaseCenter"), QStringLiteral("0, 0")));
    slideCenter = textToPoint(ini.readString(Horizontal, QStringLiteral("SlideCenter"), QStringLiteral("0, 0")));

    const QString none = QStringLiteral("0, 0, 0, 0, 0");
    sizeRect.readSlot(Slot::Layout, ini.readString(Horizontal, QStringLiteral("SizeRect"), none), imageWidth,
                      imageHeight);
    // Each slot has its own section; the layout's is the main one and the only one with a mount.
    const struct {
        QString section;
        Slot slot;
    } sources[] = {{Horizontal, Slot::Layout},
                   {QStringLiteral("HorizontalControlsDown"), Slot::Down},
                   {QStringLiteral("HorizontalControlsOver"), Slot::Over},
                   {QStringLiteral("HorizontalControls"), Slot::Normal}};
    for (ButtonId b : allButtons()) {
        const QString key = QString::fromLatin1(buttonKey(b));
        for (const auto& src : sources) {
            const QString fallback = src.slot == Slot::Layout ? none : QStringLiteral("0, 0, 0, 0");
            button(b).readSlot(src.slot, ini.readString(src.section, key, fallback), imageWidth, imageHeight);
        }
    }
}
