/*
 * Keeps the filter choices above a brand list and tells a delegate when they change. A tap or a
 * picker selection ends in notifyDelegate, which passes no values, so the receiver has to read the
 * applied filter, the search text and the picker itself. The all/priority choice is held in
 * appliedFilter and mirrored on two sets of buttons. The property picker draws its rows from the
 * shared application information, narrowed by the menu kind, and makeFromNib builds and wires the
 * whole bar in code.
 */
#include "brochure/products/PriorityBrandSelectorView.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "platform/text/Text.h"
#include "ui/PickerRowLabel.h"

void PriorityBrandSelectorView::showAll()
{
    // Tapping the choice already in force stops here, so the list is not filtered again for
    // nothing.
    if (appliedFilter != Filter::priority)
        return;
    // The state is stored before the delegate is called, because applyFilter takes no argument and
    // would otherwise find the previous choice.
    appliedFilter = Filter::all;
    updateButtonStates(Filter::all);
    notifyDelegate();
}

void PriorityBrandSelectorView::showPriority()
{
    if (appliedFilter != Filter::all)
        return;
    appliedFilter = Filter::priority;
    updateButtonStates(Filter::priority);
    notifyDelegate();
}

void PriorityBrandSelectorView::updateButtonStates(Filter filter)
{
    for (const auto& button : allButtonViews) {
        // An outlet may be empty, so each one is tested before use.
        if (auto* shown = button.get())
            shown->setSelected(filter == Filter::all);
    }
    for (const auto& button : priorityButtonViews) {
        if (auto* shown = button.get())
            shown->setSelected(filter == Filter::priority);
    }
}

void PriorityBrandSelectorView::allProductsAction()
{
    showAll();
}

void PriorityBrandSelectorView::priorityProductsAction()
{
    showPriority();
}

void PriorityBrandSelectorView::searchBrandNameBtn()
{
    // Typing alone triggers nothing in this class; the text counts once this button, or another
    // control that notifies, is used.
    notifyDelegate();
}

void PriorityBrandSelectorView::notifyDelegate()
{
    // The delegate is held weakly, so a notification after its owner has gone is silently dropped.
    if (auto owner = delegate.lock())
        owner->applyFilter();
}

std::vector<Brochures::BrandProperty> PriorityBrandSelectorView::pickerProperties() const
{
    const auto& app = AppSingleton::shared();
    if (!app.applicationInformation || !app.applicationInformation->brochures || !kind)
        return {};
    const auto& brochures = *app.applicationInformation->brochures;
    auto type = std::find_if(brochures.types.begin(), brochures.types.end(),
        [&](const Brochures::Type& entry) { return entry.id == *kind; });
    if (type == brochures.types.end())
        return {};
    std::vector<Brochures::BrandProperty> properties;
    // Properties are matched through the applicationFather of the menu type, not its id, so types
    // with the same applicationFather offer the same properties. The order of the source list is
    // kept, and row numbers depend on it.
    std::copy_if(brochures.brandProperties.begin(), brochures.brandProperties.end(), std::back_inserter(properties),
        [&](const Brochures::BrandProperty& property) { return property.applicationFather == type->applicationFather; });
    return properties;
}

std::optional<std::string> PriorityBrandSelectorView::searchText() const
{
    // An absent field and an empty one both mean no text filter. Otherwise the text comes back in
    // lower case, so it has to be compared with lowercased names.
    const auto* field = searchBrandTextField.get();
    if (!field || field->text().empty())
        return std::nullopt;
    return text::lowercased(field->text());
}

int PriorityBrandSelectorView::numberOfRows(ui::PickerView&, int)
{
    return static_cast<int>(pickerProperties().size()) + 1;
}

std::optional<std::string> PriorityBrandSelectorView::pickerTitleForRow(ui::PickerView&, int row, int)
{
    if (row == 0)
        return "Todos";
    const auto properties = pickerProperties();
    // Row 0 is taken, so row n shows property n - 1. With three properties, row 3 reads index 2,
    // while row 4 is out of range and yields no title.
    if (row < 1 || row > static_cast<int>(properties.size()))
        return std::nullopt;
    return properties[static_cast<std::size_t>(row - 1)].name;
}

std::shared_ptr<ui::View> PriorityBrandSelectorView::pickerViewForRow(ui::PickerView& picker, int row, int component,
    std::shared_ptr<ui::View> reusingView)
{
    // A row without a title becomes an empty label, since the picker still needs a view for it.
    return pickerRowLabel(std::move(reusingView), pickerTitleForRow(picker, row, component).value_or(""), 17);
}

void PriorityBrandSelectorView::pickerDidSelectRow(ui::PickerView&, int, int)
{
    // The row is not passed on; the delegate has to ask the picker for its selection.
    notifyDelegate();
}

std::shared_ptr<PriorityBrandSelectorView> PriorityBrandSelectorView::makeFromNib()
{
    auto bar = std::make_shared<PriorityBrandSelectorView>();
    bar->setIdentifier("priorityBrandsFilter");
    bar->setAxis(ui::LayoutAxis::vertical);
    // The bar holds its buttons and they hold these handlers, so a shared pointer captured here
    // would form a cycle and keep the bar alive for ever. The handler copies the weak pointer and
    // locks it at each tap.
    std::weak_ptr<PriorityBrandSelectorView> weakBar = bar;
    const auto connect = [&weakBar](ui::Button& button, void (PriorityBrandSelectorView::*action)()) {
        button.addTarget(ui::ControlEvent::touchUpInside, [weakBar, action](ui::Control&) {
            if (auto shown = weakBar.lock())
                ((*shown).*action)();
        });
    };
    const auto addButton = [&](ui::StackView& stack, const std::string& identifier, const std::string& title,
                               bool selected, void (PriorityBrandSelectorView::*action)()) {
        auto button = std::make_shared<ui::Button>();
        button->setIdentifier(identifier);
        button->setTitle(title);
        button->setSelected(selected);
        connect(*button, action);
        stack.addArrangedSubview(button);
        return button;
    };

    // The two choices as words and as radio marks; the all-brands ones start selected.
    auto words = std::make_shared<ui::StackView>();
    words->setIdentifier("priorityBrandsStack1");
    bar->addArrangedSubview(words);
    auto marks = std::make_shared<ui::StackView>();
    marks->setIdentifier("priorityBrandsStack2");
    bar->addArrangedSubview(marks);
    // The order inside both lists matters: the word button comes first and the radio mark second,
    // as the image loop below picks index 1.
    bar->allButtonViews = {addButton(*words, "allBrandsButton", "Todas las marcas", true, &PriorityBrandSelectorView::allProductsAction),
        addButton(*marks, "allBrandsMarkButton", "", true, &PriorityBrandSelectorView::allProductsAction)};
    bar->priorityButtonViews = {
        addButton(*words, "priorityBrandsButton", "Marcas prioritarias", false, &PriorityBrandSelectorView::priorityProductsAction),
        addButton(*marks, "priorityBrandsMarkButton", "", false, &PriorityBrandSelectorView::priorityProductsAction)};
    for (const auto& mark : {bar->allButtonViews[1], bar->priorityButtonViews[1]}) {
        mark->setImage(ui::Image::named("radio_off"));
        // With an image per state, setSelected in updateButtonStates is enough to switch the radio
        // mark.
        mark->setImage(ui::Image::named("radio_on"), ui::ControlState::selected);
    }

    auto search = std::make_shared<ui::StackView>();
    search->setIdentifier("searchStack");
    bar->addArrangedSubview(search);
    auto field = std::make_shared<RoundedUITextField>();
    field->setIdentifier("searchBrandTextField");
    field->setPlaceholder("Buscar marca");
    field->setReturnKeyType(ui::ReturnKeyType::search);
    search->addArrangedSubview(field);
    bar->searchBrandTextField = field;
    addButton(*search, "searchBrandButton", "Buscar", false, &PriorityBrandSelectorView::searchBrandNameBtn);

    auto properties = std::make_shared<ui::StackView>();
    properties->setIdentifier("propertyStack");
    bar->addArrangedSubview(properties);
    auto caption = std::make_shared<ui::Label>();
    caption->setText("Propiedad");
    properties->addArrangedSubview(caption);
    auto picker = std::make_shared<ui::PickerView>();
    picker->setIdentifier("propertyPicker");
    properties->addArrangedSubview(picker);
    bar->propertyPicker = picker;
    return bar;
}
