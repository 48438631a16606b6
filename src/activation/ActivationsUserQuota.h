#pragma once
// The server's answer to the quota request: for each activation, how many requests the user may
// make and how many were made. Only ever decoded.
#include <cstdint>
#include <vector>

#include "models/ActivationsInformation.h"
#include "platform/json/Json.h"

struct ActivationsUserQuota {
    struct ActivationUserQuota {
        std::int64_t id = 0;
        std::int64_t quota = 0;
        std::int64_t numberMade = 0;
    };

    std::vector<ActivationUserQuota> activationList;
};

using ActivationInformation = ActivationsInformation::Definition::ActivationInformation;

// Requests are left while fewer were made than allowed.
bool hasQuotaLeft(const ActivationInformation& activation);

// The activations with the figures of every entry that names them, the last such entry winning;
// an activation the answer does not name keeps its own, and entries naming none are ignored.
std::vector<ActivationInformation> applyingUserQuota(std::vector<ActivationInformation> activations,
    const ActivationsUserQuota& answer);

template <> struct json::Codable<ActivationsUserQuota::ActivationUserQuota> { static void describe(json::Table<ActivationsUserQuota::ActivationUserQuota>& table); };
template <> struct json::Codable<ActivationsUserQuota> { static void describe(json::Table<ActivationsUserQuota>& table); };
