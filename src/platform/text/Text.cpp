/*
 * Carries out text operations mostly by converting UTF-8 to an ICU string, working on that and
 * converting back; trimming works on single scalars instead. Counting and splitting into graphemes
 * share one break iterator per thread, while accent folding and comparison share the normalisation
 * helpers, which return their input unchanged if ICU fails. Lower and upper case use the root
 * locale, so results do not depend on the device's language.
 */
#include "platform/text/Text.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/text/CharacterSet.h"
#include "platform/text/IcuSupport.h"

namespace text {

namespace {

// The instances are ICU's own shared objects and must not be deleted. Any mode other than compose
// gives the decomposing one.
const icu::Normalizer2* normalizer(UNormalization2Mode mode)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = mode == UNORM2_COMPOSE ? icu::Normalizer2::getNFCInstance(status)
                                                              : icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? instance : nullptr;
}

icu::UnicodeString normalized(const icu::UnicodeString& text, UNormalization2Mode mode)
{
    const icu::Normalizer2* instance = normalizer(mode);
    if (!instance)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = instance->normalize(text, status);
    return U_SUCCESS(status) ? result : text;
}

// The character break iterator is costly to make and not shareable between threads.
icu::BreakIterator* characterBreaks()
{
    // Runs once per thread. A failure is remembered as null, so that thread stays on the fallback
    // in forEachGrapheme.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return iterator.get();
}

// Calls visit with the start and exclusive end of each cluster, in UTF-16 units and in text order.
// The visitor must not start another walk: the thread has a single iterator, and setText would
// move it to the other text.
template <class Visit>
void forEachGrapheme(const icu::UnicodeString& text, Visit visit)
{
    icu::BreakIterator* breaks = characterBreaks();
    if (!breaks) {
        // Without an iterator each scalar counts as a cluster, so "e" plus a combining accent
        // gives two. moveIndex32 keeps surrogate pairs whole.
        for (int32_t index = 0; index < text.length(); index = text.moveIndex32(index, 1))
            visit(index, text.moveIndex32(index, 1));
        return;
    }
    breaks->setText(text);
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next())
        visit(start, end);
}

}

std::u32string unicodeScalars(std::string_view utf8)
{
    std::u32string scalars;
    scalars.reserve(utf8.size());
    int32_t index = 0;
    const auto length = static_cast<int32_t>(utf8.size());
    while (index < length) {
        UChar32 scalar = 0;
        // Moves index past the sequence it read and yields a negative value for an ill-formed one.
        // A scalar takes at least one byte, so the reserve above is enough.
        U8_NEXT(utf8.data(), index, length, scalar);
        scalars.push_back(scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar));
    }
    return scalars;
}

std::string utf8(std::u32string_view scalars)
{
    std::string result;
    result.reserve(scalars.size());
    for (char32_t scalar : scalars) {
        // Surrogates and values above U+10FFFF have no UTF-8 form. Replacing them first means the
        // append below cannot fail, which is why its error flag is not read.
        if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
            scalar = U'\uFFFD';
        char buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        [[maybe_unused]] UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, U8_MAX_LENGTH, static_cast<UChar32>(scalar), error);
        result.append(buffer, static_cast<std::size_t>(length));
    }
    return result;
}

std::size_t graphemeCount(std::string_view utf8)
{
    std::size_t count = 0;
    forEachGrapheme(unicode(utf8), [&](int32_t, int32_t) { ++count; });
    return count;
}

std::vector<std::string> graphemeClusters(std::string_view utf8)
{
    const icu::UnicodeString text = unicode(utf8);
    std::vector<std::string> clusters;
    forEachGrapheme(text, [&](int32_t start, int32_t end) {
        // The third argument is a length, not an end position.
        clusters.push_back(utf8String(icu::UnicodeString(text, start, end - start)));
    });
    return clusters;
}

std::string normalizedNFC(std::string_view utf8)
{
    return utf8String(normalized(unicode(utf8), UNORM2_COMPOSE));
}

std::string foldingDiacritics(std::string_view utf8)
{
    // Decompose, drop the combining marks, compose what is left.
    const icu::UnicodeString decomposed = normalized(unicode(utf8), UNORM2_DECOMPOSE);
    icu::UnicodeString kept;
    for (int32_t index = 0; index < decomposed.length(); index = decomposed.moveIndex32(index, 1)) {
        const UChar32 scalar = decomposed.char32At(index);
        // "ñ" has become "n" plus U+0303, and only the "n" is kept. Letters with no decomposition,
        // such as "ø", pass unchanged, as do spacing and enclosing marks.
        if (u_charType(scalar) != U_NON_SPACING_MARK)
            kept.append(scalar);
    }
    return utf8String(normalized(kept, UNORM2_COMPOSE));
}

std::string lowercased(std::string_view utf8)
{
    icu::UnicodeString text = unicode(utf8);
    // toLower changes the string in place and returns it. Under the root locale "I" becomes "i"
    // even on a Turkish device.
    return utf8String(text.toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view utf8)
{
    icu::UnicodeString text = unicode(utf8);
    // The length can change: "ß" becomes "SS".
    return utf8String(text.toUpper(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view utf8)
{
    icu::UnicodeString text = unicode(utf8);
    return utf8String(text.foldCase(U_FOLD_CASE_DEFAULT));
}

bool equalsIgnoringCase(std::string_view left, std::string_view right)
{
    icu::UnicodeString leftFolded = unicode(left);
    icu::UnicodeString rightFolded = unicode(right);
    leftFolded.foldCase(U_FOLD_CASE_DEFAULT);
    rightFolded.foldCase(U_FOLD_CASE_DEFAULT);
    // Decomposing after folding makes both spellings of an accented letter agree: "É" and "E" plus
    // U+0301 each end as "e" plus U+0301.
    return normalized(leftFolded, UNORM2_DECOMPOSE) == normalized(rightFolded, UNORM2_DECOMPOSE);
}

std::string trimming(std::string_view utf8, const CharacterSet& set)
{
    const std::u32string scalars = unicodeScalars(utf8);
    std::size_t first = 0;
    std::size_t last = scalars.size();
    // last is exclusive, and the first < last test ends the scan when every scalar is in the set,
    // giving the empty text. For "  a " and whitespace, first stops at 2 and last at 3.
    while (first < last && set.contains(scalars[first]))
        ++first;
    while (last > first && set.contains(scalars[last - 1]))
        --last;
    // Qualified because the parameter utf8 hides the function of that name.
    return text::utf8(std::u32string_view(scalars).substr(first, last - first));
}

}
