// The roads a walk follows over several steps: a kind placed printed as a person places it, sending
// and mending what the send refuses, and a menu of a kind whose switches are its own read back
// between two visits to a kind that offers them, the first turning its printed menu on. Each step is
// an ordinary step, judged and shortened as any other.
#include "brochure/walk/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brochure/BrochureIntermediateData.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"

namespace walk {

namespace {

const Brochures::Type::Parameters* rulesOf(const ApplicationInformation& catalogue, BrochureType kind)
{
    const auto& types = catalogue.brochures->types;
    const auto type = std::find_if(types.begin(), types.end(), [kind](const Brochures::Type& each) { return each.id == kind; });
    return type == types.end() || !type->parameters ? nullptr : &*type->parameters;
}

// The number a refusal names in brackets, as in «… inferior al mínimo (2).».
std::optional<double> numberInBrackets(const std::string& refusal)
{
    const std::size_t from = refusal.rfind('(');
    if (from == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(refusal.c_str() + from + 1, &end);
    return end == refusal.c_str() + from + 1 ? std::nullopt : std::optional(number);
}

// The numbers a refusal lists after `from`, as in «… debe ser 2 o 4.».
std::vector<long long> numbersAfter(const std::string& refusal, const std::string& from)
{
    std::vector<long long> numbers;
    const std::size_t at = refusal.find(from);
    if (at == std::string::npos)
        return numbers;
    for (const char* each = refusal.c_str() + at + from.size(); *each;) {
        char* end = nullptr;
        const long long number = std::strtoll(each, &end, 10);
        if (end == each) {
            ++each;
            continue;
        }
        numbers.push_back(number);
        each = end;
    }
    return numbers;
}

// A price as a field shows it, «2,50 €»; none when it shows none.
std::optional<double> priceShown(const std::string& text)
{
    std::string number;
    for (char character : text) {
        if ((character >= '0' && character <= '9') || character == ',')
            number += character == ',' ? '.' : character;
    }
    return number.empty() ? std::nullopt : std::optional(std::strtod(number.c_str(), nullptr));
}

constexpr int mostSends = 5;

bool starts(const std::string& text, const char* start)
{
    return text.starts_with(start);
}

}

std::optional<Step> World::takenAsRecorded(Step step)
{
    if (!takeRecordedStep(step))
        return std::nullopt;
    return step;
}

std::string World::newName(const char* what)
{
    return std::string(what) + " " + std::to_string(++namesGiven_);
}

std::vector<BrochureType> World::kindsThatPrint() const
{
    std::vector<BrochureType> kinds;
    const Brochures& brochures = *catalogue().brochures;
    for (BrochureType kind : kinds_) {
        const auto* rules = rulesOf(catalogue(), kind);
        const auto type = std::find_if(brochures.types.begin(), brochures.types.end(), [kind](const auto& each) { return each.id == kind; });
        const bool printedStyle = std::any_of(brochures.styles.begin(), brochures.styles.end(), [&](const Brochures::Style& style) {
            return style.typeId == rawValue(kind) && (!style.applicationFather || *style.applicationFather == type->applicationFather);
        });
        if (rules && rules->minimumOrderQuantity != 0 && printedStyle)
            kinds.push_back(kind);
    }
    return kinds;
}

std::vector<BrochureType> World::kindsWithBothSwitches() const
{
    std::vector<BrochureType> kinds;
    for (BrochureType kind : kinds_) {
        const auto* rules = rulesOf(catalogue(), kind);
        if (rules && rules->allowSelectDigitalBrochure && rules->allowNotSelectPaperBrouchure && rules->minimumOrderQuantity != 0)
            kinds.push_back(kind);
    }
    return kinds;
}

std::vector<BrochureType> World::kindsWithTheirOwnSwitches() const
{
    const std::vector<BrochureType> both = kindsWithBothSwitches();
    std::vector<BrochureType> kinds;
    std::copy_if(kinds_.begin(), kinds_.end(), std::back_inserter(kinds),
        [&](BrochureType kind) { return std::find(both.begin(), both.end(), kind) == both.end(); });
    return kinds;
}

void World::setOutRoads()
{
    if (!plan_.empty())
        return;
    const auto intended = [](Intention::What what, BrochureType kind, StepKind last = StepKind::send) {
        Intention intention;
        intention.what = what;
        intention.kind = kind;
        intention.last = last;
        return intention;
    };
    const auto pick = [this](const std::vector<BrochureType>& kinds) {
        return kinds[std::uniform_int_distribution<std::size_t>(0, kinds.size() - 1)(laterRandom_)];
    };
    // A kind the catalogue lets print, placed printed.
    if (std::bernoulli_distribution(0.06)(laterRandom_)) {
        const std::vector<BrochureType> printing = kindsThatPrint();
        if (!printing.empty())
            plan_.push_back(intended(Intention::What::place, pick(printing), StepKind::send));
        return;
    }
    // A menu of a kind whose switches are its own read back (kept and opened, placed and copied, or
    // kept and opened on the other device as a cloud draft), and then a kind that offers them opened.
    // Before, that kind's printed menu is turned on, where off: a switch of the user's that no kind
    // whose switches are its own offers, and that a new draft has off.
    if (std::bernoulli_distribution(0.05)(laterRandom_)) {
        const std::vector<BrochureType> own = kindsWithTheirOwnSwitches();
        std::vector<BrochureType> both = kindsWithBothSwitches();
        if (own.empty() || both.empty())
            return;
        const BrochureType kind = pick(own);
        const int way = std::uniform_int_distribution<int>(0, 2)(laterRandom_);
        const BrochureType offering = pick(both);
        plan_.push_back(intended(Intention::What::printedOn, offering));
        if (way == 1) {
            plan_.push_back(intended(Intention::What::place, kind, StepKind::sendAndCopy));
        } else {
            plan_.push_back(intended(Intention::What::open, kind));
            plan_.push_back(intended(Intention::What::readBack, kind, way == 0 ? StepKind::keepAndReopen : StepKind::keepAndOpenElsewhere));
        }
        plan_.push_back(intended(Intention::What::open, offering));
    }
}

std::optional<Step> World::takePlannedStep()
{
    while (!plan_.empty() && !problem_) {
        Intention& next = plan_.front();
        if (next.what == Intention::What::place) {
            const std::size_t intended = plan_.size();
            if (std::optional<Step> step = takePlacingStep(next))
                return step;
            // A placing ends with no step of its own once it gives up; one that could not take its
            // step ends the walk.
            if (plan_.size() == intended)
                return std::nullopt;
            continue;
        }
        if (next.what == Intention::What::printedOn) {
            if (open_ != next.kind)
                return takenAsRecorded(changeKind(rawValue(next.kind)));
            plan_.pop_front();
            // Where the kind shows it on already, nothing: the next intention.
            const BrochureIntermediateData::KindShown shown = BrochureIntermediateData::shared()->shownAs(open_);
            if (!shown.shows.paperSwitch || shown.shows.paper)
                continue;
            return takeChangeIn("configurationButton", [] {
                return std::optional(std::pair {std::string("paperBrochureSwitch"), std::vector<std::string> {"toggle paperBrochureSwitch"}});
            });
        }
        const Intention intention = next;
        plan_.pop_front();
        if (intention.what == Intention::What::open && intention.kind == open_)
            continue;
        return takenAsRecorded(intention.what == Intention::What::open ? changeKind(rawValue(intention.kind))
                : intention.last == StepKind::keepAndReopen             ? keepAndReopen(newName("Guardada"))
                                                                        : keepAndOpenElsewhere(newName("Guardada")));
    }
    return std::nullopt;
}

// One step of placing a kind printed: to its editor, its printed menu on, a send, and each thing the
// send refused mended in turn before the next send. It ends once placed, asked about, or after its
// sends, or when nothing it refused could be mended.
std::optional<Step> World::takePlacingStep(Intention& placing)
{
    if (open_ != placing.kind)
        return takenAsRecorded(changeKind(rawValue(placing.kind)));
    while (!placing.refusals.empty()) {
        const std::string refusal = placing.refusals.front();
        placing.refusals.pop_front();
        if (std::optional<Step> step = takeMending(refusal, placing.kind)) {
            placing.mended = placing.mended || !step->control.empty();
            return step;
        }
        if (problem_)
            return std::nullopt;
    }
    // Its printed menu on, where the kind leaves it to the user's switch.
    const BrochureIntermediateData::KindShown shown = BrochureIntermediateData::shared()->shownAs(placing.kind);
    if (placing.sends == 0 && !placing.mended && shown.shows.paperSwitch && !shown.shows.paper) {
        placing.mended = true;
        if (std::optional<Step> step = takeMending("Ha de seleccionar un formato de generación", placing.kind))
            return step;
        if (problem_)
            return std::nullopt;
    }
    // A send that refuses again what nothing mended would refuse it once more.
    if (placing.sends == mostSends || (placing.sends > 0 && !placing.mended)) {
        plan_.pop_front();
        return std::nullopt;
    }
    const Step step = placing.last == StepKind::sendAndCopy ? sendAndCopy(newName("Copia")) : send();
    if (!takeRecordedStep(step))
        return std::nullopt;
    ++placing.sends;
    placing.mended = false;
    if (!outcome_.incomplete) {
        plan_.pop_front();
        return step;
    }
    for (const std::string& said : outcome_.alerts) {
        const std::string heading = "Pedido incompleto | ";
        if (!said.starts_with(heading))
            continue;
        std::size_t from = heading.size();
        for (std::size_t to = said.find('\n', from); from < said.size(); to = said.find('\n', from)) {
            placing.refusals.push_back(said.substr(from, to == std::string::npos ? std::string::npos : to - from));
            from = to == std::string::npos ? said.size() : to + 1;
        }
    }
    return step;
}

std::optional<Step> World::takeChangeIn(const std::string& section, const ChangeChooser& choose)
{
    if (!shown(section))
        return std::nullopt;
    Step step = change(section, "", {});
    if (!tapAnswering(section))
        return std::nullopt;
    const std::string before = openSectionText();
    if (const auto chosen = choose()) {
        for (const std::string& line : chosen->second) {
            if (!runInto(step, line))
                return std::nullopt;
        }
        if (openSectionText() != before)
            step.control = chosen->first;
    }
    if (!tapAnswering(sendSection))
        return std::nullopt;
    return step;
}

std::optional<Step> World::takeMending(const std::string& refusal, BrochureType kind)
{
    using Chosen = std::optional<std::pair<std::string, std::vector<std::string>>>;
    const auto touchable = [this](const std::string& identifier) -> ui::View* {
        std::string why;
        ui::View* view = shown(identifier) ? console_.find(identifier, why) : nullptr;
        return view && !ui::touchRefusal(*view) ? view : nullptr;
    };
    // Another value of the control, as a person gives it.
    const auto another = [&](const std::string& identifier) -> Chosen {
        ui::View* view = touchable(identifier);
        const std::vector<std::string> lines = view ? linesChanging(random_, identifier, *view) : std::vector<std::string> {};
        return lines.empty() ? Chosen {} : Chosen {{identifier, lines}};
    };
    // The number of menus: a row of its picker, or the number the refusal names, or the kind's
    // least, typed in its field.
    const auto count = [&](const std::string& picker, const std::string& field) -> Chosen {
        if (touchable(picker))
            return another(picker);
        if (!touchable(field))
            return std::nullopt;
        const auto* rules = rulesOf(catalogue(), kind);
        const long long least = rules ? std::max<long long>(rules->minimumOrderQuantity, 1) : 1;
        const long long number = refusal.find("máximo") != std::string::npos || refusal.find("mínimo") != std::string::npos
            ? static_cast<long long>(numberInBrackets(refusal).value_or(static_cast<double>(least)))
            : least;
        return Chosen {{field, {"clear " + field, "type " + field + " " + std::to_string(number) + "\\n"}}};
    };
    const auto chosenOf = [](const std::vector<FormatTile>& all, std::int64_t brand) {
        return std::count_if(all.begin(), all.end(), [brand](const FormatTile& tile) { return tile.chosen && tile.brand == brand; });
    };
    // One brand more (a format of a brand without one) or one fewer (the only format of a brand).
    const auto brands = [&](bool more) -> Chosen {
        const std::vector<FormatTile> all = formatTilesShown();
        for (const FormatTile& tile : all) {
            if (tile.chosen != more && chosenOf(all, tile.brand) == (more ? 0 : 1))
                return Chosen {{tile.button, {"tap " + tile.button}}};
        }
        for (const FormatTile& tile : all) {
            if (tile.chosen != more)
                return Chosen {{tile.button, {"tap " + tile.button}}};
        }
        return std::nullopt;
    };
    // One format more or fewer of the brand the refusal names.
    const auto formats = [&](bool more) -> Chosen {
        const std::string from = "para la marca ", to = more ? " es inferior" : " es superior";
        const std::size_t at = refusal.find(from);
        const std::string name = at == std::string::npos ? std::string() : refusal.substr(at + from.size(), refusal.find(to) - at - from.size());
        for (const FormatTile& tile : formatTilesShown()) {
            if (tile.chosen != more && shownText("brandLabel" + tile.row).find("«" + name + "»") != std::string::npos)
                return Chosen {{tile.button, {"tap " + tile.button}}};
        }
        return std::nullopt;
    };
    const auto firstShown = [&](const std::string& start) -> Chosen {
        for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
            if (identifier.starts_with(start) && touchable(identifier))
                return Chosen {{identifier, {"tap " + identifier}}};
        }
        return std::nullopt;
    };
    // A style in front of its carousel: the first one, or another where one is shown.
    const auto style = [&]() -> Chosen {
        auto* carousel = dynamic_cast<ui::Carousel*>(touchable("detailedCarousel"));
        if (!carousel || carousel->numberOfItems() < 1)
            return std::nullopt;
        if (carousel->currentItemIndex() < 0)
            return Chosen {{"detailedCarousel", {"carousel detailedCarousel 0"}}};
        return another("detailedCarousel");
    };
    // Three different cover brands: the pickers at rows 0, 1 and 2, one a step.
    const auto coverBrands = [&]() -> Chosen {
        const char* const pickers[] = {"firstBrandPicker", "secondBrandPicker", "thirdBrandPicker"};
        for (int row = 0; row < 3; ++row) {
            auto* picker = dynamic_cast<ui::PickerView*>(touchable(pickers[row]));
            if (picker && picker->numberOfRows(0) > row && picker->selectedRow(0) != row)
                return Chosen {{pickers[row], {"pick " + std::string(pickers[row]) + " " + std::to_string(row)}}};
        }
        return std::nullopt;
    };
    // A price of at least the least the refusal names where a field shows less.
    const auto price = [&]() -> Chosen {
        const double least = numberInBrackets(refusal).value_or(0);
        for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
            if (!identifier.starts_with("retailPrimaryPriceTextField@") && !identifier.starts_with("retailSecondaryPriceTextField@"))
                continue;
            auto* field = dynamic_cast<ui::TextField*>(touchable(identifier));
            const std::optional<double> shown = field ? priceShown(field->text()) : std::nullopt;
            if (field && (!shown || *shown < least))
                return Chosen {{identifier, {"clear " + identifier,
                    "type " + identifier + " " + std::to_string(static_cast<long long>(std::ceil(least)) + 1) + "\\n"}}};
        }
        return std::nullopt;
    };

    if (starts(refusal, "Ha de seleccionar un formato de generación"))
        return takeChangeIn("configurationButton", [&] { return another("paperBrochureSwitch"); });
    if (starts(refusal, "Faltan por seleccionar los idiomas"))
        return takeChangeIn("configurationButton", [&] { return another("firstLanguagePicker"); });
    // Both refusals of a chalkboard without its format: one format mends them.
    if (starts(refusal, "Se debe elegir un formato de pizarra") || starts(refusal, "No se ha seleccionado ninguna orientación")) {
        if (BrochureIntermediateData::shared()->selectedFormatIdentifier)
            return std::nullopt;
        return takeChangeIn("configurationButton", [&] { return firstShown("selectChalkboardFormat"); });
    }
    if (starts(refusal, "No se ha introducido un número de cartas") || starts(refusal, "El número de cartas principal"))
        return takeChangeIn("styleDefaultButton", [&] { return count("selectorQuantity1Picker", "numberBrochuresTextField"); });
    if (starts(refusal, "El número de cartas secundario"))
        return takeChangeIn("styleDefaultButton", [&] { return count("selectorQuantity2Picker", "secondPriceNumberBrochuresTextField"); });
    if (starts(refusal, "No hay ningún estilo seleccionado") || starts(refusal, "El estilo seleccionado no es válido"))
        return takeChangeIn("styleDefaultButton", style);
    if (starts(refusal, "El estilo seleccionado requiere de logotipos") || starts(refusal, "Los logotipos que aparecen"))
        return takeChangeIn("styleDefaultButton", coverBrands);
    if (starts(refusal, "No hay ningún estilo online seleccionado"))
        return takeChangeIn("styleDigitalButton", style);
    if (starts(refusal, "El número de marcas seleccionadas es inferior"))
        return takeChangeIn("productsButton", [&] { return brands(true); });
    if (starts(refusal, "El número de marcas seleccionadas es superior"))
        return takeChangeIn("productsButton", [&] { return brands(false); });
    if (starts(refusal, "El número de marcas seleccionado debe ser")) {
        return takeChangeIn("productsButton", [&]() -> Chosen {
            const std::vector<long long> allowed = numbersAfter(refusal, "debe ser");
            const std::string label = shownText("currentProductsSelectedLabel");
            const std::size_t at = label.find("«");
            const long long now = at == std::string::npos ? 0 : std::atoll(label.c_str() + at + std::string("«").size());
            const bool more = std::any_of(allowed.begin(), allowed.end(), [now](long long each) { return each > now; })
                && std::none_of(allowed.begin(), allowed.end(), [now](long long each) { return each < now && now - each < 2; });
            return brands(more);
        });
    }
    if (refusal.find("formatos seleccionado para la marca") != std::string::npos)
        return takeChangeIn("productsButton", [&] { return formats(true); });
    if (refusal.find("formatos seleccionados para la marca") != std::string::npos)
        return takeChangeIn("productsButton", [&] { return formats(false); });
    if (refusal.find("tiene un precio inferior al mínimo") != std::string::npos)
        return takeChangeIn("pricesButton", price);
    return std::nullopt;
}

}
