#pragma once
// What the device keeps beside an order document and never sends: when a send of the order left and
// no answer came back, and, in the drink-menu autosave, which stored file the menu stands for. It
// travels in the document under "device" (the stored files and the autosave), and request bodies
// leave it out (toJSONData).
#include <optional>
#include <string>
#include <system_error>

#include "orders/store/StoredOrderFile.h"
#include "platform/json/Date.h"
#include "platform/json/JsonCoding.h"

struct OrderDeviceRecord {
    // The send left the device at this time and got no answer: the server may hold the order.
    std::optional<json::Date> unansweredSend;
    std::optional<StoredOrderFile> sourceFile;

    bool empty() const { return !unansweredSend && !sourceFile; }
    friend bool operator==(const OrderDeviceRecord&, const OrderDeviceRecord&) = default;
};

// The record a document carries, absent when there is nothing to keep.
template <class Document>
void setUnansweredSend(Document& document, const std::optional<json::Date>& mark)
{
    OrderDeviceRecord record = document.deviceOnly.value_or(OrderDeviceRecord{});
    record.unansweredSend = mark;
    document.deviceOnly = record.empty() ? std::nullopt : std::optional<OrderDeviceRecord>(record);
}

template <class Document>
std::optional<json::Date> unansweredSendOf(const Document& document)
{
    return document.deviceOnly ? document.deviceOnly->unansweredSend : std::nullopt;
}

// Writes `mark` into the stored file's record (none takes it away); the rest of the file stays as
// it is, and a file that is gone stays gone.
template <class Document>
StoreResult markUnansweredSend(const OrderDiskManager& store, const StoredOrderFile& file, const std::optional<json::Date>& mark)
{
    std::optional<Document> stored = store.load<Document>(file.fileName, file.folder);
    if (!stored)
        return { std::make_error_code(std::errc::no_such_file_or_directory) };
    if (unansweredSendOf(*stored) == mark)
        return {};
    setUnansweredSend(*stored, mark);
    return store.overwrite(*stored, file.fileName, file.folder);
}

template <>
struct json::Coder<OrderDiskManager::DirectoryName> {
    static bool decode(const json::Value& value, OrderDiskManager::DirectoryName& out, json::Error& error)
    {
        const std::optional<std::string_view> raw = value.asString();
        const std::optional<OrderDiskManager::DirectoryName> folder = raw ? OrderDiskManager::directoryNameFromRawValue(*raw) : std::nullopt;
        if (!folder)
            return json::detail::fail(error, "expected a folder name");
        out = *folder;
        return true;
    }
    static void encode(json::Writer& writer, OrderDiskManager::DirectoryName in) { writer.string(OrderDiskManager::rawValue(in)); }
};

template <>
struct json::Codable<StoredOrderFile> {
    static void describe(json::Table<StoredOrderFile>& t)
    {
        t.required("folder", &StoredOrderFile::folder);
        t.required("file_name", &StoredOrderFile::fileName);
        t.required("kept_unsent", &StoredOrderFile::keptUnsent);
    }
};

template <>
struct json::Codable<OrderDeviceRecord> {
    static void describe(json::Table<OrderDeviceRecord>& t)
    {
        t.optional("unanswered_send", &OrderDeviceRecord::unansweredSend);
        t.optional("source_file", &OrderDeviceRecord::sourceFile);
    }
};
