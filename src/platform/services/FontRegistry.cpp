/*
 * Adds font files to fontconfig's application fonts for this process and remembers their absolute
 * paths. One mutex covers that list and the work on the shared configuration. ready() starts
 * fontconfig on first use and refuses once it has been released at exit. The list is what makes
 * removing a single font possible: the set is cleared and rebuilt from the remaining paths.
 */
#include "platform/services/FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

namespace services {

namespace {

// Counts the faces fontconfig can read from the file without adding them anywhere.
int faceCount(const std::filesystem::path& file)
{
    FcFontSet* set = FcFontSetCreate();
    if (!set)
        return 0;
    // The id -1 asks for every face in the file. A file that is no readable font yields 0, which
    // callers treat as a refusal.
    int count = static_cast<int>(FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.c_str()), -1, nullptr,
                                                    nullptr, set));
    FcFontSetDestroy(set);
    return count;
}

}

FontRegistry& FontRegistry::shared()
{
    // Never destroyed: a registration may still run on a background queue while the process
    // ends. At exit it releases fontconfig instead, so no configuration outlives the process.
    static FontRegistry* registry = [] {
        auto* made = new FontRegistry;
        std::atexit([] { shared().releaseAtExit(); });
        return made;
    }();
    return *registry;
}

bool FontRegistry::ready() const
{
    // Callers hold mutex_, since this may change initialized_. Checking released_ first keeps a
    // late call from starting fontconfig again during exit; a failed FcInit is tried again on the
    // next call.
    if (released_)
        return false;
    if (!initialized_)
        initialized_ = FcInit();
    return initialized_;
}

void FontRegistry::releaseAtExit()
{
    // Waits for a registration under way. One that gets the mutex afterwards finds released_ set
    // and returns false.
    std::lock_guard lock(mutex_);
    if (initialized_)
        FcFini();
    initialized_ = false;
    released_ = true;
    registered_.clear();
}

bool FontRegistry::registerFont(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    std::lock_guard lock(mutex_);
    if (!ready() || faceCount(file) == 0)
        return false;
    // Makes relative and absolute spellings match: with /app as the current directory, fonts/A.ttf
    // is listed as /app/fonts/A.ttf. Symbolic links are not resolved.
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error)
        return false;
    bool known = std::ranges::find(registered_, absolute) != registered_.end();
    if (known)
        return rebuildApplicationFonts();
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(absolute.c_str())))
        return false;
    registered_.push_back(absolute);
    return true;
}

bool FontRegistry::unregisterFont(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find(registered_, absolute);
    if (error || found == registered_.end() || !ready())
        return false;
    // Must come before the rebuild, which would otherwise add the font back.
    registered_.erase(found);
    rebuildApplicationFonts();
    return true;
}

// fontconfig can only drop every application font at once, so the others are read again.
bool FontRegistry::rebuildApplicationFonts()
{
    FcConfig* config = FcConfigGetCurrent();
    FcConfigAppFontClear(config);
    bool allAdded = true;
    // Files that can no longer be read or added leave the list, keeping it equal to what
    // fontconfig holds. With three listed and one since deleted, two remain and the result is
    // false.
    std::erase_if(registered_, [&](const std::filesystem::path& path) {
        bool added = faceCount(path) > 0 && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
        allAdded = allAdded && added;
        return !added;
    });
    return allAdded;
}

bool FontRegistry::isFontAvailable(const std::string& postScriptName) const
{
    std::lock_guard lock(mutex_);
    if (!ready())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    // Lists matches from the whole current configuration, so an installed system font counts as
    // well as a registered one.
    FcFontSet* fonts = FcFontList(FcConfigGetCurrent(), pattern, objects);
    bool available = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return available;
}

}
