/*
 * Keeps the items in a vector and applies the rule that server and account together are unique.
 * Each public method holds the mutex for its whole run, so a check and the change that follows it
 * are one step for other threads.
 */
#include "platform/keychain/InMemoryKeychain.h"

#include <algorithm>

namespace keychain {

namespace {

// A query without an account selects every item of the server.
bool selects(const Query& query, const InternetPassword& item)
{
    return item.server == query.server && (!query.account || item.account == *query.account);
}

}

Status InMemoryKeychain::add(const InternetPassword& item)
{
    std::lock_guard lock(mutex_);
    if (std::ranges::any_of(items_, [&](const auto& stored) { return selects({item.server, item.account}, stored); }))
        return Status::duplicateItem;
    items_.push_back(item);
    return Status::success;
}

Status InMemoryKeychain::update(const Query& query, const std::string& account, const std::string& data)
{
    std::lock_guard lock(mutex_);
    // The change is made on a copy, so a refused update leaves items_ untouched. With accounts a
    // and b on one server, a query for the server alone that sets account c would make two equal
    // items: the result is duplicateItem and both keep their old data.
    std::vector<InternetPassword> changed = items_;
    bool matched = false;
    for (auto& item : changed) {
        if (selects(query, item)) {
            item.account = account;
            item.data = data;
            matched = true;
        }
    }
    if (!matched)
        return Status::itemNotFound;
    // Two items may not end up with the same server and account.
    for (size_t i = 0; i < changed.size(); ++i) {
        for (size_t j = i + 1; j < changed.size(); ++j) {
            if (changed[i].server == changed[j].server && changed[i].account == changed[j].account)
                return Status::duplicateItem;
        }
    }
    items_ = std::move(changed);
    return Status::success;
}

Lookup InMemoryKeychain::find(const Query& query)
{
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(items_, [&](const auto& item) { return selects(query, item); });
    if (found == items_.end())
        return {Status::itemNotFound, std::nullopt};
    // The item is copied into the result, so it stays valid after the lock is released.
    return {Status::success, *found};
}

Status InMemoryKeychain::remove(const Query& query)
{
    std::lock_guard lock(mutex_);
    size_t removed = std::erase_if(items_, [&](const auto& item) { return selects(query, item); });
    return removed ? Status::success : Status::itemNotFound;
}

std::vector<InternetPassword> InMemoryKeychain::items() const
{
    std::lock_guard lock(mutex_);
    return items_;
}

}
