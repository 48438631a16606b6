/*
 * Decodes the server's quota answer from JSON and copies its figures into the activations with the
 * same id, so that hasQuotaLeft can compare the two numbers held by the activation itself.
 */
#include "activation/ActivationsUserQuota.h"

#include "platform/json/JsonCoding.h"

using Entry = ActivationsUserQuota::ActivationUserQuota;

void json::Codable<Entry>::describe(json::Table<Entry>& t)
{
    t.required("id", &Entry::id);
    t.required("quota", &Entry::quota);
    t.required("number_made", &Entry::numberMade);
}

void json::Codable<ActivationsUserQuota>::describe(json::Table<ActivationsUserQuota>& t)
{
    t.required("activations", &ActivationsUserQuota::activationList);
}

// The answer only comes from the server.
template json::Result<ActivationsUserQuota> json::decode<ActivationsUserQuota>(std::string_view);

bool hasQuotaLeft(const ActivationInformation& activation)
{
    return activation.numberMade < activation.quota;
}

std::vector<ActivationInformation> applyingUserQuota(std::vector<ActivationInformation> activations,
    const ActivationsUserQuota& answer)
{
    for (ActivationInformation& activation : activations) {
        for (const Entry& entry : answer.activationList) {
            if (entry.id != activation.id)
                continue;
            // The inner loop goes on after a match: with entries of id 7 and quota 3, then id 7
            // and quota 5, activation 7 ends with 5.
            activation.quota = entry.quota;
            activation.numberMade = entry.numberMade;
        }
    }
    return activations;
}
