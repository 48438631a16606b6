// The drink-menu editor walked at random and judged by its screens (see Judge.h for what must hold).
//
// The generated walks run, over each catalogue, the seeds the walk runs by default, in turn, as many
// as fit in their time; a failing one prints its seed, is shortened to the fewest steps that still
// fail (Shrinker.h), and printed as a fixed case to add below and as a console script. Settings,
// from the environment:
//   VELKO_WALK_SECONDS         the time of one run, the fixed cases and the generated walks of both
//                              catalogues together (120 by default); each catalogue walks one seed
//                              at least
//   VELKO_WALK_STEPS           the steps of each generated walk (15)
//   VELKO_WALK_SEEDS           walks the seeds from VELKO_WALK_FIRST_SEED on, so many at most,
//                              instead of the default ones, still within VELKO_WALK_SECONDS
//   VELKO_WALK_FIRST_SEED      the first of them (1); "random" for one chosen at random
//   VELKO_WALK_SEED            the walk of that seed alone, over each catalogue (replays a failure)
//   VELKO_WALK_SHRINK_SECONDS  how long a failing walk is shortened (150)
// The fixed cases run whatever the settings. Under CTest the program has 900 s: a catalogue's walks
// end a walk after their share of the time, and a failing one is then shortened. Run as the program
// itself, it has no bound, e.g.
//   VELKO_WALK_SECONDS=3600 VELKO_WALK_STEPS=40 build/test/tests/test_brochure_walk
// The shortened walks whose fault is not mended yet run with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "brochure/walk/Shrinker.h"
#include "brochure/walk/Walk.h"

namespace {

using namespace walk;
using Clock = std::chrono::steady_clock;

std::optional<std::uint64_t> numberFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(value, &end, 10);
    if (*end != '\0')
        return std::nullopt;
    return number;
}

struct FixedCase {
    const char* found;   // what the walk found when it failed
    Catalogue catalogue;
    std::vector<Step> steps;
};

// Walks that failed once, shortened: each passes now, and always runs.
const std::vector<FixedCase>& fixedCases()
{
    static const std::vector<FixedCase> cases {
        {"una carta de cervezas sin carta impresa: su «Estilo» impreso, bajo el velo, solo se mira, y su pedido gana un "
         "estilo, tres marcas de portada y 25 copias impresas",
            Catalogue::local, {look("styleDefaultButton")}},
        {"una carta de cervezas «sin precios»: el precio escrito en la pizarra cambia su pedido, aunque ella no muestra precios",
            Catalogue::local,
            {change("pricesButton", "withoutPriceSwitch", {"toggle withoutPriceSwitch"}), changeKind(5),
                change("pricesButton", "retailPrimaryPriceTextField@0.0",
                    {"clear retailPrimaryPriceTextField@0.0", "type retailPrimaryPriceTextField@0.0 3,5\\n"})}},
        {"el estilo online elegido en la carta de cervezas cambia el pedido de una carta de vinos, que ofrece otros estilos",
            Catalogue::local, {change("styleDigitalButton", "detailedCarousel", {"carousel detailedCarousel 1"})}},
        {"los tacos de madera de la carta de cervezas cambian el pedido de la «Carta de menú», que no los ofrece",
            Catalogue::local,
            {change("styleDigitalButton", "brandQrTypePicker", {"pick brandQrTypePicker 1"}),
                change("styleDigitalButton", "brandQrQuantityTacoPicker", {"pick brandQrQuantityTacoPicker 1"})}},
        {"una carta de vinos enviada: lo que recibe el servidor, leído sin las reglas de su clase, lleva las redes sociales "
         "y los textos libres que ella no muestra",
            Catalogue::local,
            {changeKind(10), change("styleDigitalButton", "brandQrQuantityTablePicker", {"pick brandQrQuantityTablePicker 1"}),
                change("productsButton", "selectFormat1@0.0", {"tap selectFormat1@0.0"}), send()}},
        {"el nombre corregido de un local con código es el mismo local y el mismo pedido; el paseo esperaba otro",
            Catalogue::kindsApart,
            {change("configurationButton", "establishmentNameTextField",
                 {"clear establishmentNameTextField", "type establishmentNameTextField Brisa\\n"}),
                send()}},
        {"la primera mirada al «Estilo online» de la «Video carta» le escribe su primer estilo y su material QR",
            Catalogue::kindsApart, {changeKind(6), look("styleDigitalButton")}},
        {"la primera mirada al «Estilo» de la carta de hoja única le escribe las copias impresas que muestra",
            Catalogue::local, {changeKind(4), look("styleDefaultButton")}},
        {"una mirada a «Precios» tras elegir otro formato escribe el producto destacado por defecto",
            Catalogue::kindsApart,
            {change("productsButton", "selectFormat2@3.0", {"tap selectFormat2@3.0"}), look("pricesButton")}},
        {"el número de cartas que la carta muestra primero se pierde al reabrir el borrador guardado para otra clase",
            Catalogue::local,
            {change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"}), changeKind(6)}},
        {"la carta guardada sin red, cambiada en el editor y realizada desde «Pedidos»: la copia del editor es el mismo "
         "pedido y pregunta; el paseo esperaba que no",
            Catalogue::kindsApart,
            {keepOffline(), changeKind(6), keepOffline(),
                change("configurationButton", "digitalBrochureSwitch", {"toggle digitalBrochureSwitch"}),
                change("productsButton", "selectFormat2@0.0", {"tap selectFormat2@0.0"}),
                change("configurationButton", "digitalBrochureSwitch", {"toggle digitalBrochureSwitch"}),
                placeRow("Sin enviar(1)"), send()}},
        {"una carta de cervezas guardada con «Guardar como» pierde lo que eligió al reiniciar", Catalogue::local,
            {keepAs("Guardada 1"), restart()}},
        {"una carta de cervezas impresa de 50 copias, con precio de noche: una mirada a su «Estilo» le pone 25 cartas de "
         "noche y una segunda línea de pedido",
            Catalogue::local,
            {change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"}),
                change("styleDefaultButton", "selectorQuantity1Picker", {"pick selectorQuantity1Picker 1"}),
                change("configurationButton", "secondPriceTextIsSelectedSwitch",
                    {"toggle secondPriceTextIsSelectedSwitch", "pick priceTypePicker 1", "tap pricesButton",
                        "clear retailSecondaryPriceTextField@0.0", "type retailSecondaryPriceTextField@0.0 3,1\\n"}),
                look("styleDefaultButton")}},
        {"el «Estilo» de una carta de cervezas impresa llevado a «Moderno» y de vuelta a «Clásico» le escribe valores de "
         "atributos",
            Catalogue::local,
            {change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"}),
                browse("styleDefaultButton", "detailedCarousel", {"carousel detailedCarousel 1", "carousel detailedCarousel 0"})}},
        {"abrir otra clase de carta le escribe los idiomas que su formulario muestra", Catalogue::local, {changeKind(3)}},
        {"una carta de cervezas realizada sin producto destacado destaca uno tras una actualización que ordena de otro modo los "
         "destacados",
            Catalogue::local, {send(), catalogueUpdate()}},
        {"el estilo online que la carta de cervezas muestra sin elegirlo no sigue al catálogo que los ordena de otro modo",
            Catalogue::local, {catalogueUpdate()}},
        {"una carta de cervezas guardada sin red muestra otra cosa tras una actualización del catálogo", Catalogue::local,
            {keepOffline(), catalogueUpdate()}},
        {"«Barra» como segundo precio y después «Noche» borran los precios principales de la carta de cervezas, que vuelven al "
         "abrir otra clase",
            Catalogue::local,
            {change("configurationButton", "secondPriceTextIsSelectedSwitch", {"toggle secondPriceTextIsSelectedSwitch"}),
                change("configurationButton", "secondPriceTextIsSelectedSwitch",
                    {"pick priceTypePicker 1", "tap pricesButton", "clear retailSecondaryPriceTextField@0.0",
                        "type retailSecondaryPriceTextField@0.0 3,1\\n"}),
                change("pricesButton", "withoutPriceSwitch", {"toggle withoutPriceSwitch"}),
                change("pricesButton", "withoutPriceSwitch", {"toggle withoutPriceSwitch"}), changeKind(10)}},
    };
    return cases;
}

// Walks that fail on the editor as it is, shortened: each runs with the fixed cases once its fault is
// mended.
const std::vector<FixedCase>& awaitingTheirMend()
{
    static const std::vector<FixedCase> cases {
        {"la carta impresa de una clase sin carta online se puede quitar en su formulario, y vuelve a mostrarse pedida",
            Catalogue::kindsApart, {changeKind(10), change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"})}},
    };
    return cases;
}

std::string stepsText(const std::vector<Step>& steps)
{
    std::string text;
    for (std::size_t index = 0; index < steps.size(); ++index)
        text += "\n  " + std::to_string(index + 1) + ". " + describe(steps[index]);
    return text;
}

void replayEach(const std::vector<FixedCase>& cases)
{
    for (const FixedCase& fixed : cases) {
        SCOPED_TRACE(fixed.found);
        const Walked walked = replayedWalk(fixed.catalogue, fixed.steps);
        EXPECT_TRUE(walked.followed) << "los pasos ya no se pueden dar como se grabaron:" << stepsText(walked.steps);
        EXPECT_FALSE(walked.failure) << walked.failure.value_or("") << "\nSobre " << nameOf(fixed.catalogue) << ":"
                                     << stepsText(fixed.steps) << "\nGuion de consola:\n" << asConsoleScript(fixed.catalogue, walked);
    }
}

// When the run started: its time counts the fixed cases, which run first, and the generated walks.
Clock::time_point runStart()
{
    static const Clock::time_point start = Clock::now();
    return start;
}

TEST(DrinkMenuWalk, EveryShortenedWalkThatFailedOncePasses)
{
    runStart();
    replayEach(fixedCases());
}

TEST(DrinkMenuWalk, DISABLED_ShortenedWalksAwaitingTheirMend)
{
    runStart();
    replayEach(awaitingTheirMend());
}

// Reports a failing walk: its seed, the walk shortened, and the shortened one as a fixed case and
// as a console script.
void reportFailure(Catalogue catalogue, std::uint64_t seed, const Walked& failing)
{
    const auto shrinking = std::chrono::seconds(numberFromEnvironment("VELKO_WALK_SHRINK_SECONDS").value_or(150));
    const std::vector<Step> shortest = shrunk(catalogue, failing.steps, Clock::now() + shrinking);
    const Walked replayed = replayedWalk(catalogue, shortest);
    ADD_FAILURE() << "Un paseo falla sobre " << nameOf(catalogue) << ", semilla " << seed << " (VELKO_WALK_SEED=" << seed
                  << " lo repite):\n" << *failing.failure << stepsText(failing.steps) << "\n\nAcortado a " << shortest.size()
                  << " pasos:\n" << replayed.failure.value_or("(ya no falla)") << stepsText(shortest)
                  << "\n\nComo caso fijo:\n" << asFixedCase(catalogue, shortest) << "\n\nComo guion de consola:\n"
                  << asConsoleScript(catalogue, replayed);
}

// The seeds the walk runs by default over each catalogue, in the order the test command runs them:
// 1 to 24 over both. A seed that finds a fault stays in the list; its shortened walk becomes a fixed
// case.
const std::vector<std::uint64_t>& defaultSeeds(Catalogue)
{
    static const std::vector<std::uint64_t> seeds = [] {
        std::vector<std::uint64_t> all;
        for (std::uint64_t seed = 1; seed <= 24; ++seed)
            all.push_back(seed);
        return all;
    }();
    return seeds;
}

// The seeds a run walks: the one given; or so many from a first one; or the default ones.
std::vector<std::uint64_t> seedsToWalk(Catalogue catalogue)
{
    if (const std::optional<std::uint64_t> only = numberFromEnvironment("VELKO_WALK_SEED"))
        return {*only};
    const char* first = std::getenv("VELKO_WALK_FIRST_SEED");
    const std::optional<std::uint64_t> count = numberFromEnvironment("VELKO_WALK_SEEDS");
    if (!first && !count)
        return defaultSeeds(catalogue);
    std::uint64_t seed = first && std::string(first) == "random" ? std::random_device {}()
                                                                  : numberFromEnvironment("VELKO_WALK_FIRST_SEED").value_or(1);
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t index = 0; index < count.value_or(100000); ++index)
        seeds.push_back(seed++);
    return seeds;
}

// The walks of the seeds in turn, as many as fit in `budget` (one at least); the first that fails
// is reported. The clock decides how many walks run, never what they find, and never a seed
// beyond the list.
void walkOver(Catalogue catalogue, std::chrono::seconds budget)
{
    const std::size_t length = numberFromEnvironment("VELKO_WALK_STEPS").value_or(15);
    const std::vector<std::uint64_t> seeds = seedsToWalk(catalogue);
    const Clock::time_point start = Clock::now();
    std::size_t walks = 0;
    // Another walk starts while one more of the length of those so far still fits.
    const auto fitsAnother = [&] { return Clock::now() + (Clock::now() - start) / static_cast<Clock::rep>(walks) <= start + budget; };
    for (; walks < seeds.size() && (walks == 0 || fitsAnother());) {
        const std::uint64_t seed = seeds[walks++];
        const Walked walked = generatedWalk(catalogue, seed, length);
        if (walked.failure) {
            reportFailure(catalogue, seed, walked);
            return;
        }
    }
    std::cout << walks << " paseos de " << length << " pasos sobre " << nameOf(catalogue) << ", semillas";
    for (std::size_t index = 0; index < walks; ++index)
        std::cout << ' ' << seeds[index];
    std::cout << '\n';
}

// The share of what is left of the run's time: half of it for the first catalogue, the rest for the
// second.
std::chrono::seconds budgetLeft(int parts)
{
    const auto total = std::chrono::seconds(numberFromEnvironment("VELKO_WALK_SECONDS").value_or(120));
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(runStart() + total - Clock::now());
    return std::max(std::chrono::seconds(0), left / parts);
}

TEST(DrinkMenuWalk, GeneratedWalksOverTheLocalCatalogue)
{
    walkOver(Catalogue::local, budgetLeft(2));
}

TEST(DrinkMenuWalk, GeneratedWalksOverKindsThatDifferInEverything)
{
    walkOver(Catalogue::kindsApart, budgetLeft(1));
}

}
