// The BMP and DIB decoders against their probes: a probe that accepts must mean a picture of that size, and
// a probe that refuses must mean none.
#include "FuzzSupport.h"
#include "formats/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    for (bool iconMask : {false, true}) {
        const std::optional<QImage> image = decodeDib(bytes, iconMask);
        const std::optional<QSize> probed = probeDib(bytes, iconMask);
        FUZZ_CHECK(image.has_value() == probed.has_value());
        if (image) FUZZ_CHECK(image->size() == *probed && image->format() == QImage::Format_ARGB32);
    }
    const std::optional<QImage> image = readBmp(bytes);
    // The file probe reads only the headers and takes the rest from the file's size.
    const std::optional<QSize> probed = probeBmpFile(fuzzWrite(QStringLiteral("picture.bmp"), bytes));
    FUZZ_CHECK(image.has_value() == probed.has_value());
    if (image) FUZZ_CHECK(image->size() == *probed && image->format() == QImage::Format_ARGB32);
    return 0;
}
