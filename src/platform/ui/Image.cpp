/*
 * Holds an image either as an asset name or as encoded bytes, and converts those bytes to PNG
 * through stb. Files go through a full decode and re-encode before an Image exists, while withData
 * stores its bytes unchecked, so pngData and size must cope with bytes that are no image. The
 * bytes sit behind a shared pointer to a const string, so copies of an Image share one buffer.
 */
#include "platform/ui/Image.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ui {

namespace {

// Static, so that data() can return a reference that stays valid when an image has no bytes.
const std::string& emptyBytes()
{
    static const std::string empty;
    return empty;
}

// Compares only the eight signature bytes; a damaged PNG that still starts with them passes.
bool isPNG(const std::string& bytes)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

// Write callback for stb: context is the string that encodePNG passes in, and the output is added
// at its end.
void appendBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::optional<std::string> encodePNG(const std::string& bytes)
{
    // stb takes the length as an int, so anything longer must be turned away before the cast
    // below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return std::nullopt;
    int width = 0, height = 0, channels = 0;
    // The final 0 keeps the channel count found in the image, which the writer is then given too.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
        static_cast<int>(bytes.size()), &width, &height, &channels, 0);
    if (!pixels)
        return std::nullopt;
    std::string png;
    // Rows are packed without padding, so the stride is width times channels: 10 RGBA pixels make
    // 40 bytes.
    int written = stbi_write_png_to_func(appendBytes, &png, width, height, channels, pixels, width * channels);
    stbi_image_free(pixels);
    if (!written)
        return std::nullopt;
    return png;
}

}

Image Image::named(std::string assetName)
{
    Image image;
    image.assetName_ = std::move(assetName);
    return image;
}

Image Image::withData(std::string bytes, std::string cacheKey)
{
    Image image;
    image.cacheKey_ = std::move(cacheKey);
    image.bytes_ = std::make_shared<const std::string>(std::move(bytes));
    return image;
}

// Input that is PNG already is re-encoded as well, and the result carries an empty cache key.
std::optional<Image> Image::decodedAsPNG(const std::string& bytes)
{
    auto png = encodePNG(bytes);
    if (!png)
        return std::nullopt;
    return withData(std::move(*png));
}

std::optional<Image> Image::fromFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodedAsPNG(bytes);
}

const std::string& Image::data() const
{
    return bytes_ ? *bytes_ : emptyBytes();
}

std::optional<std::string> Image::pngData() const
{
    if (!bytes_)
        return std::nullopt;
    // Bytes with the PNG signature are returned unchanged and undecoded; only other formats pay
    // for a re-encoding.
    if (isPNG(*bytes_))
        return *bytes_;
    return encodePNG(*bytes_);
}

Size Image::size() const
{
    if (!bytes_ || bytes_->empty() || bytes_->size() > static_cast<std::size_t>(INT32_MAX))
        return {};
    int width = 0, height = 0, channels = 0;
    // Parses the header without decoding pixels, so a size may come back for bytes that pngData
    // cannot decode.
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes_->data()), static_cast<int>(bytes_->size()),
            &width, &height, &channels))
        return {};
    return {static_cast<double>(width), static_cast<double>(height)};
}

std::string Image::describe() const
{
    if (!assetName_.empty())
        return "asset " + assetName_;
    std::string size = std::to_string(data().size()) + " bytes";
    if (!cacheKey_.empty())
        return "clave " + cacheKey_ + " (" + size + ")";
    return size;
}

bool operator==(const Image& a, const Image& b)
{
    // Compares contents, not buffers; missing bytes equal empty ones, since data() gives an empty
    // string for both.
    return a.assetName_ == b.assetName_ && a.cacheKey_ == b.cacheKey_ && a.data() == b.data();
}

}
