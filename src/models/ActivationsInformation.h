#pragma once
// The activation catalogue: per brand a definition, per definition the activations offered, each
// with its elements, request-form fields and images, and the screen geometry of their buttons.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/HashedResource.h"
#include "platform/foundation/URL.h"
#include "platform/json/Json.h"
#include "platform/ui/Color.h"

struct ActivationsInformation {
    struct Definition {
        struct ActivationInformation {
            // A field of the request form (not the shared Attribute: no length, no values).
            struct Attribute {
                std::int64_t id = 0;
                std::int64_t typeId = 0;
                std::int64_t position = 0;
                std::string name;
                std::string description;
                bool required = false;
                std::optional<std::string> fieldValidation;   // a regular expression
            };

            struct ImageInfo {
                HashedResource image;
                std::int64_t position = 0;
            };

            struct Item {
                std::int64_t id = 0;
                std::int64_t position = 0;
                std::string name;
                bool required = false;
                std::optional<std::string> description;
                std::vector<ImageInfo> imagesList;
            };

            std::int64_t id = 0;
            std::int64_t position = 0;
            std::string name;
            std::string description;
            std::optional<std::string> color;   // "#RRGGBB"
            HashedResource imageOn;
            HashedResource imageOff;
            std::optional<HashedResource> imageBackground;
            std::int64_t imageWidth = 0;
            std::int64_t imageHeight = 0;
            std::int64_t imageX = 0;
            std::int64_t imageY = 0;
            std::int64_t imageRotate = 0;   // degrees
            std::optional<foundation::URL> detailsPDF;
            std::optional<json::Date> dateFrom;
            std::optional<json::Date> dateTo;
            std::string agencyName;
            std::string agencyDescription;
            std::int64_t antelationDays = 0;
            std::int64_t quotaX = 0;
            std::int64_t quotaY = 0;
            std::int64_t quotaW = 0;
            std::int64_t quotaH = 0;
            std::int64_t quotaSize = 0;
            std::int64_t quota = 0;
            std::int64_t numberMade = 0;
            bool canBeRelatedWithAnotherActivations = false;
            std::vector<Attribute> attributesList;
            std::vector<Item> itemsList;
            std::vector<ImageInfo> imagesList;
            // Local only: no key of the document fills it, and it is never written.
            std::optional<std::string> backgroundColor;
        };

        std::int64_t id = 0;
        std::int64_t brandId = 0;
        std::string brandName;
        std::string name;
        std::optional<std::string> backgroundColor;   // "#RRGGBB"
        std::optional<HashedResource> imageBackground;
        HashedResource imageLogo;
        std::int64_t imageWidth = 0;
        std::int64_t imageHeight = 0;
        std::int64_t imageX = 0;
        std::int64_t imageY = 0;
        std::int64_t imageRotate = 0;   // degrees
        std::vector<ActivationInformation> activationsList;
        // Local only: no key of the document fills it, and it is never written.
        std::optional<std::string> color;
    };

    std::vector<Definition> definitionsList;
};

// Where the activation screens place things, in screen points.
struct ActivationFrame {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const ActivationFrame&, const ActivationFrame&) = default;
};

// The brand page's button of a definition and the activation page's button of an activation.
ActivationFrame buttonFrame(const ActivationsInformation::Definition& definition);
ActivationFrame buttonFrame(const ActivationsInformation::Definition::ActivationInformation& activation);
// The quota circle beside an activation's button, offset from the button's origin.
ActivationFrame quotaFrame(const ActivationsInformation::Definition::ActivationInformation& activation);
// The quota label: requests made, a slash, requests allowed ("2/5").
std::string quotaText(const ActivationsInformation::Definition::ActivationInformation& activation);
// The activation page's background when the definition has no background image.
std::optional<ui::Color> backgroundFillColor(const ActivationsInformation::Definition& definition);
// The colour of the elements page's information label and the request form's labels.
std::optional<ui::Color> textColor(const ActivationsInformation::Definition::ActivationInformation& activation);

#define MODELS_CODABLE(T) \
    template <> struct json::Codable<T> { static void describe(json::Table<T>& table); };
MODELS_CODABLE(ActivationsInformation::Definition::ActivationInformation::Attribute)
MODELS_CODABLE(ActivationsInformation::Definition::ActivationInformation::ImageInfo)
MODELS_CODABLE(ActivationsInformation::Definition::ActivationInformation::Item)
MODELS_CODABLE(ActivationsInformation::Definition::ActivationInformation)
MODELS_CODABLE(ActivationsInformation::Definition)
MODELS_CODABLE(ActivationsInformation)
#undef MODELS_CODABLE
