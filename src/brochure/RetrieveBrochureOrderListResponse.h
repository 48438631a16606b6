#pragma once
// One brochure order as the server returns it for editing or copying: its customer, the order
// header with Spanish keys, and each beer brand as a catalogue record carrying the order's formats,
// volumes and prices. Decoded only, then converted into a SaveBrochuresOrder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "brochure/document/Customer.h"
#include "brochure/document/PriceType.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "models/Brochures.h"
#include "models/HashedResource.h"
#include "models/Product.h"
#include "platform/json/Json.h"

struct ApplicationInformation;

struct RetrieveBrochureOrderListResponse {
    struct Order {
        struct OrderLine {
            PriceType priceId = PriceType::main;
            std::int64_t quantity = 0;
        };

        struct Beer {
            struct LogoTypes {
                std::int64_t id = 0;
                std::int64_t position = 0;
            };

            struct Brand {
                struct ProductPrice {
                    struct Price {
                        std::int64_t id = 0; // a price type's raw value, any integer
                        double price = 0;
                    };

                    std::int64_t id = 0;
                    std::optional<std::int64_t> typeId;
                    std::optional<double> factorCorrrection;
                    std::string icon;
                    HashedResource image;
                    HashedResource imageThumb;
                    std::int64_t position = 0;
                    bool showOnSellingSheet = false;
                    bool showOnBrochures = false;
                    bool isBottle = false;
                    bool isHighlightable = false;
                    std::int64_t positionHighlightable = 0;
                    std::optional<std::int64_t> bottlesPerBox;
                    std::optional<HashedResource> bottleBoxImage;
                    double minimalPrice = 0;
                    bool isVolumeEditable = false;
                    std::optional<std::int64_t> minimumVolume;
                    std::optional<std::int64_t> maximumVolume;
                    std::optional<double> price;
                    std::optional<std::int64_t> volume; // "quantity": the volume set in the menu
                    std::vector<Price> prices;
                };

                std::int64_t id = 0;
                ApplicationFather applicationFather = ApplicationFather::orderBeer;
                std::int64_t position = 0;
                std::optional<std::string> name;
                std::optional<std::string> nameSanitice;
                std::optional<std::string> description;
                bool withLogo = false;
                std::optional<HashedResource> image;
                std::optional<std::int64_t> bitterness;
                std::optional<std::vector<std::int64_t>> pairings;
                std::optional<std::string> pairingsLabel;
                bool isMain = false;
                bool isSecondary = false;
                std::optional<Product::Category> category;
                std::vector<ProductPrice> products;
            };

            std::int64_t id = 0;
            std::int64_t typeId = 0;
            std::optional<std::int64_t> styleId;
            std::optional<std::int64_t> styleDigitalId;
            std::optional<std::int64_t> orderSheetId;
            std::vector<LogoTypes> menuStyleLogos;
            bool showQr = false;
            std::int64_t language1Id = 0;
            std::optional<std::int64_t> language2Id;
            std::optional<std::int64_t> productFeaturedId;
            std::optional<std::int64_t> blackboard_format_id;
            std::vector<Brand> brands;
            std::optional<std::int64_t> formatVisualizeId;
            std::optional<std::int64_t> wineFormatVisualizeId;
            std::optional<std::int64_t> brandQrId;
            std::optional<std::int64_t> brandQrTableQuantity;
            std::optional<std::int64_t> brandQrCircleQuantity;
            std::optional<std::int64_t> brandQrTacoQuantity;
            bool showQrOtherMenu = false;
            bool withoutPriceBeer = false;
            std::optional<std::vector<SaveBrochuresOrder::Menu::MenuStyleAttribute>> menuStyleAttributes;
        };

        struct Drink {
            struct OtherProduct {
                struct Price {
                    PriceType id = PriceType::main;
                    double price = 0;
                };

                std::optional<std::int64_t> id;
                std::optional<std::string> name;
                std::optional<std::string> description;
                std::int64_t position = 0;
                std::vector<Price> prices;
            };

            std::optional<std::int64_t> id;
            std::optional<std::string> name;
            std::int64_t position = 0;
            std::optional<std::string> description;
            std::vector<OtherProduct> otherProducts;
        };

        std::int64_t id = 0;
        std::string token;
        json::Date date; // "fecha"
        std::string type;
        BrochureType typeId = BrochureType::beer;
        std::optional<std::string> pdv;
        std::string state;
        std::int64_t stateId = 0;
        std::vector<OrderLine> orderLineList;
        Beer beerList; // one object, despite the name
        std::optional<std::vector<Drink>> drinkList;
        std::optional<std::string> filename;
        bool includeDigitalBrochure = false;
        bool printDigitalBrochure = false;
        bool includePaperBrochure = false;
        bool printedMyself = false;
    };

    std::int64_t code = 0;
    std::string errorMessage; // "msg"
    Customer customerInformation;
    Order orderInformation;

    // The stored-order form of this order, with `sourceIdentifier` as the order it was made from.
    // Brands the process-wide catalogue lacks are added to it as catalogue products. Nothing, and
    // the catalogue untouched, when the order cannot be converted: no catalogue or no brochures, a
    // brand without category, a missing brand without name, or a format without any picture.
    std::optional<SaveBrochuresOrder> makeSaveBrochuresOrder(std::int64_t sourceIdentifier) const;
    // The same against the given catalogue.
    std::optional<SaveBrochuresOrder> makeSaveBrochuresOrder(std::int64_t sourceIdentifier, ApplicationInformation& catalogue) const;

    // One brand of the menu, after adding it to `products` when missing there.
    static std::optional<SaveBrochuresOrder::Menu::BeerBrand> convertBrand(const Order::Beer::Brand& brand,
        const Brochures& brochures, std::vector<Product>& products);
    // Appends a catalogue product for the brand when `products` has none with its id. False when
    // one is needed but cannot be made (then nothing is appended).
    static bool addMissingCatalogueProduct(const Brochures& brochures, const Order::Beer::Brand& brand,
        std::vector<Product>& products);
    // The formats of one product type for an added product: every retrieved format of that type,
    // or one placeholder numbered `counter` - 1 (which `counter` then takes), as the new-brand form
    // makes it.
    static std::vector<Product::ProductFormat> makeProductFormats(const Brochures::ProductType& type,
        const Order::Beer::Brand& brand, std::int64_t& counter);
};


template <> struct json::Codable<RetrieveBrochureOrderListResponse> { static void describe(json::Table<RetrieveBrochureOrderListResponse>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::OrderLine> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::OrderLine>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::Beer> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::Beer>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::Beer::LogoTypes> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::Beer::LogoTypes>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::Beer::Brand> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::Beer::Brand>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::Beer::Brand::ProductPrice> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::Beer::Brand::ProductPrice>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::Beer::Brand::ProductPrice::Price> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::Beer::Brand::ProductPrice::Price>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::Drink> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::Drink>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::Drink::OtherProduct> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::Drink::OtherProduct>& table); };
template <> struct json::Codable<RetrieveBrochureOrderListResponse::Order::Drink::OtherProduct::Price> { static void describe(json::Table<RetrieveBrochureOrderListResponse::Order::Drink::OtherProduct::Price>& table); };
