// The animated-cursor and cursor-image readers: what they accept is a cursor the program can play.
#include "FuzzSupport.h"
#include "formats/AniCursor.h"

namespace {

// The largest cursor picture the readers accept, and the longest a step may last.
constexpr int MaxSide = 256;
constexpr int MaxStepMs = 60 * 60 * 1000;

void checkFrame(const CursorFrame& f) {
    FUZZ_CHECK(!f.image.isNull() && f.image.format() == QImage::Format_ARGB32);
    FUZZ_CHECK(f.image.width() <= MaxSide && f.image.height() <= MaxSide);
    FUZZ_CHECK(f.image.rect().contains(f.hotSpot));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    if (const std::optional<CursorFrame> frame = readCursorImage(bytes)) checkFrame(*frame);

    const std::optional<AnimatedCursor> cursor = readAniCursor(bytes);
    if (cursor) {
        FUZZ_CHECK(!cursor->frames.isEmpty() && cursor->stepCount() > 0);
        FUZZ_CHECK(cursor->rateMs.size() == cursor->sequence.size());
        for (const CursorFrame& f : cursor->frames) checkFrame(f);
        for (int i = 0; i < cursor->stepCount(); ++i) {
            FUZZ_CHECK(cursor->sequence[i] >= 0 && cursor->sequence[i] < cursor->frames.size());
            FUZZ_CHECK(cursor->rateMs[i] > 0 && cursor->rateMs[i] <= MaxStepMs);
        }
    }
    // Read from a file, the same bytes give the same cursor.
    const std::optional<AnimatedCursor> fromFile = readAniCursorFile(fuzzWrite(QStringLiteral("c.ani"), bytes));
    FUZZ_CHECK(fromFile.has_value() == cursor.has_value());
    if (cursor) FUZZ_CHECK(fromFile->sequence == cursor->sequence && fromFile->rateMs == cursor->rateMs);
    return 0;
}
