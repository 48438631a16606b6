// The lower part of the textile products screen: adding the chosen article to the cart, the row of
// cart pictures, and removing an article by dragging its picture upwards.
#include "textile/TextileProductsViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "platform/services/ImageCache.h"
#include "ui/CellImageCarousel.h"
#include "ui/Presenters.h"

namespace {

using Item = Textile::Item;

// Shared by the two failed lookups in cartElementPanAction and by deleteCartEntry when the draft
// refuses the removal.
constexpr const char* deletionFailed = "No se ha podido borrar el ítem deseado.";

}

// Works as a chain of refusals, each returning before the cart is written, and then writes size by
// size. Focus has to end before the draft is read, because textFieldDidEndEditing is what stores a
// typed number.
void TextileProductsViewController::addToCart()
{
    // A units field that has the focus hands its value to the draft first.
    view().endEditing(true);
    const auto draft = TextileIntermediateData::shared();
    const auto refuse = [this](const char* message) { showMessage("Atención", message); };
    const auto brand = draft->validSelectedBrand();
    if (!brand)
        return refuse("No has seleccionado ninguna marca todavía.");
    const auto pair = draft->validSelectedFormatAndGender();
    if (!pair)
        return refuse("No has seleccionado ningún formato todavía.");
    const auto color = draft->validSelectedColor();
    if (!color)
        return refuse("No has seleccionado ningún color.");
    // The article must hold some units once added: those the rows show. Only the sizes the user
    // typed are written; the others keep what the cart holds.
    const auto shown = draft->unitsBySizeForSelection(false);
    // Rows showing S 0 and M 0 are refused; S 0 and M 2 go on, even if the 2 comes from the cart
    // and nothing was typed.
    if (!shown || std::none_of(shown->begin(), shown->end(), [](const auto& size) { return size.second > 0; }))
        return refuse("No hay tallas elegidas.");
    const auto units = draft->unitsBySizeForSelection(true);
    const auto cart = draft->cartItems().value_or(std::vector<TextileIntermediateData::CartItem>{});
    // A single entry of another brand is enough to refuse, while an empty cart accepts whichever
    // brand is chosen.
    if (std::any_of(cart.begin(), cart.end(), [&](const auto& entry) { return entry.item.brandIdentifier != *brand; }))
        return refuse("El pedido solamente puede ser de una marca.");

    // Size is not compared, so the test holds for the article in whatever size: red S and red M of
    // one garment both match.
    const auto ofArticle = [&](const Item& item) {
        return item.brandIdentifier == *brand && item.typeIdentifier == pair->formatIdentifier
            && item.genderIdentifier == pair->genderIdentifier && item.colorIdentifier == *color;
    };
    // The loop below takes from here the identifier that belongs to a size. Without a loaded
    // textile catalogue the list stays empty and nothing is added.
    std::vector<Item> matching;
    if (const auto& information = AppSingleton::shared().applicationInformation; information && information->textile)
        std::copy_if(information->textile->items.begin(), information->textile->items.end(), std::back_inserter(matching), ofArticle);
    // Tested on the cart as read before the loop, so the message is for an article already there
    // in some size; a first add shows none.
    if (std::any_of(cart.begin(), cart.end(), [&](const auto& entry) { return ofArticle(entry.item); }))
        showMessage("Éxito", "Cantidad modificada correctamente.");
    // Sizes given 0 leave the entry; sizes the colour does not come in are skipped.
    for (const auto& [size, count] : *units) {
        const auto article = std::find_if(matching.begin(), matching.end(), [size = size](const Item& item) { return item.sizeIdentifier == size; });
        if (article != matching.end())
            draft->addToCart(count, article->identifier);
    }
    shoppingCartCollectionView->reloadData();
    updateVisibility();
}

int TextileProductsViewController::numberOfItems(ui::CollectionView&, int)
{
    const auto cart = TextileIntermediateData::shared()->cartItems();
    return cart ? static_cast<int>(cart->size()) : 0;
}

// The cart is read again for each cell, hence the range check: a row it does not cover gets the
// cell back unfilled. The gesture list is copied before the loop, since removing a gesture changes
// the list being walked.
std::shared_ptr<ui::CollectionViewCell> TextileProductsViewController::cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath)
{
    auto cell = collection.dequeue<CellImageCarousel>(cartCellReuseIdentifier, indexPath);
    const auto cart = TextileIntermediateData::shared()->cartItems();
    if (!cell || !cart || indexPath.row < 0 || indexPath.row >= static_cast<int>(cart->size()))
        return cell;
    const Item& item = (*cart)[static_cast<std::size_t>(indexPath.row)].item;
    ui::ImageView& image = *cell->imageView;
    image.setFrame({{0, 0}, collection.layout().itemSize});
    services::ImageCache::shared().setImage(image, services::ImageResource{item.image.cacheKey, item.image.downloadURL.absoluteString()});
    // cartElementPanAction finds the cart entry by this tag, not by row, so a picture still names
    // its own article after rows have moved.
    image.setTag(item.identifier);
    // A reused cell keeps one drag gesture.
    for (const auto& gesture : std::vector(image.gestureRecognizers()))
        image.removeGestureRecognizer(*gesture);
    image.setUserInteractionEnabled(true);
    image.addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(
        [this](ui::GestureRecognizer& recognizer) { cartElementPanAction(recognizer); }));
    return cell;
}

void TextileProductsViewController::didSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath)
{
    // A tap on a picture is a tap on the cart.
    collection.deselectItem(indexPath, false);
    showCartDeleteHint();
}

// Waits for the end of the tap, so that one tap gives one hint whatever other states the
// recognizer reports.
void TextileProductsViewController::cartElementDeleteAttemptAction(ui::GestureRecognizer& sender)
{
    if (sender.state() == ui::GestureState::ended)
        showCartDeleteHint();
}

void TextileProductsViewController::showCartDeleteHint()
{
    showMessage("Atención", "Deslice hacia arriba para eliminar el elemento.");
}

void TextileProductsViewController::cartElementPanAction(ui::GestureRecognizer& sender)
{
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&sender);
    ui::View* picture = sender.view();
    if (!pan || !picture)
        return;
    // Upward movement is negative. For a picture 90 high the limit is -45: a drag to -30 moves it
    // by 30, a drag to -60 holds it at -45.
    const double y = pan->translationInView(&view()).y;
    const double limit = -picture->frame().size.height / 2;
    // The picture follows the finger upwards only, at most half its height.
    if (y > 0)
        picture->setTransform(ui::Transform::identity());
    else
        picture->setTransform(ui::Transform::translation(0, std::max(y, limit)));
    if (sender.state() != ui::GestureState::ended)
        return;

    // The animation shares ownership of the picture, which may otherwise be gone with its cell
    // before the movement ends.
    auto keep = picture->shared_from_this();
    ui::View::animate(0.1, 0, ui::animationOptions::curveLinear, [keep] { keep->setTransform(ui::Transform::identity()); });
    // Only a drag beyond the limit asks for deletion: with -45 as the limit, exactly -45 keeps the
    // article and -46 goes on to the question.
    if (y >= limit)
        return;
    const auto cart = TextileIntermediateData::shared()->cartItems();
    if (!cart) {
        showMessage("Error", deletionFailed);
        return;
    }
    const auto entry = std::find_if(cart->begin(), cart->end(), [&](const auto& candidate) { return candidate.item.identifier == picture->tag(); });
    if (entry == cart->end()) {
        showMessage("Error", deletionFailed);
        return;
    }
    const int index = static_cast<int>(entry - cart->begin());
    // The answer can come after this function has returned and even after the screen has gone. The
    // callback therefore holds the screen weakly and owns a copy of the entry, as the iterator
    // points into a local cart.
    std::weak_ptr<TextileProductsViewController> weak = weakSelf();
    showAlert(*this, "Atención", "¿Desea borrar el ítem?", "No", "Sí", [weak, chosen = *entry, index] {
        if (auto self = weak.lock())
            self->deleteCartEntry(chosen, index);
    });
}

// The draft gives up the entry before the view drops its row, because numberOfItems counts the
// draft's cart. If the draft refuses, the row stays.
void TextileProductsViewController::deleteCartEntry(const TextileIntermediateData::CartItem& entry, int index)
{
    if (!TextileIntermediateData::shared()->removeFromCart(entry.item)) {
        showMessage("Error", deletionFailed);
        return;
    }
    shoppingCartCollectionView->deleteItems({ui::IndexPath{0, index}});
    updateVisibility();
}
