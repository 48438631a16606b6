#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileIO.h"

#include <cstdlib>
#include <system_error>

#include <pugixml.hpp>

namespace foundation {

namespace {

bool isResourceFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(folder / "Info.plist", ignored);
}

// $VELKO_RESOURCES, else the first `resources` folder beside the executable or one of the
// folders above it (an install, or a build folder inside the source tree).
std::filesystem::path locateResources()
{
    if (const char* chosen = std::getenv("VELKO_RESOURCES"); chosen && *chosen)
        return chosen;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (auto folder = executable.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (isResourceFolder(folder / "resources"))
                return folder / "resources";
            if (folder == folder.root_path())
                break;
        }
    }
    return std::filesystem::current_path(error) / "resources";
}

std::string infoValue(const std::filesystem::path& resources, std::string_view key)
{
    auto contents = readFile(resources / "Info.plist");
    if (!contents)
        return {};
    pugi::xml_document document;
    if (!document.load_buffer(contents->data(), contents->size()))
        return {};
    // In a property list's dict every <key> is followed by the element holding its value.
    for (auto node : document.child("plist").child("dict").children("key")) {
        if (key == node.text().get())
            return node.next_sibling().text().get();
    }
    return {};
}

}

Bundle& Bundle::main()
{
    static Bundle* bundle = new Bundle;
    return *bundle;
}

std::filesystem::path Bundle::resourceDirectory() const
{
    if (!resources_.empty())
        return resources_;
    static const std::filesystem::path located = locateResources();
    return located;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& extension) const
{
    const std::string fileName = extension.empty() ? name : name + "." + extension;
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

void Bundle::setResourceDirectory(std::filesystem::path directory)
{
    resources_ = std::move(directory);
}

}
