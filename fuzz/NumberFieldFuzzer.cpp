// What a user may type or paste into the dt field or an editor field: the
// field holds the bytes as UTF-8 text, and the window reads it with the
// locale's decimal separator. Each input is read with every separator that a
// locale may have. A text either reads as a finite number whose display reads
// back as the same display, or fails with the user's message.

#include "Errors.h"
#include "NumberFormat.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The full stop, the comma and the Arabic decimal separator, two bytes long.
const std::string Separators[] = { ".", ",", "\u066b" };

void Check(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "number_field_fuzzer: %s\n", what);
    std::abort();
}

void ReadField(const std::string& text, const std::string& separator)
{
    long double value = 0.0L;
    try {
        value = ParseReal(text, separator);
    } catch (const TConvertError& e) {
        // The message quotes the text, a NUL shown as the replacement character.
        std::string quoted;
        for (const char c : text)
            quoted += c == '\0' ? std::string("\uFFFD") : std::string(1, c);
        Check(e.what() == "'" + quoted + "' is not a valid floating point value",
            "a text that does not read fails with another message");
        return;
    }
    Check(!std::isnan(value) && !std::isinf(value), "a text reads as a value that is not finite");
    const std::string shown = FormatGeneral(value, separator);
    long double again = 0.0L;
    try {
        again = ParseReal(shown, separator);
    } catch (const TConvertError&) {
        Check(false, "the display of a value that was read does not read back");
    }
    Check(FormatGeneral(again, separator) == shown, "a display read back displays differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString field
        = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string text = field.toStdString();
    for (const std::string& separator : Separators)
        ReadField(text, separator);
    return 0;
}
