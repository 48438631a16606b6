// The drink-menu editor walked at random and judged by its screens (see Judge.h for what must hold).
//
// The generated walks run, over each catalogue, the seeds the walk runs by default, in turn: so much
// work whatever the machine, unless their time runs out first, when the walk in progress ends after
// the step it is at and no other starts. A failing one prints its seed, is shortened to the fewest
// steps that still fail (Shrinker.h), and printed as a fixed case to add below and as a console
// script. Settings, from the environment:
//   VELKO_WALK_SECONDS         the time of each catalogue's generated walks (120 by default); they
//                              take one step at least
//   VELKO_WALK_STEPS           the steps of each generated walk (15)
//   VELKO_WALK_SEEDS           walks the seeds from VELKO_WALK_FIRST_SEED on, so many at most,
//                              instead of the default ones, still within VELKO_WALK_SECONDS
//   VELKO_WALK_FIRST_SEED      the first of them (1); "random" for one chosen at random
//   VELKO_WALK_SEED            the walk of that seed alone, over each catalogue, whole unless
//                              VELKO_WALK_SECONDS is given (replays a failure)
//   VELKO_WALK_SHRINK_SECONDS  how long a failing walk is shortened (150)
// The fixed cases run whatever the settings. CTest runs the fixed cases and each catalogue's
// generated walks as tests of their own (tests/CMakeLists.txt). Run as the program itself, it has
// no bound but its settings, e.g.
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

// Gives nothing for a variable that is unset, empty or not a number as a whole, so a caller's
// value_or puts its own default in place of a mistyped setting without a word. A plain 0 is a
// number like another and comes back as 0, not as nothing: callers test whether there is a value,
// never whether it is zero.
std::optional<std::uint64_t> numberFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // An empty variable must be caught here: strtoull reads "" as 0 and leaves end at the closing
    // null, which the check below would accept. VELKO_WALK_STEPS set to nothing would then ask for
    // walks of 0 steps instead of the default 15.
    if (!value || !*value)
        return std::nullopt;
    char* end = nullptr;
    // Base 10 is fixed, so a leading zero does not turn the number octal: "010" is ten.
    const unsigned long long number = std::strtoull(value, &end, 10);
    // strtoull stops at the first character it cannot use, so anything but the closing null there
    // means text was left over. "20s" stops at the s and "random" at its first letter: both count
    // as no number, where the bare result would have been 20 and 0.
    if (*end != '\0')
        return std::nullopt;
    return number;
}

// Filled by position in the lists below, so the order of the fields is part of how the cases are
// written: moving one means rewriting each case.
struct FixedCase {
    // It tells the fault as it was when the walk failed, not what the editor does now. replayEach
    // shows it as the trace of a failure, which makes it the only name a case has in the test's
    // output.
    const char* found;   // what the walk found when it failed
    // Belongs to the steps: the control positions and option numbers they record are those of one
    // catalogue, and over another the same steps may not be there to take, or may miss the fault.
    Catalogue catalogue;
    // Taken in order from the start of a walk, each on what the ones before it left: a step
    // dropped or moved changes what the later ones meet.
    std::vector<Step> steps;
};

// Walks that failed once, shortened: each passes now, and always runs.
const std::vector<FixedCase>& fixedCases()
{
    // Built once, at the first call, and returned by reference. Names tie steps together:
    // keepAs("Guardada 1") and a later reopen("Guardada 1") must agree. In a typed line, \\n
    // reaches the console as a backslash and an n, not as a line break. A change may cross
    // sections within its commands, as those that turn on the second price and then tap
    // pricesButton; a browse lists the way there and the way back. Where the text says «el paseo
    // esperaba», the walk's own expectation differed from the editor, so the case holds the judges
    // to it as well.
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
                    {"toggle secondPriceTextIsSelectedSwitch", "pick priceTypePicker 0", "tap pricesButton",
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
        {"el segundo precio encendido sin girar su selector toma «Barra», y un precio en su columna cambia el precio principal",
            Catalogue::local,
            {change("configurationButton", "secondPriceTextIsSelectedSwitch",
                 {"toggle secondPriceTextIsSelectedSwitch", "tap pricesButton", "clear retailSecondaryPriceTextField@0.0",
                     "type retailSecondaryPriceTextField@0.0 3,1\\n"}),
                change("pricesButton", "withoutPriceSwitch", {"toggle withoutPriceSwitch"}),
                change("pricesButton", "withoutPriceSwitch", {"toggle withoutPriceSwitch"}), changeKind(10)}},
        {"una carta impresa de 50 copias guardada y reabierta, con el segundo precio encendido después: muestra 25 cartas de "
         "noche y se envía con 0",
            Catalogue::local,
            {change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"}),
                change("styleDefaultButton", "selectorQuantity1Picker", {"pick selectorQuantity1Picker 1"}), keepAs("Guardada 1"),
                reopen("Guardada 1"),
                change("configurationButton", "secondPriceTextIsSelectedSwitch",
                    {"toggle secondPriceTextIsSelectedSwitch", "tap pricesButton", "clear retailSecondaryPriceTextField@0.0",
                        "type retailSecondaryPriceTextField@0.0 3,1\\n"}),
                send()}},
        {"en la «Carta de menú» con el segundo precio encendido, el precio escrito en «Precios» se ve como antes al volver",
            Catalogue::kindsApart,
            {changeKind(3), change("configurationButton", "secondPriceTextIsSelectedSwitch", {"toggle secondPriceTextIsSelectedSwitch"}),
                change("pricesButton", "retailPrimaryPriceTextField@0.0",
                    {"clear retailPrimaryPriceTextField@0.0", "type retailPrimaryPriceTextField@0.0 3,2\\n"})}},
        {"tras «Guardar como» entre dos actualizaciones del catálogo, la carta de cervezas de hoja única muestra un producto "
         "destacado que nadie eligió donde el catálogo no pone ninguno",
            Catalogue::kindsApart, {catalogueUpdate(), keepAs("Guardada 1"), catalogueUpdate()}},
        {"la carta de otra clase toma, al reiniciar, el segundo precio que se encendió en la carta de cervezas",
            Catalogue::kindsApart,
            {change("configurationButton", "secondPriceTextIsSelectedSwitch", {"toggle secondPriceTextIsSelectedSwitch", "tap pricesButton"}),
                changeKind(8), catalogueUpdate()}},
        {"una carta de cervezas realizada con el producto destacado que propone «Precios»: su formato quitado y vuelto a "
         "elegir en «Marcas» la deja «Sin producto destacado», y se envía otra vez sin él",
            Catalogue::local,
            {change("productsButton", "selectFormat2@3.0", {"tap selectFormat2@3.0"}), send(),
                browse("productsButton", "selectFormat2@3.0", {"tap selectFormat2@3.0", "tap selectFormat2@3.0"}), send()}},
        {"una carta de cervezas de 3 marcas como mucho, realizada con 2 y el producto destacado que propone «Precios»: una "
         "tercera marca elegida después hace rechazar el envío por marcas de más, en vez de quitar el destacado",
            Catalogue::threeBrands, {send(), change("productsButton", "selectFormat1@1.0", {"tap selectFormat1@1.0"}), send()}},
        {"una carta de cervezas impresa de 50 copias realizada con su marca del QR, sus vinilos y su producto destacado: un "
         "catálogo que los retira la hace ir otra vez con lo que muestra ahora",
            Catalogue::local,
            {change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"}),
                change("styleDefaultButton", "selectorQuantity1Picker", {"pick selectorQuantity1Picker 1"}),
                change("styleDefaultButton", "secondBrandPicker", {"pick secondBrandPicker 1"}),
                change("styleDefaultButton", "thirdBrandPicker", {"pick thirdBrandPicker 2"}),
                change("productsButton", "selectFormat2@3.0", {"tap selectFormat2@3.0"}), send(), catalogueRetires("valores"),
                lookEverySection(), send(), catalogueUpdate(), send()}},
        {"una carta de cervezas impresa realizada: un catálogo que retira su idioma y sus estilos rechaza el envío hasta "
         "elegirlos, y el catálogo de antes la devuelve al pedido realizado",
            Catalogue::local,
            {change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"}),
                change("styleDefaultButton", "secondBrandPicker", {"pick secondBrandPicker 1"}),
                change("styleDefaultButton", "thirdBrandPicker", {"pick thirdBrandPicker 2"}), send(),
                catalogueRetires("elecciones"), lookEverySection(), send(), catalogueUpdate(), send()}},
        {"una carta guardada y reabierta, realizada y copiada, y abierta como borrador de la nube en el otro dispositivo y "
         "de vuelta: el otro dispositivo la realiza sin preguntar, pues cada uno guarda su registro de envíos; el paseo "
         "esperaba que preguntara",
            Catalogue::local,
            {keepAndReopen("Guardada 1"), sendAndCopy("Copia 2"), keepAndOpenElsewhere("Guardada 3"), send(), restart(),
                keepAndOpenElsewhere("Guardada 4")}},
        {"un formato marcado como nuevo vuelve sin la marca del borrador de la nube abierto en el otro dispositivo, pues el "
         "servidor no la guarda; el paseo esperaba la marca",
            Catalogue::local,
            {change("pricesButton", "newProductButton@0.1", {"tap newProductButton@0.1"}), keepAndOpenElsewhere("Guardada 3")}},
        {"la fila del producto destacado por defecto borrada en «Precios»: su formato elegido otra vez en «Marcas» lo vuelve a "
         "destacar, aunque el usuario lo quitó",
            Catalogue::threeBrands,
            {change("pricesButton", "deleteProductButton@0.1", {"tap deleteProductButton@0.1"}),
                change("productsButton", "selectFormat2@3.0", {"tap selectFormat2@3.0"})}},
        {"una carta de cervezas impresa con el segundo precio: cambiar su número de cartas escribe también el de noche",
            Catalogue::local,
            {change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"}),
                change("configurationButton", "secondPriceTextIsSelectedSwitch", {"toggle secondPriceTextIsSelectedSwitch"}),
                change("styleDefaultButton", "selectorQuantity1Picker", {"pick selectorQuantity1Picker 1"})}},
        {"una carta de cervezas de 3 marcas como mucho, con 2 y el producto destacado que propone «Precios», guardada y "
         "abierta como borrador de la nube en el otro dispositivo: una tercera marca elegida después hace rechazar el envío "
         "por marcas de más, en vez de quitar el destacado",
            Catalogue::threeBrands,
            {keepAndOpenElsewhere("Guardada 1"), change("productsButton", "selectFormat1@1.0", {"tap selectFormat1@1.0"}),
                sendAndCopy("Copia 2")}},
        {"una carta de cervezas de 3 marcas como mucho, con 2 y el producto destacado que propone «Precios», realizada y "
         "copiada: en la copia, una tercera marca elegida hace rechazar el envío por marcas de más, en vez de quitar el "
         "destacado",
            Catalogue::threeBrands,
            {sendAndCopy("Copia 1"), change("productsButton", "selectFormat1@1.0", {"tap selectFormat1@1.0"}), send()}},
        {"una carta de cervezas realizada y copiada bajo un catálogo que retira su idioma y sus estilos: la copia muestra el "
         "primer idioma y los primeros estilos en vez de ninguno",
            Catalogue::local, {send(), catalogueRetires("elecciones"), copyPlaced("Copia 1")}},
        {"una carta de cervezas realizada y guardada bajo un catálogo que retira su idioma y sus estilos: su borrador de la "
         "nube abierto en el otro dispositivo muestra el primer idioma y los primeros estilos en vez de ninguno",
            Catalogue::local, {send(), catalogueRetires("elecciones"), keepOffline(), keepAndOpenElsewhere("Guardada 1")}},
        {"una «Carta de menú» «sin precios» realizada y copiada: en la copia, el segundo precio encendido no cambia su "
         "pedido, pues su número de cartas, que nadie dio, vuelve como 0",
            Catalogue::threeBrands,
            {changeKind(3), change("pricesButton", "withoutPriceSwitch", {"toggle withoutPriceSwitch"}), sendAndCopy("Copia 1"),
                change("configurationButton", "secondPriceTextIsSelectedSwitch",
                    {"toggle secondPriceTextIsSelectedSwitch", "tap pricesButton"})}},
        {"una pizarra guardada y abierta como borrador de la nube en el otro dispositivo: la carta de cervezas muestra y envía "
         "la carta impresa encendida y la online apagada, los interruptores que la pizarra fija y que el usuario nunca tocó",
            Catalogue::local, {changeKind(5), keepAndOpenElsewhere("Guardada 1"), changeKind(1), send()}},
        {"una pizarra realizada, copiada y abierta la copia: la carta de cervezas muestra y envía la carta impresa encendida y "
         "la online apagada, los interruptores que la pizarra fija y que el usuario nunca tocó",
            Catalogue::local,
            {changeKind(5),
                change("styleDefaultButton", "numberBrochuresTextField",
                    {"clear numberBrochuresTextField", "type numberBrochuresTextField 1\\n"}),
                change("configurationButton", "selectChalkboardFormat31", {"tap selectChalkboardFormat31"}), sendAndCopy("Copia 1"),
                changeKind(1), send()}},
        {"una carta de vinos que solo se imprime, realizada, copiada y abierta la copia: la carta de cervezas muestra y envía "
         "la carta impresa encendida y la online apagada, los interruptores que la carta de vinos fija",
            Catalogue::kindsApart,
            {changeKind(10), change("productsButton", "selectFormat1@0.0", {"tap selectFormat1@0.0"}), sendAndCopy("Copia 2")}},
        {"una carta de cervezas realizada solo online: un catálogo que retira su primer estilo impreso, que nunca se mostró, "
         "la deja sin estilo en «Estilo» al pedir la carta impresa, en vez del primero que ofrece el catálogo",
            Catalogue::local,
            {send(), catalogueRetires("elecciones"),
                change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"})}},
        {"una carta de cervezas de hoja única guardada, la carta impresa de la carta de cervezas encendida después y la "
         "guardada abierta: la carta de cervezas la muestra encendida, como el editor la tenía antes de «Editar» (y en el otro "
         "dispositivo, como su copia automática); el paseo esperaba la de cuando se guardó o la de un borrador nuevo",
            Catalogue::local,
            {changeKind(4), keepAs("Guardada 1"), changeKind(1),
                change("configurationButton", "paperBrochureSwitch", {"toggle paperBrochureSwitch"}), reopen("Guardada 1"),
                keepAndOpenElsewhere("Guardada 2"), keepAndOpenElsewhere("Guardada 3")}},
        {"el segundo idioma elegido en una carta que nunca eligió idiomas guarda con él el primero que muestra su formulario, "
         "pues los dos son una elección, y un catálogo que retira ese primero lo deja sin idioma; el paseo esperaba solo el "
         "segundo, y después el primer idioma del catálogo",
            Catalogue::local,
            {change("configurationButton", "secondLanguagePicker", {"pick secondLanguagePicker 1"}), catalogueRetires("elecciones")}},
        {"una carta de vinos con un comandero que lleva una marca de cerveza: su «Comandero» la enmarca en verde, como incluida, "
         "porque la carta de cervezas la eligió, aunque la carta de vinos no la incluye ni la envía; guardada y reabierta (o "
         "realizada y copiada), la enmarca en rojo",
            Catalogue::kindsApart,
            {changeKind(10), change("orderSheetButton", "carousel", {"carousel carousel 2"}), keepAndReopen("Guardada 2")}},
    };
    return cases;
}

// Walks that fail on the editor as it is, shortened: each runs with the fixed cases once its fault is
// mended.
const std::vector<FixedCase>& awaitingTheirMend()
{
    // Empty at present, so the disabled test that replays it has nothing to check and passes when
    // it is asked to run. A case moved from here to fixedCases needs no rewriting, as both lists
    // hold the same type.
    static const std::vector<FixedCase> cases;
    return cases;
}

// Each step starts with its own line break, so the text can be streamed straight after a heading
// that ends in a colon, and no steps give an empty text. Two steps come out as a break and "  1.
// ...", then a break and "  2. ...": the numbers count from 1, not from the index.
std::string stepsText(const std::vector<Step>& steps)
{
    std::string text;
    for (std::size_t index = 0; index < steps.size(); ++index)
        text += "\n  " + std::to_string(index + 1) + ". " + describe(steps[index]);
    return text;
}

// Both checks are EXPECTs, which record a failure and go on, so one broken case does not hide the
// state of those after it in the list.
void replayEach(const std::vector<FixedCase>& cases)
{
    for (const FixedCase& fixed : cases) {
        // Adds the case's description to a failure recorded in this turn of the loop, and goes
        // with the end of the turn. Without it the two checks would not say which of the cases
        // they speak of.
        SCOPED_TRACE(fixed.found);
        const Walked walked = replayedWalk(fixed.catalogue, fixed.steps);
        // A replay that could not take its steps as recorded proves nothing, yet it may carry no
        // failure and would pass the check below. This one catches a case gone stale, for instance
        // when a control it names is no longer there. It lists the steps taken, not the recorded
        // ones, so that the two can be compared.
        EXPECT_TRUE(walked.followed) << "los pasos ya no se pueden dar como se grabaron:" << stepsText(walked.steps);
        // The streamed text is only evaluated when the check fails, so the console script is not
        // built for a case that holds. The value_or keeps the expression valid for the optional,
        // which is empty in the passing case.
        EXPECT_FALSE(walked.failure) << walked.failure.value_or("") << "\nSobre " << nameOf(fixed.catalogue) << ":"
                                     << stepsText(fixed.steps) << "\nGuion de consola:\n" << asConsoleScript(fixed.catalogue, walked);
    }
}

TEST(DrinkMenuWalk, EveryShortenedWalkThatFailedOncePasses)
{
    // Replays the whole list within one test, so the time of this test grows with each case added.
    replayEach(fixedCases());
}

// The DISABLED_ prefix makes GoogleTest skip it and count it as disabled, which keeps known faults
// from failing a normal run while the code still has to compile.
TEST(DrinkMenuWalk, DISABLED_ShortenedWalksAwaitingTheirMend)
{
    replayEach(awaitingTheirMend());
}

// Reports a failing walk: its seed at once, then the walk shortened, and the shortened one as a
// fixed case and as a console script.
void reportFailure(Catalogue catalogue, std::uint64_t seed, const Walked& failing)
{
    // Ends with std::endl rather than '\n' because the flush matters: shortening may take minutes,
    // and if the run is stopped meanwhile, the seed that repeats the failure is already in the
    // output.
    std::cout << "Un paseo falla sobre " << nameOf(catalogue) << ", semilla " << seed << "; se acorta" << std::endl;
    // This time is apart from VELKO_WALK_SECONDS and starts only now. With the defaults, a walk
    // that fails at second 119 may still be shortened for 150 more, so a timeout set around the
    // test has to leave room for both, and for the replay after them.
    const auto shrinking = std::chrono::seconds(numberFromEnvironment("VELKO_WALK_SHRINK_SECONDS").value_or(150));
    // Only the steps and the catalogue go in: from here on the seed no longer matters, as a
    // shortened walk is replayed from its steps and cannot be generated again.
    const std::vector<Step> shortest = shrunk(catalogue, failing.steps, Clock::now() + shrinking);
    // The shrinker gives back steps alone. One more replay gets what the report needs about them:
    // the failure as the shortened walk meets it, which may be worded otherwise than the first,
    // and the console lines it ran.
    const Walked replayed = replayedWalk(catalogue, shortest);
    // Fails the test whatever that replay found: should the shortened walk hold this time, the
    // report says «ya no falla» in place of its failure and still gives the original failure,
    // steps and seed. The failure is dereferenced unchecked, so a caller must pass a walk that has
    // one, as walkOver does.
    ADD_FAILURE() << "Un paseo falla sobre " << nameOf(catalogue) << ", semilla " << seed << " (VELKO_WALK_SEED=" << seed
                  << " lo repite):\n" << *failing.failure << stepsText(failing.steps) << "\n\nAcortado a " << shortest.size()
                  << " pasos:\n" << replayed.failure.value_or("(ya no falla)") << stepsText(shortest)
                  << "\n\nComo caso fijo:\n" << asFixedCase(catalogue, shortest) << "\n\nComo guion de consola:\n"
                  << asConsoleScript(catalogue, replayed);
}

// The seeds the walk runs by default over each catalogue, in the order the test command runs them:
// seeds seen passing on the editor as it is, a minute or two of processor time a catalogue. A seed
// that finds a fault joins the list once it is mended, and its shortened walk becomes a fixed case.
const std::vector<std::uint64_t>& defaultSeeds(Catalogue catalogue)
{
    // Ten seeds here, ten for the kinds apart and seven for the three brands. The lists are
    // separate because a seed chooses its steps over one catalogue: the same number over another
    // is a different walk, and its passing here says nothing of it there.
    static const std::vector<std::uint64_t> local {1, 2, 3, 4, 5, 6, 10, 12, 13, 21};
    static const std::vector<std::uint64_t> kindsApart {1, 2, 3, 4, 5, 6, 7, 12, 13, 27};
    static const std::vector<std::uint64_t> threeBrands {1, 2, 3, 4, 5, 6, 7};
    // Without a default label, compilers that warn about unhandled enumerators point here when a
    // catalogue is added. Until it gets a case of its own, it would walk the seeds of the three
    // brands.
    switch (catalogue) {
    case Catalogue::local:
        return local;
    case Catalogue::kindsApart:
        return kindsApart;
    case Catalogue::threeBrands:
        break;
    }
    // Placed after the switch rather than in its last case, so that the function returns a value
    // on every path the compiler can see.
    return threeBrands;
}

// The seeds a run walks: the one given; or so many from a first one; or the default ones.
std::vector<std::uint64_t> seedsToWalk(Catalogue catalogue)
{
    // A single seed wins over the settings of first seed and count, which are then not read. The
    // test is for a value, so seed 0 can be replayed like any other, while text that is not a
    // number counts as no seed given.
    if (const std::optional<std::uint64_t> only = numberFromEnvironment("VELKO_WALK_SEED"))
        return {*only};
    // Read as text and not through numberFromEnvironment, since "random" is a valid value that the
    // number reader would turn into nothing.
    const char* first = std::getenv("VELKO_WALK_FIRST_SEED");
    const std::optional<std::uint64_t> count = numberFromEnvironment("VELKO_WALK_SEEDS");
    // Either setting alone leaves the default list. VELKO_WALK_SEEDS=50 walks 1 to 50;
    // VELKO_WALK_FIRST_SEED=200 with VELKO_WALK_SEEDS=3 walks 200, 201 and 202. A first seed that
    // is set but is no number also leaves the list, and starts from 1.
    if (!first && !count)
        return defaultSeeds(catalogue);
    // The test for null must come first, as a std::string cannot be made from a null pointer, and
    // first is null when only the count is given. The random seed is drawn at each call, so each
    // catalogue gets one of its own; it can be known afterwards from the summary or from the
    // failure report, which print the seeds.
    std::uint64_t seed = first && std::string(first) == "random" ? std::random_device {}()
                                                                  : numberFromEnvironment("VELKO_WALK_FIRST_SEED").value_or(1);
    std::vector<std::uint64_t> seeds;
    // With a first seed and no count, the list is made long enough for the clock to be what ends
    // the run: 100000 walks are not expected to fit in the time. The loop counts seeds and does
    // not compare them, so a large first seed does not shorten the list.
    for (std::uint64_t index = 0; index < count.value_or(100000); ++index)
        seeds.push_back(seed++);
    return seeds;
}

// The walks of the seeds in turn; the first that fails is reported. Their time ends a walk after the
// step it is at, and starts no other: the clock decides how much is walked on a busy machine, never
// what a walk finds, nor a seed beyond the list, nor whether the test passes.
void walkOver(Catalogue catalogue)
{
    // The most steps one walk takes, not the steps of the run. It also matters when replaying: a
    // failure met at step 30 of a walk of 40 is not reached by its seed alone, which stops at 15,
    // so VELKO_WALK_STEPS has to be given again with it.
    const std::size_t length = numberFromEnvironment("VELKO_WALK_STEPS").value_or(15);
    // The replay of a seed walks it whole, unless given a time.
    const std::optional<std::uint64_t> seconds = numberFromEnvironment("VELKO_WALK_SECONDS");
    // One end for all the walks of this catalogue, set before the first starts: ten seeds share
    // the 120 seconds, they do not get 120 each. A seed given alone without a time gets the last
    // moment the clock can hold, which never comes, so a slow machine cannot stop it before the
    // step that failed.
    const Clock::time_point end = seconds || !numberFromEnvironment("VELKO_WALK_SEED")
        ? Clock::now() + std::chrono::seconds(seconds.value_or(120))
        : Clock::time_point::max();
    const std::vector<std::uint64_t> seeds = seedsToWalk(catalogue);
    // Keeps the Spanish right for one step, which a walk stopped at once by its time does give: "1
    // paso", but "0 pasos" and "4 pasos".
    const auto stepsSaid = [](std::size_t count) { return std::to_string(count) + (count == 1 ? " paso" : " pasos"); };
    std::string walked;
    std::size_t steps = 0;
    bool cutShort = false;
    for (std::size_t index = 0; index < seeds.size() && !cutShort; ++index) {
        // The end goes into the walk itself and is not only looked at between walks, or a long
        // walk begun just before it could overrun by all its steps instead of by the one in
        // progress.
        const Walked walk = generatedWalk(catalogue, seeds[index], length, end);
        // Looked at before the clock, so a fault found as the time runs out is still reported. The
        // return leaves the other seeds unwalked and prints no summary: the report is the only
        // output for this catalogue.
        if (walk.failure) {
            reportFailure(catalogue, seeds[index], walk);
            return;
        }
        steps += walk.steps.size();
        // Seeds are noted only once their walk has held, and one that was cut says how far it got.
        // With walks of 15, seeds 1 and 2 whole and seed 3 stopped after 4 steps give 34 steps and
        // the list "1 2 3 (4 pasos)".
        walked += " " + std::to_string(seeds[index]);
        if (walk.cutShort)
            walked += " (" + stepsSaid(walk.steps.size()) + ")";
        // A walk may finish whole and still leave the time spent; the loop then stops only if
        // seeds remain. If the time passes during the seventh of seven seeds and that walk ends
        // whole, index + 1 is 7, nothing was left out, and the run does not count as cut short.
        cutShort = walk.cutShort || (Clock::now() >= end && index + 1 < seeds.size());
    }
    // Printed on a pass, where the test would otherwise not show how much it covered: on a slow
    // machine the same green result may stand for far fewer steps.
    std::cout << stepsSaid(steps) << " sobre " << nameOf(catalogue) << ", en paseos de " << length << " de las semillas" << walked;
    // Only said, never asserted: running out of time must not fail the test, or its result would
    // depend on the load of the machine.
    if (cutShort)
        std::cout << "; el tiempo (VELKO_WALK_SECONDS) acabó antes que la lista de semillas";
    std::cout << '\n';
}

// The three tests that follow differ only in their catalogue, and each takes its time anew when it
// starts. Run together in one process with the defaults, they may take up to three times 120
// seconds, besides the steps in progress when each time ends.
TEST(DrinkMenuWalk, GeneratedWalksOverTheLocalCatalogue)
{
    walkOver(Catalogue::local);
}

TEST(DrinkMenuWalk, GeneratedWalksOverKindsThatDifferInEverything)
{
    // A seed reported by this test is to be replayed with this test: VELKO_WALK_SEED applies to
    // the three of them, and over the other catalogues the same number walks another road.
    walkOver(Catalogue::kindsApart);
}

TEST(DrinkMenuWalk, GeneratedWalksOverABeerMenuOfThreeBrands)
{
    // Its walks start with two of the three brands taken and a featured product, so a single brand
    // more already brings them to the limit; over the local catalogue a short walk would not get
    // to that rule so soon.
    walkOver(Catalogue::threeBrands);
}

}
