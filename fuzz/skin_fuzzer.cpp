// The skin loader with its picture. The input is a skin's INI text, then optionally a line
// ";--picture--" and the bytes of its BMP, which the INI may name as "skin.bmp". A skin that cannot be used
// comes back as nothing with a reason to show; one that loads has probed the size of a picture that decodes.
#include "FuzzSupport.h"
#include "formats/Dib.h"
#include "formats/Picture.h"
#include "skin/Skin.h"

namespace {

const QByteArray PictureMark = QByteArrayLiteral("\n;--picture--\n");

// A 4 x 3 picture for inputs that bring none.
QByteArray smallPicture() {
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(0xff336699);
    return writeBmp(img, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    const qsizetype mark = bytes.indexOf(PictureMark);
    static const QByteArray Fallback = smallPicture();
    const QByteArray picture = mark < 0 ? Fallback : bytes.mid(mark + PictureMark.size());
    const QString pictureFile = fuzzWrite(QStringLiteral("skin.bmp"), picture);
    const QString iniFile = fuzzWrite(QStringLiteral("skin.ini"), mark < 0 ? bytes : bytes.left(mark));

    QList<SkinProblem> problems;
    std::optional<Skin> skin = Skin::load(iniFile, problems);
    if (!skin) {
        FUZZ_CHECK(problems.size() == 1 && !problems.front().reason.isEmpty());
        return 0;
    }
    if (skin->image == pictureFile) {
        // A PNG is probed by its header alone, so only a BMP must decode; either way the sizes agree.
        const std::optional<QImage> image = readPictureFile(pictureFile);
        FUZZ_CHECK(image.has_value() || probePng(picture.left(26)).has_value());
        if (image) FUZZ_CHECK(image->width() == skin->imageWidth && image->height() == skin->imageHeight);
    }
    for (int i = 0; i < 3; ++i) {
        (void)skin->slideAColor();
        (void)skin->slideBColor();
        skin->nextSlideAColor();
        skin->nextSlideBColor();
    }
    for (size_t b = 0; b < ButtonCount; ++b)
        for (Slot slot : {Slot::Layout, Slot::Normal, Slot::Over, Slot::Down})
            (void)skin->button(ButtonId(b)).slot(slot);
    return 0;
}
