#pragma once
// A device folder of its own holding stored drink-menu drafts, for the benchmarks that read them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "SampleOrder.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/DeviceFolders.h"

inline std::filesystem::path makeBenchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velko-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// `count` drafts, written directly (the benchmarks measure reading them); the folder goes at the end.
class DraftsFolder {
public:
    explicit DraftsFolder(int count)
        : home_(makeBenchFolder())
    {
        use();
        OrderDiskManager store;
        const std::filesystem::path folder = store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder";
        for (int number = 0; number < count; ++number) {
            const std::optional<std::string> encoded = makeJSONEncoder().encode(sampleOrder(number));
            std::ofstream(folder / ("Pedido " + std::to_string(number) + ".vdo"), std::ios::binary) << encoded.value();
        }
    }
    DraftsFolder(const DraftsFolder&) = delete;
    DraftsFolder& operator=(const DraftsFolder&) = delete;
    ~DraftsFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    void use() const { foundation::setDeviceHome(home_); }
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
};

// One folder per number of drafts, filled once for the whole run; `prepare` adds to a new one.
inline const DraftsFolder& draftsFolder(int count, const std::function<void(const DraftsFolder&)>& prepare = {})
{
    static std::map<int, std::unique_ptr<DraftsFolder>> folders;
    auto& folder = folders[count];
    if (!folder) {
        folder = std::make_unique<DraftsFolder>(count);
        if (prepare)
            prepare(*folder);
    }
    return *folder;
}
