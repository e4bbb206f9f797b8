// The INI document, and the options and units read from it: whatever the bytes, a document serializes to
// text that parses back to itself, and what the options and units save reads back to the same save.
#include "FuzzSupport.h"
#include "core/Options.h"
#include "core/UnitTable.h"
#include "formats/IniDocument.h"

namespace {

void checkDocument(const QByteArray& bytes) {
    IniDocument ini;
    ini.parse(bytes);
    const QByteArray text = ini.serialize();
    IniDocument again;
    again.parse(text);
    FUZZ_CHECK(again.serialize() == text);
    const QStringList sections = ini.sections();
    FUZZ_CHECK(again.sections() == sections);
    for (const QString& s : sections) {
        FUZZ_CHECK(ini.sectionExists(s) && again.keys(s) == ini.keys(s));
        for (const QString& k : ini.keys(s)) FUZZ_CHECK(again.value(s, k) == ini.value(s, k));
    }
}

void checkOptionsAndUnits(const QByteArray& bytes) {
    const QString file = fuzzWrite(QStringLiteral("Tarvel.ini"), bytes);
    Options options(file);
    UnitTable units(file);
    FUZZ_CHECK(options.save());
    FUZZ_CHECK(units.save());
    const QByteArray saved = fuzzRead(file);
    // What was saved reads back as what was saved: nothing is lost or changed on the way.
    FUZZ_CHECK(Options(file).save() && UnitTable(file).save());
    FUZZ_CHECK(fuzzRead(file) == saved);
    for (int i = -1; i <= units.count(); ++i) (void)units.formatReading(double(i) * 7.5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    checkDocument(bytes);
    checkOptionsAndUnits(bytes);
    return 0;
}
