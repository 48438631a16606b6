/*
 * Lets the user choose a textile article step by step, from brand to garment to colour to units
 * per size, and keeps every step in the shared draft. A choice narrows the catalogue to the
 * brand's articles, is written to the draft, and only then are the cards, colour circles and size
 * rows rebuilt, since they read the draft while being built. On each appearance the brands are
 * gathered again and the draft's choice is put back, or the screen starts without a brand. A flag
 * mutes carousel reports while the code itself moves or reloads a carousel, so that these are not
 * taken for choices.
 */
#include "textile/TextileProductsViewController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <numbers>

#include "app/AppSingleton.h"
#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "platform/services/ImageCache.h"
#include "ui/CellImageCarousel.h"
#include "ui/NamedImageView.h"
#include "ui/RoundedUILabel.h"
#include "ui/RoundedUITextField.h"
#include "ui/SelectableCircleUIView.h"

namespace {

using Item = Textile::Item;
using FormatAndGender = TextileIntermediateData::FormatAndGender;

// Gives null until the application information with a textile part is there. The pointer leads
// into that shared information, so it is for use at once and not for keeping.
const Textile* textileSection()
{
    const auto& information = AppSingleton::shared().applicationInformation;
    return information && information->textile ? &*information->textile : nullptr;
}

// Articles belong to the kind of textile section that is open; with none open, none do.
bool belongsToOpenSection(const Item& item)
{
    const auto& type = AppSingleton::shared().actualApplicationType;
    return type && item.applicationType == *type;
}

// Brand, colour and size are not compared. Callers that need one brand narrow the list first or
// test the brand beside this.
bool hasFormatAndGender(const Item& item, std::int64_t format, std::int64_t gender)
{
    return item.typeIdentifier == format && item.genderIdentifier == gender;
}

// The default articles of the list, one per type and model, in list order.
std::vector<Item> formatAndGenderEntries(const std::vector<Item>& items)
{
    std::vector<Item> entries;
    for (const Item& item : items) {
        // A garment without a default article gets no entry, and so no card in the carousel, even
        // if other articles of it exist.
        if (!item.isDefault)
            continue;
        // Defaults with type and gender (1,1), (1,2), (1,1) give two entries: the third finds its
        // pair already present. The first one met stands for the garment.
        const bool known = std::any_of(entries.begin(), entries.end(),
            [&](const Item& entry) { return hasFormatAndGender(entry, item.typeIdentifier, item.genderIdentifier); });
        if (!known)
            entries.push_back(item);
    }
    return entries;
}

// Console identifiers are single words.
std::string consoleName(std::string prefix, const std::string& text)
{
    // The prefix "color" with the name "Azul Marino" gives "colorAzulMarino".
    for (const char character : text) {
        if (character != ' ' && character != '\t' && character != '\n')
            prefix += character;
    }
    return prefix;
}

std::optional<services::ImageResource> imageResource(const std::optional<HashedResource>& image)
{
    // An entry without a picture is passed on as no resource, so callers need no test of their
    // own.
    if (!image)
        return std::nullopt;
    return services::ImageResource{image->cacheKey, image->downloadURL.absoluteString()};
}

const ui::Color unitsBorderColor{0.3, 1.0, 0.53, 1.0};

// The catalogue entries with those identifiers, by position.
template <class Entry>
std::vector<Entry> byPosition(const std::vector<Entry>& entries, const std::set<std::int64_t>& identifiers)
{
    // Identifiers the catalogue does not know drop out silently: {3, 9} with only 3 listed gives
    // one entry. The stable sort keeps catalogue order between equal positions.
    std::vector<Entry> chosen;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(chosen),
        [&](const Entry& entry) { return identifiers.contains(entry.identifier); });
    std::stable_sort(chosen.begin(), chosen.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
    return chosen;
}

// Goes through the whole tree, the given view included, because a units field lies two stacks deep
// in its row.
void forEachTextField(ui::View& view, const std::function<void(ui::TextField&)>& visit)
{
    if (auto* field = dynamic_cast<ui::TextField*>(&view))
        visit(*field);
    for (const auto& subview : view.subviews())
        forEachTextField(*subview, visit);
}

}

// ---- Views ----

void TextileProductsViewController::loadView()
{
    // Builds the outlets that viewDidLoad and the later methods use without testing them.
    // Positions count from the top down to the size rows, and from the bottom edge for the button
    // and the cart.
    ViewController::loadView();
    const ui::Rect bounds = view().bounds();
    const double width = bounds.size.width;

    auto brands = view().add<ui::Carousel>("brandsCarousel");
    brands->setFrame({0, 20, width, 120});
    brands->setType(ui::CarouselType::rotary);
    brandsCarousel = brands;

    auto marker = view().add<ui::View>("selectedItemMarkerView");
    // Frames the centred card: at 200 by 270 it leaves 10 on each side of a card of 180 by 250,
    // and its top lies 10 above the carousel's.
    marker->setFrame({width / 2 - 100, 150, 200, 270});
    selectedItemMarkerView = marker;
    auto formats = view().add<ui::Carousel>("formatsAndGenderCarousel");
    formats->setFrame({0, 160, width, 250});
    formats->setType(ui::CarouselType::rotary);
    formatsAndGenderCarousel = formats;

    auto colors = view().add<ui::StackView>("itemColorsStackView");
    colors->setAxis(ui::LayoutAxis::horizontal);
    colors->setSpacing(10);
    colors->setFrame({20, 430, width - 40, 40});
    itemColorsStackView = colors;

    auto units = view().add<ui::StackView>("itemUnitsStackView");
    units->setAxis(ui::LayoutAxis::vertical);
    units->setSpacing(10);
    units->setFrame({20, 480, width - 40, 300});
    // A spacer that stays the last view of the stack. makeSizeRow inserts before it and subtracts
    // one from the number of views, which would wrap round on an empty stack; reloadSizeRows
    // spares it because it is not a stack itself.
    auto fixed = std::make_shared<ui::View>();
    fixed->setFrame({0, 0, width - 40, 10});
    units->addArrangedSubview(fixed);
    itemUnitsStackView = units;

    auto add = view().add<ui::Button>("addToShoppingCartButton");
    add->setTitle("Añadir al carrito");
    // In a view 1024 high the button covers 834 to 878, the title 884 to 904 and the cart 909 to
    // 1009.
    add->setFrame({20, bounds.size.height - 190, width - 40, 44});
    add->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { addToCart(); });
    addToShoppingCartButton = add;

    auto title = view().add<ui::Label>("shoppingCartTitleLabel");
    title->setText("Carrito (desliza una prenda hacia arriba para quitarla)");
    title->setFrame({20, bounds.size.height - 140, width - 40, 20});
    auto cart = view().add<ui::CollectionView>("shoppingCartCollectionView");
    cart->setFrame({20, bounds.size.height - 115, width - 40, 100});
    ui::FlowLayout layout;
    layout.scrollDirection = ui::ScrollDirection::horizontal;
    layout.itemSize = {90, 90};
    cart->setLayout(layout);
    shoppingCartCollectionView = cart;
    // Title and pictures are grouped so that updateVisibility hides or shows them together.
    shoppingCartViews = ui::OutletCollection<ui::View>{title, cart};

    // The hint about dragging answers a tap on the cart.
    cart->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer& recognizer) { cartElementDeleteAttemptAction(recognizer); }));
}

void TextileProductsViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    brandsCarousel->setDataSource(this);
    brandsCarousel->setDelegate(this);
    formatsAndGenderCarousel->setDataSource(this);
    formatsAndGenderCarousel->setDelegate(this);
    // The cell class is registered before the data source is set, because cellForItem dequeues it
    // under this identifier.
    shoppingCartCollectionView->registerCell<CellImageCarousel>(cartCellReuseIdentifier);
    shoppingCartCollectionView->setDataSource(this);
    shoppingCartCollectionView->setDelegate(this);
}

// ---- Catalogue lists ----

std::vector<Textile::Item> TextileProductsViewController::defaultItems() const
{
    // Keeps the order of availableItems, so the front element is the default article with the
    // lowest position. selectCarouselItem takes the first garment of a new brand from it.
    std::vector<Item> defaults;
    std::copy_if(availableItems.begin(), availableItems.end(), std::back_inserter(defaults),
        [](const Item& item) { return item.isDefault && belongsToOpenSection(item); });
    return defaults;
}

// Returns every article of the brand in the open section, not just the defaults, as colours and
// sizes are gathered from the others too. Without a brand the result is empty, which is how the
// no-brand item empties the formats carousel.
std::vector<Textile::Item> TextileProductsViewController::itemsForBrand(std::optional<std::int64_t> brand) const
{
    const Textile* textile = textileSection();
    if (!brand || !textile)
        return {};
    std::vector<Item> items;
    std::copy_if(textile->items.begin(), textile->items.end(), std::back_inserter(items),
        [&](const Item& item) { return item.brandIdentifier == *brand && belongsToOpenSection(item); });
    // This order carries through to the cards and decides which garment comes first; equal
    // positions keep catalogue order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.position < b.position; });
    return items;
}

// ---- Appearance ----

void TextileProductsViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    // Only brands with at least one article in the open section are offered. The names and
    // pictures come from the product list, whose identifiers the articles carry as their brand.
    std::set<std::int64_t> brandIdentifiers;
    if (const Textile* textile = textileSection()) {
        for (const Item& item : textile->items) {
            if (belongsToOpenSection(item))
                brandIdentifiers.insert(item.brandIdentifier);
        }
    }
    availableBrands.clear();
    if (const auto& information = AppSingleton::shared().applicationInformation) {
        std::copy_if(information->products.begin(), information->products.end(), std::back_inserter(availableBrands),
            [&](const Product& product) { return brandIdentifiers.contains(product.id); });
    }
    std::stable_sort(availableBrands.begin(), availableBrands.end(),
        [](const Product& a, const Product& b) { return a.position < b.position; });

    // A reload may report a new current item. Taken as a choice, that would overwrite the draft
    // before restoreDraftChoice has read it.
    movingCarousels_ = true;
    brandsCarousel->reloadData();
    movingCarousels_ = false;
    updateVisibility();
    shoppingCartCollectionView->reloadData();
    restoreDraftChoice();
}

// Puts back the draft's choice without selecting anything anew. It needs a listed brand, a garment
// with a card, a colour and the units; if one of them is missing it falls back to no brand, and
// that does write to the draft.
void TextileProductsViewController::restoreDraftChoice()
{
    const auto draft = TextileIntermediateData::shared();
    const std::optional<std::int64_t> brand = draft->validSelectedBrand();
    // Without a brand in the draft nothing matches, so the search ends at end() and leads to the
    // fallback below. The garment search works the same way.
    const auto brandAt = std::find_if(availableBrands.begin(), availableBrands.end(),
        [&](const Product& product) { return brand && product.id == *brand; });
    const std::optional<FormatAndGender> pair = draft->validSelectedFormatAndGender();
    const std::vector<Item> brandItems = itemsForBrand(brand);
    const std::vector<Item> entries = formatAndGenderEntries(brandItems);
    const auto entryAt = std::find_if(entries.begin(), entries.end(),
        [&](const Item& entry) { return pair && hasFormatAndGender(entry, pair->formatIdentifier, pair->genderIdentifier); });
    const std::optional<std::int64_t> color = draft->validSelectedColor();
    // Taken before any scrolling: the units the rows show for the article.
    const auto units = draft->unitsBySizeForSelection(false);

    if (brandAt == availableBrands.end() || entryAt == entries.end() || !color || !units) {
        // The choice cannot be shown as it was: the screen starts again from the no-brand item.
        movingCarousels_ = true;
        // The scroll is muted by the flag, so the choice of item 0 has to be made by the explicit
        // call that follows.
        brandsCarousel->scrollToItem(0, false);
        movingCarousels_ = false;
        selectCarouselItem(*brandsCarousel, 0);
        return;
    }

    movingCarousels_ = true;
    // One is added because position 0 is the no-brand item: the brand at index 2 of the list
    // stands at position 3. The garments have no such item, so their index is used as it is.
    brandsCarousel->scrollToItem(static_cast<int>(brandAt - availableBrands.begin()) + 1, false);
    // Has to be set before the reload, since the number of cards and their contents are worked out
    // from it.
    availableItems = brandItems;
    formatsAndGenderCarousel->reloadData();
    formatsAndGenderCarousel->scrollToItem(static_cast<int>(entryAt - entries.begin()), false);
    movingCarousels_ = false;
    // The rows show the cart's units with the typed ones over them; only what the user types goes
    // to the working units, so an add never rewrites a size the user left alone.

    std::set<std::int64_t> colors;
    std::set<std::int64_t> sizes;
    for (const Item& item : brandItems) {
        if (!hasFormatAndGender(item, pair->formatIdentifier, pair->genderIdentifier))
            continue;
        // Colours are gathered over the whole garment, sizes only within the chosen colour. A
        // garment in red S, red M and blue L, with red chosen, gives two circles and the rows S
        // and M.
        colors.insert(item.colorIdentifier);
        if (item.colorIdentifier == *color)
            sizes.insert(item.sizeIdentifier);
    }
    reloadColorCircles(colors, color);
    reloadSizeRows(sizes);
    updateVisibility();
}

// Hides and shows only; contents are left alone. The choice parts depend on the brand and the cart
// parts on the cart, so a filled cart stays visible while no brand is chosen.
void TextileProductsViewController::updateVisibility()
{
    const auto draft = TextileIntermediateData::shared();
    const bool noBrand = !draft->validSelectedBrand();
    // The casts give the listed pointers one common type, which a braced list in a range loop
    // needs.
    for (ui::View* part : {static_cast<ui::View*>(formatsAndGenderCarousel.get()), selectedItemMarkerView.get(),
             static_cast<ui::View*>(itemUnitsStackView.get()), static_cast<ui::View*>(itemColorsStackView.get())})
        part->setHidden(noBrand);
    const auto cart = draft->cartItems();
    const bool emptyCart = !cart || cart->empty();
    if (shoppingCartViews) {
        for (const auto& part : *shoppingCartViews)
            part->setHidden(emptyCart);
    }
}

// ---- Carousels ----

int TextileProductsViewController::numberOfItems(ui::Carousel& carousel)
{
    // Counts the no-brand item too, so this carousel has one item even when no brand is offered.
    if (&carousel == brandsCarousel.get())
        return static_cast<int>(availableBrands.size()) + 1;
    // Counts garments, not articles: ten articles of two garments, each with a default, make two
    // cards.
    if (&carousel == formatsAndGenderCarousel.get())
        return static_cast<int>(formatAndGenderEntries(availableItems).size());
    return 0;
}

// Brand items depend on the list alone, garment cards also on the draft. The draft must therefore
// hold brand and garment before the formats carousel is reloaded, or the cards come out as empty
// views.
std::shared_ptr<ui::View> TextileProductsViewController::viewForItem(ui::Carousel& carousel, int index,
    std::shared_ptr<ui::View> reusingView)
{
    if (&carousel == brandsCarousel.get()) {
        // The cast also gives null when there is no view to reuse, so one test covers both a first
        // view and one of another kind.
        auto image = std::dynamic_pointer_cast<ui::ImageView>(reusingView);
        if (!image) {
            image = std::make_shared<ui::ImageView>();
            image->setFrame({0, 0, 100, 100});
            image->setContentMode(ui::ContentMode::scaleAspectFit);
        }
        if (index == 0) {
            image->setIdentifier("sinMarca");
            image->setImage(ui::Image::named("sinseleccion"));
        } else if (index - 1 < static_cast<int>(availableBrands.size())) {
            // Position 1 shows availableBrands[0], the shift that selectCarouselItem undoes in the
            // same way.
            const Product& brand = availableBrands[static_cast<std::size_t>(index - 1)];
            image->setIdentifier(consoleName("marca", brand.name));
            services::ImageCache::shared().setImage(*image, imageResource(brand.image));
        }
        return image;
    }
    if (&carousel != formatsAndGenderCarousel.get())
        return std::make_shared<ui::View>();

    const std::vector<Item> entries = formatAndGenderEntries(availableItems);
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return std::make_shared<ui::View>();
    auto named = std::dynamic_pointer_cast<NamedImageView>(reusingView);
    if (!named)
        named = std::dynamic_pointer_cast<NamedImageView>(makeFormatItemView());
    if (!named)
        return std::make_shared<ui::View>();

    const auto draft = TextileIntermediateData::shared();
    Item shown = entries[static_cast<std::size_t>(index)];
    // A garment whose colour was chosen before is pictured in that colour. If none of the
    // available articles has it, the default article stays.
    if (const auto remembered = draft->storedColor(shown.brandIdentifier, shown.typeIdentifier, shown.genderIdentifier)) {
        const auto inColor = std::find_if(availableItems.begin(), availableItems.end(), [&](const Item& item) {
            return hasFormatAndGender(item, shown.typeIdentifier, shown.genderIdentifier) && item.colorIdentifier == *remembered;
        });
        if (inColor != availableItems.end())
            shown = *inColor;
    }
    const auto brand = draft->validSelectedBrand();
    const auto pair = draft->validSelectedFormatAndGender();
    if (!brand || !pair)
        return std::make_shared<ui::View>();
    const Textile* textile = textileSection();
    const auto catalogueItem = [&](auto matches) -> const Item* {
        const auto found = std::find_if(textile->items.begin(), textile->items.end(), matches);
        return found == textile->items.end() ? nullptr : &*found;
    };
    const auto ofChosenGarment = [&](const Item& item) {
        return item.brandIdentifier == *brand && hasFormatAndGender(item, pair->formatIdentifier, pair->genderIdentifier);
    };
    // The colour is looked for in three places: the current choice, the one stored for the
    // garment, the default article's. After a brand change the cards are reloaded before
    // showColorsAndSizes selects a colour, so the first place may be empty.
    std::optional<std::int64_t> color = draft->validSelectedColor();
    if (!color)
        color = draft->storedColor(*brand, pair->formatIdentifier, pair->genderIdentifier);
    if (!color) {
        if (const Item* first = catalogueItem([&](const Item& item) { return item.isDefault && ofChosenGarment(item); }))
            color = first->colorIdentifier;
    }
    if (!color)
        return std::make_shared<ui::View>();
    // Finds an article in the chosen garment and colour, of whichever size comes first in the
    // catalogue, since only its picture and garment are used.
    const Item* selected = catalogueItem([&](const Item& item) { return ofChosenGarment(item) && item.colorIdentifier == *color; });
    if (!selected)
        return std::make_shared<ui::View>();
    // The chosen garment is pictured in the chosen colour.
    if (hasFormatAndGender(shown, selected->typeIdentifier, selected->genderIdentifier))
        shown = *selected;

    setCardImage(shown.image, *named);
    const auto gender = std::find_if(textile->genders.begin(), textile->genders.end(),
        [&](const Textile::Gender& entry) { return entry.identifier == shown.genderIdentifier; });
    // An unknown gender sets an empty text, so that a reused card does not keep the label of the
    // garment it showed before.
    named->cardLabel->setText(gender == textile->genders.end() ? std::string() : gender->name);
    return named;
}

std::shared_ptr<ui::View> TextileProductsViewController::makeFormatItemView()
{
    // A null result is answered in viewForItem with an empty view, so a missing interface file
    // costs the cards and not the screen.
    auto named = ui::Nib::instantiate<NamedImageView>(NamedImageView::nibName);
    if (!named) {
        std::clog << "The interface file " << NamedImageView::nibName << " is missing" << std::endl;
        return nullptr;
    }
    named->setFrame({0, 0, 180, 250});
    return named;
}

void TextileProductsViewController::setCardImage(const HashedResource& image, NamedImageView& view)
{
    services::ImageCache::shared().setImage(*view.cardImage, imageResource(image));
}

double TextileProductsViewController::carouselValueForOption(ui::Carousel& carousel, ui::CarouselOption option, double defaultValue)
{
    switch (option) {
    case ui::CarouselOption::wrap:
        return 0;
    case ui::CarouselOption::visibleItems:
        // Without wrapping, the first item has a neighbour on one side only, so two visible items
        // are enough there.
        return carousel.currentItemIndex() == 0 ? 2 : 3;
    case ui::CarouselOption::arc:
        // Half a turn in radians.
        return std::numbers::pi;
    case ui::CarouselOption::spacing:
        // A default of 1 becomes 1.6 for the brands and 1.4 for the garments.
        if (&carousel == brandsCarousel.get())
            return defaultValue * 8 / 5;
        if (&carousel == formatsAndGenderCarousel.get())
            return defaultValue * 7 / 5;
        return defaultValue;
    case ui::CarouselOption::fadeMin:
    case ui::CarouselOption::fadeMax:
        return 0;
    case ui::CarouselOption::fadeMinAlpha:
        return 0.6;
    default:
        return defaultValue;
    }
}

// An index change reported while the carousel is at rest counts as a choice as well. Taps come in
// through carouselDidSelectItem, so leaving out their scroll animation keeps the items passed on
// the way from being selected.
void TextileProductsViewController::carouselCurrentItemIndexDidChange(ui::Carousel& carousel)
{
    // A scroll the user drags chooses; the screen's own scrolls and the animation of a tap do not.
    if (movingCarousels_ || (carousel.isScrolling() && !carousel.isDragging()))
        return;
    selectCarouselItem(carousel, carousel.currentItemIndex());
}

void TextileProductsViewController::carouselDidSelectItem(ui::Carousel& carousel, int index)
{
    selectCarouselItem(carousel, index);
}

// Both carousels end up here, from a drag, a tap or the fallback of restoreDraftChoice. A brand
// resets the garment to its first one and goes on to colours and sizes; a garment leaves the brand
// alone and renews only colours and sizes.
void TextileProductsViewController::selectCarouselItem(ui::Carousel& carousel, int index)
{
    if (index < 0)
        return;
    const auto draft = TextileIntermediateData::shared();
    if (&carousel == brandsCarousel.get()) {
        // Stays empty for position 0, and then the article list and the first garment are empty
        // too: the draft is told to hold neither brand nor garment.
        std::optional<std::int64_t> brand;
        if (index > 0 && index - 1 < static_cast<int>(availableBrands.size()))
            brand = availableBrands[static_cast<std::size_t>(index - 1)].id;
        availableItems = itemsForBrand(brand);
        // The front default is also the garment at position 0 of the carousel, so the draft and
        // the card scrolled to below agree.
        const std::vector<Item> defaults = defaultItems();
        std::optional<FormatAndGender> first;
        if (!defaults.empty())
            first = FormatAndGender{defaults.front().typeIdentifier, defaults.front().genderIdentifier};
        // The brand goes first, and if it is refused the garment is not tried. Both have to be in
        // the draft before the reload, because viewForItem reads them.
        if (!draft->selectBrand(brand) || !draft->selectFormatAndGender(first)) {
            showMessage("Atención", "No se ha podido seleccionar correctamente el elemento.");
            updateVisibility();
            return;
        }
        movingCarousels_ = true;
        formatsAndGenderCarousel->reloadData();
        // This scroll is animated and may go on after the flag is cleared. What it reports then is
        // held back by the test for scrolling without dragging in
        // carouselCurrentItemIndexDidChange.
        if (index != 0 && formatsAndGenderCarousel->currentItemIndex() != 0)
            formatsAndGenderCarousel->scrollToItem(0, true);
        movingCarousels_ = false;
        const std::vector<Item> entries = formatAndGenderEntries(availableItems);
        // For the no-brand item circles and rows are not rebuilt; updateVisibility hides them.
        if (index != 0 && !entries.empty())
            showColorsAndSizes(entries.front().identifier);
        updateVisibility();
        return;
    }
    if (&carousel == formatsAndGenderCarousel.get()) {
        const std::vector<Item> entries = formatAndGenderEntries(availableItems);
        // The index is checked against the garments as they are now, because the list changes with
        // each brand.
        if (index >= static_cast<int>(entries.size()))
            return;
        const Item& entry = entries[static_cast<std::size_t>(index)];
        if (draft->selectFormatAndGender(FormatAndGender{entry.typeIdentifier, entry.genderIdentifier}))
            showColorsAndSizes(entry.identifier);
        else
            showMessage("Atención", "No se ha podido seleccionar correctamente el elemento.");
    }
}

// ---- Colours and sizes ----

void TextileProductsViewController::showColorsAndSizes(std::int64_t itemIdentifier)
{
    const auto itemAt = std::find_if(availableItems.begin(), availableItems.end(),
        [&](const Item& item) { return item.identifier == itemIdentifier; });
    if (itemAt == availableItems.end())
        return;
    const Item item = *itemAt;
    const auto draft = TextileIntermediateData::shared();
    // The colour last stored for this garment wins over the article's own. With a red default and
    // blue stored, the circles show all colours, the ring is on blue and the rows have the sizes
    // of blue.
    const auto remembered = draft->storedColor(item.brandIdentifier, item.typeIdentifier, item.genderIdentifier);
    const std::int64_t color = remembered.value_or(item.colorIdentifier);
    std::set<std::int64_t> colors;
    std::set<std::int64_t> sizes;
    for (const Item& same : availableItems) {
        if (!hasFormatAndGender(same, item.typeIdentifier, item.genderIdentifier))
            continue;
        colors.insert(same.colorIdentifier);
        if (same.colorIdentifier == color)
            sizes.insert(same.sizeIdentifier);
    }
    // The colour must be in the draft before the rows are rebuilt, as reloadSizeRows asks the
    // draft for the units of the current choice. If the draft refuses, the former circles and rows
    // stay.
    if (!draft->selectColor(color))
        return;
    reloadColorCircles(colors, color);
    reloadSizeRows(sizes);
}

void TextileProductsViewController::reloadColorCircles(const std::set<std::int64_t>& colors, std::optional<std::int64_t> selectedColor)
{
    // Works on its own copy of the list, because removing a circle changes the stack's list.
    const auto arranged = itemColorsStackView->arrangedSubviews();
    for (const auto& circle : arranged)
        circle->removeFromSuperview();
    const Textile* textile = textileSection();
    if (!textile)
        return;
    // The set is ordered by identifier; byPosition brings the colours into catalogue order.
    for (const Textile::Color& color : byPosition(textile->colors, colors))
        makeColorCircle(color.identifier, color.colorString, color.name, selectedColor);
}

void TextileProductsViewController::makeColorCircle(std::int64_t color, const std::string& colorString, const std::string& name,
    std::optional<std::int64_t> selectedColor)
{
    auto circle = ui::Nib::instantiate<SelectableCircleUIView>(SelectableCircleUIView::nibName);
    if (!circle) {
        std::clog << "The interface file " << SelectableCircleUIView::nibName << " is missing" << std::endl;
        return;
    }
    // The stack is 40 high, so the ring measures 40 by 40 and the disc inside it 32 by 32, with a
    // margin of 4 all round.
    const double side = itemColorsStackView->frame().size.height;
    circle->setFrame({0, 0, side, side});
    circle->ringView->setFrame({0, 0, side, side});
    circle->backCircleView->setFrame({4, 4, side - 8, side - 8});
    circle->setIdentifier(consoleName("color", name));
    circle->backCircleView->setBackgroundColor(colorFromHexString(colorString));
    circle->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer& recognizer) { colorIsSelectedAction(recognizer); }));
    // colorIsSelectedAction reads the colour back from this tag.
    circle->setTag(color);
    itemColorsStackView->addArrangedSubview(circle);
    circle->roundCorners();
    // With no selected colour no circle shows its ring.
    circle->ringView->setHidden(!selectedColor || *selectedColor != color);
}

// Expects brand, garment and colour to be in the draft already, as the units it shows are those of
// that choice.
void TextileProductsViewController::reloadSizeRows(const std::set<std::int64_t>& sizes)
{
    const auto arranged = itemUnitsStackView->arrangedSubviews();
    for (const auto& row : arranged) {
        // Size rows are stacks; the spacer at the end is a plain view and is left in place.
        if (!std::dynamic_pointer_cast<ui::StackView>(row))
            continue;
        // A field that leaves while edited would hand units of the choice before to the draft.
        forEachTextField(*row, [](ui::TextField& field) { field.setDelegate(nullptr); });
        row->removeFromSuperview();
    }
    const Textile* textile = textileSection();
    if (!textile)
        return;
    const std::vector<Textile::Size> resolved = byPosition(textile->sizes, sizes);
    const auto shown = TextileIntermediateData::shared()->unitsBySizeForSelection(false);
    for (const Textile::Size& size : resolved) {
        // A size the draft has no units for starts at 0, as do all sizes when the draft gives no
        // units.
        std::uint64_t units = 0;
        if (shown) {
            if (const auto found = shown->find(size.identifier); found != shown->end())
                units = found->second;
        }
        makeSizeRow(size.identifier, size.code, units);
    }
}

void TextileProductsViewController::makeSizeRow(std::int64_t size, const std::string& code, std::uint64_t units)
{
    const ui::Font font{"Montserrat-Regular", 16};
    auto row = std::make_shared<ui::StackView>();
    row->setAxis(ui::LayoutAxis::horizontal);
    row->setSpacing(10);
    row->setFrame({0, 0, itemUnitsStackView->frame().size.width, 70});

    auto sizeLabel = std::make_shared<RoundedUILabel>();
    sizeLabel->setIdentifier(consoleName("sizeLabel", code));
    sizeLabel->setFrame({0, 0, 45, 45});
    sizeLabel->setBorderColor(ui::Color::white());
    sizeLabel->setTextColor(ui::Color::white());
    sizeLabel->setText(code);
    row->addArrangedSubview(sizeLabel);

    auto column = std::make_shared<ui::StackView>();
    column->setAxis(ui::LayoutAxis::vertical);
    column->setSpacing(5);
    // The height of 65 is the caption's 20, the spacing of 5 and the field's 40.
    column->setFrame({0, 0, 85, 65});
    auto caption = std::make_shared<ui::Label>();
    caption->setText("Unidades");
    caption->setTextColor(ui::Color::white());
    caption->setTextAlignment(ui::TextAlignment::center);
    caption->setFont(font);
    caption->setFrame({0, 0, 85, 20});
    column->addArrangedSubview(caption);

    auto field = std::make_shared<RoundedUITextField>();
    field->setIdentifier(consoleName("unitsTextField", code));
    field->setTextAlignment(ui::TextAlignment::center);
    field->setFont(font);
    field->setTextColor(ui::Color::white());
    field->setFrame({0, 0, 85, 40});
    field->setBorderColor(unitsBorderColor);
    field->setBorderWidth(2.0);
    field->setBackgroundColor(ui::Color::black());
    field->setAlpha(0.65);
    // The tag carries the size to textFieldDidEndEditing, which has nothing else to tell the
    // fields apart.
    field->setTag(size);
    field->setDelegate(this);
    field->setKeyboardType(ui::KeyboardType::numberPad);
    field->setText(AppFormatter::shared().unsignedIntegerFormatter.string(static_cast<std::int64_t>(units)));
    column->addArrangedSubview(field);
    row->addArrangedSubview(column);

    // With two rows and the spacer there are three views, so the new row goes to index 2: after
    // the rows, before the spacer.
    itemUnitsStackView->insertArrangedSubview(row, itemUnitsStackView->arrangedSubviews().size() - 1);
}

void TextileProductsViewController::colorIsSelectedAction(ui::GestureRecognizer& sender)
{
    ui::View* circle = sender.view();
    if (!circle)
        return;
    const std::int64_t color = circle->tag();
    const auto draft = TextileIntermediateData::shared();
    const auto brand = draft->validSelectedBrand();
    const auto pair = draft->validSelectedFormatAndGender();
    if (!brand || !pair)
        return;
    // Stored for the garment first, so that the colour returns when the user comes back to it,
    // then made the current choice. If storing is refused, the current choice is not touched.
    if (!draft->setStoredColor(color, *brand, pair->formatIdentifier, pair->genderIdentifier) || !draft->selectColor(color)) {
        showMessage("Atención", "No se ha podido seleccionar el color deseado.");
        return;
    }
    // Comes after the draft has the new colour, because viewForItem takes the card's picture from
    // there.
    formatsAndGenderCarousel->reloadItem(formatsAndGenderCarousel->currentItemIndex(), true);
    // The gesture sits on the circle itself, so comparing addresses is enough to leave one ring
    // visible.
    for (const auto& view : itemColorsStackView->arrangedSubviews()) {
        if (auto* other = dynamic_cast<SelectableCircleUIView*>(view.get()))
            other->ringView->setHidden(other != circle);
    }
    // The rows follow the colour: its own sizes, with the units that will be ordered.
    std::set<std::int64_t> sizes;
    for (const Item& item : availableItems) {
        if (hasFormatAndGender(item, pair->formatIdentifier, pair->genderIdentifier) && item.colorIdentifier == color)
            sizes.insert(item.sizeIdentifier);
    }
    // Rebuilding takes the former colour's fields away, so a number typed later is stored under
    // the new colour's sizes.
    reloadSizeRows(sizes);
}

void TextileProductsViewController::textFieldDidEndEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidEndEditing(field);
    // A parsed 12 is stored as 12 and a parsed 2.7 is cut to 2; -3 or a text without a number puts
    // 0 in the field. NaN needs the finite test, since it passes both comparisons, and the upper
    // limit is checked before the cast because converting a double too large for the integer type
    // is undefined.
    const std::optional<double> number = AppFormatter::shared().negativeFormatter.number(field.text());
    std::uint64_t units = 0;
    // Anything but a whole count that fits is refused, never wrapped: the field goes back to 0.
    if (!number || !std::isfinite(*number) || *number < 0 || *number > static_cast<double>(maximumUnits))
        field.setText("0");
    else
        units = static_cast<std::uint64_t>(std::trunc(*number));
    // Refused input is stored too, as a 0 for this size, so the draft agrees with the field.
    TextileIntermediateData::shared()->setQuantity(units, field.tag());
}
