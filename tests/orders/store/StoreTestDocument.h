#pragma once
// A small stored document kind of the tests' own, to show the store serves any kind that names
// its folder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "orders/store/OrderDiskManager.h"
#include "platform/json/Json.h"

struct TestSheet {
    TestSheet() = default;
    TestSheet(std::string title, std::optional<std::int64_t> number, std::optional<double> price = std::nullopt)
        : title(std::move(title)), number(number), price(price)
    {
    }

    std::string title;
    std::optional<std::int64_t> number;
    std::optional<double> price;   // NaN cannot be encoded

    friend bool operator==(const TestSheet& a, const TestSheet& b) { return a.title == b.title && a.number == b.number; }
};

template <>
struct json::Codable<TestSheet> {
    static void describe(json::Table<TestSheet>& table);
};

template <>
struct StoredOrderKind<TestSheet> {
    static constexpr std::string_view typeName = "SellingSheetOrder";
};

// A stored kind with a server number, whose reading from a file a test can hold up: `whileRead`,
// when set, runs each time a title is decoded.
struct HeldOrder {
    std::string title;
    std::optional<std::int64_t> orderIdentifier;

    static inline std::function<void()> whileRead;
};

template <>
struct json::Codable<HeldOrder> {
    static void describe(json::Table<HeldOrder>& table);
};

template <>
struct StoredOrderKind<HeldOrder> {
    static constexpr std::string_view typeName = "SaveTextileOrder";
};

// A stored document numbered as the reply of its upload by `owner` leaves it: the server holds its
// version, and the cloud draft is that user's.
template <class Document>
StoreResult numberStoredDocument(const OrderDiskManager& store, std::string_view fileName, OrderDiskManager::DirectoryName folder,
    std::int64_t number, const std::optional<ServerAccount>& owner)
{
    const std::function<bool(OrderDiskManager::StoredDocument<Document>&)> numbered = [number, owner](auto& current) {
        current.document.orderIdentifier = number;
        current.cloud = OrderDiskManager::CloudRecord { .serverRevision = current.revision, .owner = owner };
        return true;
    };
    return store.updateKeepingVersion(fileName, folder, numbered).written;
}
