#pragma once
// An image as the kit holds it: an asset name of the bundle, or encoded bytes (with the cache
// key they came under, when an image cache supplied them). Nothing is drawn.
#include "platform/ui/Geometry.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Image {
public:
    // An image of the bundle's asset catalogue, by name.
    static Image named(std::string assetName);
    // Encoded bytes as they are (PNG, JPEG, ...); `cacheKey` names where they came from.
    static Image withData(std::string bytes, std::string cacheKey = {});
    // Decodes any image stb can read and re-encodes it as PNG; nothing when it is no image.
    static std::optional<Image> decodedAsPNG(const std::string& bytes);
    static std::optional<Image> fromFile(const std::filesystem::path& path);

    const std::string& assetName() const { return assetName_; }
    const std::string& cacheKey() const { return cacheKey_; }
    // The encoded bytes; empty for an asset.
    const std::string& data() const;
    // The PNG encoding of the image: the bytes when they are PNG already, else a re-encoding;
    // nothing for an asset or bytes that do not decode.
    std::optional<std::string> pngData() const;
    // Pixel size read from the bytes' header; zero when unknown (assets, undecodable bytes).
    Size size() const;
    // A short description for the console: "asset NAME", "clave KEY (N bytes)" or "N bytes".
    std::string describe() const;

    friend bool operator==(const Image& a, const Image& b);

private:
    std::string assetName_;
    std::string cacheKey_;
    std::shared_ptr<const std::string> bytes_;
};

}
