/*
 * Builds one fully populated order in memory from a number alone. That number reaches three
 * places, the file name, the customer's name and `pold`, so two orders differ there and are alike
 * in everything else. Brands, beers and other drinks are each filled as a local entry and copied
 * into their list once complete.
 */
#pragma once
// The drink menu the benchmarks store, load and merge by the thousand.
#include <string>
#include <vector>

#include "brochure/document/SaveBrochuresOrder.h"

// A menu of ordinary size: a customer with its contact data, six brands of three formats with two
// prices each, and two categories of other drinks.
inline SaveBrochuresOrder sampleOrder(int number)
{
    SaveBrochuresOrder order;
    order.save = NetworkManager::OrderRequestType::saveCloud;
    order.filename = "Pedido " + std::to_string(number);
    order.orderLines.push_back({ PriceType::main, 50 });
    order.menu.style = 12;
    order.menu.language1Id = 1;
    order.menu.customer.name = "Bar La Esquina " + std::to_string(number);
    order.menu.customer.email = "barra@example.com";
    order.menu.customer.telephone = "600123456";
    order.menu.customer.contact = "María Pérez";
    order.menu.customer.pold = std::to_string(100000 + number);
    order.menu.customer.placePostalCode = "28001";
    order.menu.customer.placeLocality = "Madrid";
    for (int brand = 1; brand <= 6; ++brand) {
        SaveBrochuresOrder::Menu::BeerBrand entry;
        entry.brand = brand;
        entry.name = "Marca " + std::to_string(brand);
        for (int format = 1; format <= 3; ++format) {
            SaveBrochuresOrder::Menu::BeerBrand::Beer beer;
            // Ids stay distinct across the menu while a brand has fewer than ten formats: brand 2,
            // format 3 gives 23, and the last one is 63.
            beer.id = brand * 10 + format;
            beer.volume = 33;
            // Both prices rise with the format: format 1 gets 3.5 and 4.1, format 3 gets 5.5 and
            // 6.1.
            beer.prices = { { 1, 2.5 + format }, { 2, 3.1 + format } };
            entry.beers.push_back(beer);
        }
        order.menu.beerBrands.push_back(entry);
    }
    std::vector<SaveBrochuresOrder::Menu::OtherDrinkCategory> categories;
    for (int category = 1; category <= 2; ++category) {
        SaveBrochuresOrder::Menu::OtherDrinkCategory entry;
        entry.id = category;
        entry.name = "Categoría " + std::to_string(category);
        for (int drink = 1; drink <= 5; ++drink) {
            SaveBrochuresOrder::Menu::OtherDrinkCategory::OtherDrink other;
            // Drink ids start again at 1 in each category, so a drink is told apart by its
            // category and id together.
            other.id = drink;
            other.name = "Bebida " + std::to_string(drink);
            other.position = drink;
            other.prices = { { PriceType::main, 4.0 + drink } };
            entry.elements.push_back(other);
        }
        categories.push_back(entry);
    }
    order.menu.otherDrinks = categories;
    return order;
}
