/*
 * Locates the application's resource folder and answers from it: paths of files, version values
 * from Info.plist, and the reason when the folder cannot be used. A folder set by the caller takes
 * precedence over the located one, which is searched for once and then kept. Info.plist is read
 * anew at each query. The plain queries turn a failure into an empty result, while problem() goes
 * through the same steps in order and describes the first one that fails.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileIO.h"

#include <cstdlib>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

namespace foundation {

namespace {

// Requiring Info.plist lets the upward search pass over an unrelated folder that happens to be
// called `resources`. A file system error counts as a no.
bool isResourceFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(folder / "Info.plist", ignored);
}

// $VELKO_RESOURCES, else the first `resources` folder beside the executable or one of the
// folders above it (an install, or a build folder inside the source tree).
std::filesystem::path locateResources()
{
    // Taken without looking for Info.plist, so a wrong value surfaces in problem() instead of
    // being silently replaced by another folder. An empty variable counts as unset.
    if (const char* chosen = std::getenv("VELKO_RESOURCES"); chosen && *chosen)
        return chosen;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (auto folder = executable.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (isResourceFolder(folder / "resources"))
                return folder / "resources";
            // The parent of the root is the root itself, so the loop would never end without this
            // check.
            if (folder == folder.root_path())
                break;
        }
    }
    // Last resort, returned even if no such folder exists.
    return std::filesystem::current_path(error) / "resources";
}

std::string infoValue(const pugi::xml_document& document, std::string_view key)
{
    // In a property list's dict every <key> is followed by the element holding its value.
    for (auto node : document.child("plist").child("dict").children("key")) {
        // pugixml reads a missing node as empty text, so a document without plist or dict, or a
        // key with nothing after it, gives an empty string rather than a failure.
        if (key == node.text().get())
            return node.next_sibling().text().get();
    }
    return {};
}

std::string infoValue(const std::filesystem::path& resources, std::string_view key)
{
    auto contents = readFile(resources / "Info.plist");
    if (!contents)
        return {};
    pugi::xml_document document;
    if (!document.load_buffer(contents->data(), contents->size()))
        return {};
    return infoValue(document, key);
}

}

Bundle& Bundle::main()
{
    // Never deleted, so code that runs while the process exits can still use it.
    static Bundle* bundle = new Bundle;
    return *bundle;
}

std::filesystem::path Bundle::resourceDirectory() const
{
    if (!resources_.empty())
        return resources_;
    // Searched on the first call that gets here and shared by all bundles; later changes to the
    // environment or the working directory do not move it.
    static const std::filesystem::path located = locateResources();
    return located;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& extension) const
{
    const std::string fileName = extension.empty() ? name : name + "." + extension;
    // Checked after joining, so that the extension is covered as well as the name, and before the
    // result becomes part of a path.
    if (!isSafePathComponent(fileName))
        return std::nullopt;
    const auto path = resourceDirectory() / fileName;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        return std::nullopt;
    return path;
}

std::string Bundle::shortVersion() const
{
    return infoValue(resourceDirectory(), "CFBundleShortVersionString");
}

std::string Bundle::buildNumber() const
{
    return infoValue(resourceDirectory(), "CFBundleVersion");
}

std::optional<Problem> Bundle::problem() const
{
    const std::filesystem::path resources = resourceDirectory();
    const char* chosen = std::getenv("VELKO_RESOURCES");
    // The variable is mentioned only when no folder was set explicitly and it is not empty, the
    // conditions under which it gets chosen.
    const std::string folder = "la carpeta de recursos del paquete " + resources.string()
        + (resources_.empty() && chosen && *chosen ? " (la de VELKO_RESOURCES)" : "");
    // The folder first, so that the cause names what cannot be read.
    std::error_code folderError;
    // Each errno is copied right after the call that failed, before another call can overwrite it.
    // A folder needs execute permission for its files to be reached, besides read permission to be
    // listed.
    struct stat status { };
    if (::stat(resources.c_str(), &status) != 0)
        folderError = std::error_code(errno, std::generic_category());
    else if (!S_ISDIR(status.st_mode))
        folderError = std::make_error_code(std::errc::not_a_directory);
    else if (::access(resources.c_str(), R_OK | X_OK) != 0)
        folderError = std::error_code(errno, std::generic_category());
    if (folderError)
        return Problem {"Bundle: cannot use the resources folder " + resources.string() + ": " + folderError.message(),
            "no se puede leer " + folder + ": "
                + (folderError == std::errc::not_a_directory ? std::string("no es una carpeta") : readFailureCause(folderError))};
    const std::filesystem::path info = resources / "Info.plist";
    // Reads through the reporting variant because the cause goes into both messages.
    const ReadResult read = readFileReporting(info);
    if (!read.contents)
        return Problem {"Bundle: cannot read " + info.string() + ": " + read.error.message(),
            "no se puede leer Info.plist en " + folder + ": " + readFailureCause(read.error)};
    pugi::xml_document document;
    if (!document.load_buffer(read.contents->data(), read.contents->size()))
        return Problem {"Bundle: " + info.string() + " is not a property list", "Info.plist, en " + folder + ", no es una lista de propiedades en XML"};
    for (const auto& [key, what] : {std::pair {"CFBundleShortVersionString", "la versión"}, std::pair {"CFBundleVersion", "el número de compilación"}}) {
        // An absent key and an empty value look the same here, and both are reported; the version
        // is tested first.
        if (infoValue(document, key).empty())
            return Problem {"Bundle: " + info.string() + " has no " + key,
                "Info.plist, en " + folder + ", no da " + what + " de la aplicación (" + key + ")"};
    }
    return std::nullopt;
}

void Bundle::setResourceDirectory(std::filesystem::path directory)
{
    // An empty path undoes an earlier choice and brings back the located folder.
    resources_ = std::move(directory);
}

}
