// The log-on start entry's Exec value: for any program path and arguments it is written so that it reads
// back to the same command, carries no control character and no field code; paths it cannot carry are
// refused.
#include "FuzzSupport.h"
#include "formats/IniDocument.h"
#include "platform/Autostart.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool hasControlCharacter(const QString& s) {
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

// Every "%" of the value is a doubled one.
bool hasFieldCode(const QString& exec) {
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%') continue;
        if (i + 1 >= exec.size() || exec[i + 1] != '%') return true;
        ++i;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    QStringList args;
    const int count = input.ConsumeIntegralInRange(1, 5);
    for (int i = 0; i < count; ++i) args << QString::fromStdString(input.ConsumeRandomLengthString(64));

    const std::optional<QString> exec = Autostart::execLineFor(args);
    bool refusable = args.first().isEmpty();
    for (const QString& a : args) refusable = refusable || hasControlCharacter(a);
    FUZZ_CHECK(exec.has_value() != refusable);
    if (!exec) return 0;
    FUZZ_CHECK(!hasControlCharacter(*exec) && !hasFieldCode(*exec));
    FUZZ_CHECK(Autostart::argumentsFromExec(*exec) == args);
    // As the entry file carries it, and as the program reads the entry back.
    IniDocument entry;
    entry.parse("[Desktop Entry]\nType=Application\nExec=" + exec->toUtf8() + "\n");
    FUZZ_CHECK(entry.readString(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"), {}) == *exec);
    return 0;
}
