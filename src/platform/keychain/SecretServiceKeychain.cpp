/*
 * Maps the keychain operations onto blocking libsecret calls. The public methods build on three
 * helpers, search, store and clear, which turn a Query into an attribute table and send any
 * library error through failed(), so callers see it as Status::unavailable. Adding and updating
 * search first, because storing over equal attributes replaces the item without complaint.
 */
#include "platform/keychain/SecretServiceKeychain.h"

#include <libsecret/secret.h>

#include <atomic>
#include <iostream>
#include <vector>

namespace keychain {

namespace {

const SecretSchema* schema()
{
    // With SECRET_SCHEMA_NONE the schema name takes part in matching, so items stored under one
    // name are not found under another. The entry with a null name ends the attribute list.
    static const SecretSchema value = {
        SecretServiceKeychain::schemaName,
        SECRET_SCHEMA_NONE,
        {
            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

// Attribute tables borrow the texts of the query; they live no longer than one call.
struct Attributes {
    // Created without destroy functions, so releasing the table frees neither keys nor values. The
    // casts below only satisfy GLib's untyped pointers.
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    explicit Attributes(const Query& query)
    {
        g_hash_table_insert(table, const_cast<char*>("server"), const_cast<char*>(query.server.c_str()));
        // Leaving the account out makes the table match every account on the server.
        if (query.account)
            g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(query.account->c_str()));
    }
    ~Attributes() { g_hash_table_unref(table); }
    // A copy would share the table pointer and release it twice.
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

// Tells the caller that no keychain answered, and the person once a run, on the terminal, what
// that means to them; the library's own words, each time, go to the log.
Status failed(GError* error, const char* action)
{
    static std::atomic<bool> told = false;
    // The error may be null: store() also comes here when the library reports false without one.
    std::clog << "Keychain: the Secret Service could not " << action << ": "
              << (error && error->message ? error->message : "no answer") << std::endl;
    // exchange returns the previous value, so only the first caller prints, even when several
    // threads fail together.
    if (!told.exchange(true))
        std::cerr << "Llavero: no responde ningún llavero del escritorio (Secret Service); la contraseña no se recordará en este dispositivo"
                  << std::endl;
    // Takes ownership of the error; callers must not use it afterwards.
    if (error)
        g_error_free(error);
    return Status::unavailable;
}

struct Item {
    std::string account;
    // Empty when secrets were not asked for or the item yielded none, which is different from an
    // empty secret.
    std::optional<std::string> data;
};

struct SearchResult {
    Status status = Status::success;
    std::vector<Item> items;
};

// Without `all` the library returns at most one match. `loadSecrets` is left off when only
// existence or account names matter, so no secret is fetched needlessly. No match is a success
// with an empty list.
SearchResult search(const Query& query, bool all, bool loadSecrets)
{
    Attributes attributes(query);
    int flags = SECRET_SEARCH_UNLOCK;
    if (all)
        flags |= SECRET_SEARCH_ALL;
    if (loadSecrets)
        flags |= SECRET_SEARCH_LOAD_SECRETS;
    GError* error = nullptr;
    GList* found = secret_password_searchv_sync(schema(), attributes.table, static_cast<SecretSearchFlags>(flags),
                                                nullptr, &error);
    if (error)
        return {failed(error, "search"), {}};
    SearchResult result;
    for (GList* node = found; node; node = node->next) {
        auto* retrievable = static_cast<SecretRetrievable*>(node->data);
        Item item;
        GHashTable* itemAttributes = secret_retrievable_get_attributes(retrievable);
        // An item without the attribute keeps an empty account.
        if (auto* account = static_cast<const char*>(g_hash_table_lookup(itemAttributes, "account")))
            item.account = account;
        g_hash_table_unref(itemAttributes);
        if (loadSecrets) {
            GError* secretError = nullptr;
            SecretValue* value = secret_retrievable_retrieve_secret_sync(retrievable, nullptr, &secretError);
            // One unreadable secret fails the whole search. The list and its objects are ours, so
            // they are released before leaving.
            if (secretError) {
                g_list_free_full(found, g_object_unref);
                return {failed(secretError, "read a secret"), {}};
            }
            if (value) {
                gsize length = 0;
                const gchar* bytes = secret_value_get(value, &length);
                // Built from the length, so data with zero bytes survives whole.
                item.data = std::string(bytes, length);
                secret_value_unref(value);
            }
        }
        result.items.push_back(std::move(item));
    }
    g_list_free_full(found, g_object_unref);
    return result;
}

Status store(const std::string& server, const std::string& account, const std::string& data)
{
    // Must be a named local: the table borrows its strings, and a temporary would be gone before
    // the call.
    Query item(server, account);
    Attributes attributes(item);
    std::string label = account + " (" + server + ")";
    SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()), "application/octet-stream");
    GError* error = nullptr;
    // If an item with the same attributes exists, its secret is replaced; update() relies on this
    // when the account stays the same.
    gboolean stored = secret_password_storev_binary_sync(schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                                         label.c_str(), value, nullptr, &error);
    secret_value_unref(value);
    if (error || !stored)
        return failed(error, "store an item");
    return Status::success;
}

Status clear(const Query& query)
{
    Attributes attributes(query);
    GError* error = nullptr;
    gboolean removed = secret_password_clearv_sync(schema(), attributes.table, nullptr, &error);
    if (error)
        return failed(error, "clear an item");
    // False without an error means that nothing matched.
    return removed ? Status::success : Status::itemNotFound;
}

}

Status SecretServiceKeychain::add(const InternetPassword& item)
{
    // A lookup by server and account together, without reading the secret.
    SearchResult existing = search({item.server, item.account}, false, false);
    if (existing.status != Status::success)
        return existing.status;
    if (!existing.items.empty())
        return Status::duplicateItem;
    return store(item.server, item.account, item.data);
}

Status SecretServiceKeychain::update(const Query& query, const std::string& account, const std::string& data)
{
    SearchResult matched = search(query, true, false);
    if (matched.status != Status::success)
        return matched.status;
    if (matched.items.empty())
        return Status::itemNotFound;
    // Accounts that differ from the new one, whose items must go once the new item is stored.
    // Renaming a to b gives a list holding a, then a check that b is free, a store of b and a
    // clear of a. If the account is unchanged the list is empty and the store alone replaces the
    // data.
    std::vector<std::string> oldAccounts;
    for (const Item& item : matched.items) {
        if (item.account != account)
            oldAccounts.push_back(item.account);
    }
    // Two items may not end up with the same server and account.
    if (matched.items.size() > 1 && !oldAccounts.empty())
        return Status::duplicateItem;
    if (!oldAccounts.empty()) {
        SearchResult taken = search({query.server, account}, false, false);
        if (taken.status != Status::success)
            return taken.status;
        if (!taken.items.empty())
            return Status::duplicateItem;
    }
    // Stored first, so a failure leaves the old item in place.
    if (Status status = store(query.server, account, data); status != Status::success)
        return status;
    for (const std::string& oldAccount : oldAccounts) {
        // itemNotFound is accepted, since an old item that is already gone is the outcome wanted
        // here.
        if (Status status = clear({query.server, oldAccount}); status == Status::unavailable)
            return status;
    }
    return Status::success;
}

Lookup SecretServiceKeychain::find(const Query& query)
{
    SearchResult found = search(query, false, true);
    if (found.status != Status::success)
        return {found.status, std::nullopt};
    // A match that yields no secret counts as not found, so a successful lookup always carries
    // data.
    if (found.items.empty() || !found.items.front().data)
        return {Status::itemNotFound, std::nullopt};
    Item& item = found.items.front();
    return {Status::success, InternetPassword{query.server, item.account, std::move(*item.data)}};
}

Status SecretServiceKeychain::remove(const Query& query)
{
    return clear(query);
}

}
