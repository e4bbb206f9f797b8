#include "Skin.h"

#include "core/AppInfo.h"
#include "formats/Dib.h"
#include "formats/IniDocument.h"

#include <QDir>
#include <QFileInfo>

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

QString versionMessage(const QString& name, qint32 version) {
    const QString v = QString::number(version);
    return QStringLiteral("The skin \"") + name + QStringLiteral("\" is made for version ") + v +
           QStringLiteral(" of the Tarvel.\r\n\r\nEither remove this skin or obtain version ") + v +
           QStringLiteral(" of the Tarvel from ") + QString::fromLatin1(MakerHost);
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

QString Skin::unrecoverableMessage(const QString& skinName) {
    return QStringLiteral("There is an unrecoverable problem with the skin \"") + skinName +
           QStringLiteral("\".\r\n\r\nPlease remove this skin to fix this error.");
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
    return readBmpFile(image);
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
    IniDocument ini;
    if (!ini.load(fileName) && QFileInfo::exists(fileName)) {
        problems.append({SkinProblem::Kind::Unreadable, UnreadableMessage});
        return std::nullopt;
    }
    Skin skin;
    skin.fileName = fileName;
    skin.name = ini.readString(General, QStringLiteral("Name"), QStringLiteral("unnamed"));
    skin.author = ini.readString(General, QStringLiteral("Author"), QStringLiteral("unknown"));
    skin.description = ini.readString(General, QStringLiteral("Description"), QString());
    skin.contact = ini.readString(General, QStringLiteral("Contact"), QString());
    skin.site = ini.readString(General, QStringLiteral("Site"), QString());
    skin.version = ini.readInteger(General, QStringLiteral("Version"), 1);
    skin.tarvelVersion = ini.readInteger(General, QStringLiteral("TarvelVersion"), 2);
    if (skin.tarvelVersion > 1)
        problems.append({SkinProblem::Kind::WrongVersion, versionMessage(skin.name, skin.tarvelVersion)});

    skin.readColors(ini);

    QString folder = QFileInfo(fileName).path();
    if (!folder.endsWith('/')) folder += '/';
    const QString imageName = ini.readString(Horizontal, QStringLiteral("Image"), QString());
    skin.image = resolveSkinFile(folder, imageName);
    const auto size = imageName.isEmpty() ? std::nullopt : probeBmpFile(skin.image);
    if (size) {
        skin.imageWidth = size->width();
        skin.imageHeight = size->height();
    } else {
        problems.append({SkinProblem::Kind::Unrecoverable, unrecoverableMessage(skin.name)});
    }
    skin.readLayout(ini);
    return skin;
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
