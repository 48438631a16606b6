/*
 * Shows the catalogue's posters and hands the tapped one to the order form. The constructor turns
 * the catalogue into summaries, loadView creates the views, and viewDidLoad fills the carousels'
 * lists and connects the callbacks. A carousel movement runs filterPromotions, which derives
 * visiblePromotions anew from the full list and reloads the grid. A tap goes through
 * selectPromotion, which copies the poster into fields, to prepareForSegue, which copies those
 * fields into the form.
 */
#include "promotion/PromotionStyleSelectorViewController.h"

#include "app/AppSingleton.h"
#include "platform/services/ImageCache.h"
#include "promotion/PromotionViewController.h"
#include "ui/CellImageCarousel.h"
#include "ui/Presenters.h"

namespace {

const ui::Color white{1, 1, 1, 1};

// Console identifiers are single words.
std::string consoleName(std::string prefix, const std::string& text)
{
    // Drops spaces, tabs and line feeds and keeps every other character: "marca" with "Mi Marca"
    // gives "marcaMiMarca".
    for (const char character : text) {
        if (character != ' ' && character != '\t' && character != '\n')
            prefix += character;
    }
    return prefix;
}

services::ImageResource imageResource(const HashedResource& image)
{
    return services::ImageResource{image.cacheKey, image.downloadURL.absoluteString()};
}

// A carousel item of text: a quarter of the carousel wide, as high as it, two centred white lines.
std::shared_ptr<ui::Label> makeCarouselLabel(const ui::Carousel& carousel)
{
    auto label = std::make_shared<ui::Label>();
    const ui::Size size = carousel.frame().size;
    label->setFrame({0, 0, size.width / 4, size.height});
    label->setTextAlignment(ui::TextAlignment::center);
    label->setNumberOfLines(2);
    label->setTextColor(white);
    label->setFont(ui::Font{"Montserrat-Bold", 19});
    return label;
}

// Index 0 is the "all" item; item i is entry i - 1. Nothing for "all" or an index past the list.
template <class Entry>
const Entry* carouselEntry(const std::optional<std::vector<Entry>>& entries, int index)
{
    // With three entries, index 1 gives entry 0, index 3 gives entry 2, and 0 or 4 gives null. The
    // pointer leads into the list itself, so it holds only until that list is replaced or resized.
    if (!entries || index < 1 || index > static_cast<int>(entries->size()))
        return nullptr;
    return &(*entries)[static_cast<std::size_t>(index - 1)];
}

}

// The summaries are made here, before any view exists; without a catalogue the list stays empty.
// The segue's storyboard name and identifier must match the registration in PromotionScenes.cpp,
// or the form cannot be found.
PromotionStyleSelectorViewController::PromotionStyleSelectorViewController()
{
    const auto& information = AppSingleton::shared().applicationInformation;
    if (information && information->promotion)
        visiblePromotions = makePromotionSummaries(*information->promotion);
    declareSegue(ui::SegueDeclaration::present(carteleriaSegue, ui::scene("Main", PromotionViewController::storyboardIdentifier),
        ui::ModalPresentationStyle::fullScreen));
}

// ---- Views ----

void PromotionStyleSelectorViewController::loadView()
{
    ViewController::loadView();
    const ui::Rect bounds = view().bounds();
    const double width = bounds.size.width;

    auto title = view().add<ui::Label>("titleLabel");
    title->setFrame({20, 20, width - 40, 40});
    title->setTextAlignment(ui::TextAlignment::center);
    title->setText("Cartelería");
    titleLabel = title;
    // The home screen's navigation shows no bar of its own: without this the chooser is a dead end.
    auto back = view().add<ui::Button>("backButton");
    back->setTitle("Volver");
    // This covers the left end of the title's frame; the button is added after the title so that
    // it lies on top and takes the taps.
    back->setFrame({20, 20, 100, 40});
    back->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { closeAction(); });

    auto types = view().add<ui::Carousel>("typeCarousel");
    types->setFrame({0, 70, width, 60});
    typeCarousel = types;
    auto brands = view().add<ui::Carousel>("brandCarousel");
    brands->setFrame({0, 140, width, 100});
    brandCarousel = brands;

    auto grid = view().add<ui::CollectionView>("collectionPromotionImages");
    // The 270 is the grid's top at 250 plus a margin of 20 below it, so a view 768 high leaves a
    // grid of 498.
    grid->setFrame({20, 250, width - 40, bounds.size.height - 270});
    collectionPromotionImages = grid;
}

void PromotionStyleSelectorViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Keeps the full list before any filter runs. filterPromotions does nothing while this is
    // unset and always starts from it, so posters hidden by one choice come back with the next.
    unfilteredPromotions = visiblePromotions;
    const auto& information = AppSingleton::shared().applicationInformation;
    // The offered brands and classifications come from the full list of posters, and later
    // filtering does not shorten them.
    brandList = promotionBrands(visiblePromotions, information ? information->products : std::vector<Product>{});
    classifications = promotionClassifications(visiblePromotions,
        information && information->promotion ? information->promotion->classifications : std::vector<Posters::Classification>{});

    const auto& section = AppSingleton::shared().actualSection;
    // Any other section, or none, leaves the general title that loadView has set.
    if (const auto* poster = section ? section->as<SectionIdentifier::Promotion>() : nullptr)
        titleLabel->setText(promotionTitle(poster->type));

    for (ui::Carousel* carousel : {typeCarousel.get(), brandCarousel.get()}) {
        carousel->setType(ui::CarouselType::linear);
        carousel->setDataSource(this);
        carousel->setDelegate(this);
    }

    // Three columns and two rows fill the grid.
    collectionPromotionImages->registerCell<CellImageCarousel>(gridCellReuseIdentifier);
    ui::FlowLayout& layout = collectionPromotionImages->layout();
    const ui::Size grid = collectionPromotionImages->frame().size;
    // Three columns have two gaps between them and two rows have one. A grid of 984 by 498 with
    // spacings of 10 gives items of (984 - 20) / 3, about 321, by (498 - 10) / 2 = 244.
    layout.itemSize = {(grid.width - 2 * layout.minimumInteritemSpacing) / 3, (grid.height - layout.minimumLineSpacing) / 2};
    collectionPromotionImages->setDataSource(this);
    collectionPromotionImages->setDelegate(this);

    // The carousels load last, once their lists, their data source and the grid that
    // filterPromotions reloads are all in place.
    typeCarousel->reloadData();
    brandCarousel->reloadData();
}

void PromotionStyleSelectorViewController::closeAction()
{
    closeScreen(*this);
}

// ---- Grid ----

int PromotionStyleSelectorViewController::numberOfItems(ui::CollectionView&, int)
{
    return static_cast<int>(visiblePromotions.size());
}

std::shared_ptr<ui::CollectionViewCell> PromotionStyleSelectorViewController::cellForItem(ui::CollectionView& collection,
    ui::IndexPath indexPath)
{
    auto cell = collection.dequeue<CellImageCarousel>(gridCellReuseIdentifier, indexPath);
    // A row outside the filtered list gets its cell without a picture request, which keeps the
    // index below in range.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(visiblePromotions.size()))
        return cell;
    services::ImageCache::shared().setImage(*cell->imageView, imageResource(visiblePromotions[static_cast<std::size_t>(indexPath.row)].image));
    return cell;
}

void PromotionStyleSelectorViewController::didSelectItem(ui::CollectionView&, ui::IndexPath indexPath)
{
    selectPromotion(indexPath.row);
}

// Copies everything the form needs out of the list, since filterPromotions replaces
// visiblePromotions and would leave an index or a reference stale. The index counts the filtered
// posters, not the catalogue. The segue comes last because prepareForSegue reads these fields; an
// index out of range changes nothing.
void PromotionStyleSelectorViewController::selectPromotion(int index)
{
    if (index < 0 || index >= static_cast<int>(visiblePromotions.size()))
        return;
    const PromotionSummary& chosen = visiblePromotions[static_cast<std::size_t>(index)];
    promotionIdentifier = chosen.identifier;
    showMenuOnline = chosen.showMenuOnline;
    promotionImageResource = chosen.image;
    promotionLanguages = chosen.languajes;
    promotionFormats = chosen.formatos;
    promotionAttributes = chosen.attributes;
    performSegue(carteleriaSegue, this);
}

// Fills the form before its viewDidLoad, where the form reads these fields for its table heights,
// its display period and its language picker. Nothing is handed over for another segue or before a
// poster has been chosen.
void PromotionStyleSelectorViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != carteleriaSegue || !promotionIdentifier || !promotionImageResource)
        return;
    auto* form = segue.destinationAs<PromotionViewController>();
    if (!form)
        return;
    form->promotionImageResource = promotionImageResource;
    form->languagesList = promotionLanguages;
    form->formats = promotionFormats;
    form->attributesPromo = promotionAttributes;
    form->showMenuOnline = showMenuOnline;
    form->promotionIdentifier = promotionIdentifier;
}

// ---- Carousels ----

int PromotionStyleSelectorViewController::numberOfItems(ui::Carousel& carousel)
{
    // The extra one is the "all" item, so a carousel without entries still has one item.
    if (&carousel == brandCarousel.get())
        return static_cast<int>(brandList ? brandList->size() : 0) + 1;
    return static_cast<int>(classifications ? classifications->size() : 0) + 1;
}

std::shared_ptr<ui::View> PromotionStyleSelectorViewController::viewForItem(ui::Carousel& carousel, int index,
    std::shared_ptr<ui::View> reusingView)
{
    if (&carousel == brandCarousel.get())
        return brandItemView(carousel, index, reusingView);
    return classificationItemView(carousel, index, reusingView);
}

std::shared_ptr<ui::View> PromotionStyleSelectorViewController::brandItemView(ui::Carousel& carousel, int index,
    const std::shared_ptr<ui::View>& reusingView)
{
    // Null here stands for the "all" item, which is drawn as a picture; a brand without an image
    // is drawn as a label with its name.
    const Product* brand = carouselEntry(brandList, index);
    if (brand && !brand->image) {
        // This carousel mixes labels and pictures, so the view offered for reuse may be of the
        // other kind. The cast then gives null and a new view is made.
        auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
        if (!label)
            label = makeCarouselLabel(carousel);
        // Identifier and text are set on reused views too, which otherwise would keep those of
        // their former item.
        label->setIdentifier(consoleName("marca", brand->name));
        label->setText(brand->name);
        return label;
    }
    auto image = std::dynamic_pointer_cast<ui::ImageView>(reusingView);
    if (!image) {
        image = std::make_shared<ui::ImageView>();
        const ui::Size size = carousel.frame().size;
        image->setFrame({0, 0, size.width / 4, size.height});
        image->setContentMode(ui::ContentMode::scaleAspectFit);
    }
    if (brand) {
        image->setIdentifier(consoleName("marca", brand->name));
        services::ImageCache::shared().setImage(*image, imageResource(*brand->image));
    } else {
        image->setIdentifier("todaslasmarcas");
        image->setImage(ui::Image::named("todaslasmarcas"));
    }
    return image;
}

std::shared_ptr<ui::View> PromotionStyleSelectorViewController::classificationItemView(ui::Carousel& carousel, int index,
    const std::shared_ptr<ui::View>& reusingView)
{
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label)
        label = makeCarouselLabel(carousel);
    const Posters::Classification* classification = carouselEntry(classifications, index);
    const std::string name = classification ? classification->name : "Todos";
    label->setIdentifier(consoleName("clasificacion", name));
    label->setText(name);
    return label;
}

// Both carousels get the same three settings; any other option keeps the default passed in.
double PromotionStyleSelectorViewController::carouselValueForOption(ui::Carousel&, ui::CarouselOption option, double defaultValue)
{
    switch (option) {
    case ui::CarouselOption::wrap:
        return 1.0;
    case ui::CarouselOption::visibleItems:
        return 3.0;
    case ui::CarouselOption::spacing:
        return 1.25;
    default:
        return defaultValue;
    }
}

// Either carousel leads to the same filter, which reads both positions, so it does not matter
// which one moved.
void PromotionStyleSelectorViewController::carouselCurrentItemIndexDidChange(ui::Carousel&)
{
    filterPromotions();
}

// Turns the two positions into optional criteria. With the brand carousel on 0 and the
// classification carousel on 2, there is no brand criterion and the classification is entry 1 of
// its list.
void PromotionStyleSelectorViewController::filterPromotions()
{
    if (!unfilteredPromotions)
        return;
    const Product* brand = carouselEntry(brandList, brandCarousel->currentItemIndex());
    const Posters::Classification* classification = carouselEntry(classifications, typeCarousel->currentItemIndex());
    visiblePromotions = filteredPromotions(*unfilteredPromotions, brand ? std::optional(brand->id) : std::nullopt,
        classification ? std::optional(classification->identifier) : std::nullopt);
    collectionPromotionImages->reloadData();
}
