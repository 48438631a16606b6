/*
 * Builds the screen in code and fills two collection views from the elements of the chosen
 * activation. selectedActivation has to be set before the view loads, because viewDidLoad reads
 * the description, background and details document from it and sizes the selection from it. From
 * then on selectedItems holds one flag per element: the selection callbacks update it,
 * viewWillAppear puts it back into the list, and prepareForSegue turns it into the elements the
 * form receives. The order, attribute values and date flag travel to the form the same way and
 * come back through the unwind action.
 */
#include "activation/ActivationElementsSelectionViewController.h"

#include <algorithm>
#include <string>

#include "activation/ActivationImages.h"
#include "activation/ActivationScreens.h"
#include "activation/ActivationsSendViewController.h"
#include "activation/SelectableItemCollectionViewCell.h"
#include "ui/ActivationDetailViewController.h"
#include "ui/PDFCacheManager.h"
#include "ui/Presenters.h"
#include "ui/SimpleImageCollectionViewCell.h"

namespace {

// Serves both the picture strip and the list cells. An element without pictures gives nothing,
// which also keeps front() from being called on an empty list.
std::optional<HashedResource> firstPicture(const ActivationInformation::Item& item)
{
    if (item.imagesList.empty())
        return std::nullopt;
    return item.imagesList.front().image;
}

}

// Segues are found by identifier, so the names declared here have to be the ones that
// triggerSegue, performSegue and prepareForSegue use. The form comes from the "Main" storyboard,
// while the detail screen is constructed directly.
ActivationElementsSelectionViewController::ActivationElementsSelectionViewController()
{
    declareSegue(ui::SegueDeclaration::present(showSendSceneSegue,
        ui::scene("Main", ActivationsSendViewController::storyboardIdentifier), ui::ModalPresentationStyle::fullScreen));
    declareSegue(ui::SegueDeclaration::present(showDetailSceneSegue, [] { return std::make_shared<ActivationDetailViewController>(); },
        ui::ModalPresentationStyle::fullScreen));
    declareUnwindAction(unwindActionName, [this](ui::StoryboardSegue& segue) { unwindToDataView(segue); });
}

const std::vector<ActivationInformation::Item>& ActivationElementsSelectionViewController::items() const
{
    // The function returns a reference, so the empty case needs a list that outlives the call.
    // With an activation set, the reference points into selectedActivation and must not be kept
    // after that is replaced.
    static const std::vector<ActivationInformation::Item> none;
    return selectedActivation ? selectedActivation->itemsList : none;
}

void ActivationElementsSelectionViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();
    const double width = bounds.size.width;

    auto background = root.add<ui::ImageView>("selectedBackgroundImageView");
    background->setFrame(bounds);
    selectedBackgroundImageView = background;

    addActionButton(root, "backButton", "Volver", {20, 20, 100, 40}, [this] { goToPreviousSceneWithWarning(); });
    // Placed from the right edge: in a width of 768 it starts at 608 and ends at 748, which leaves
    // a margin of 20.
    detailButton = addActionButton(root, "detailButton", "Ver detalle", {width - 160, 20, 140, 40},
        [this] { triggerSegue(showDetailSceneSegue, this); });

    auto information = root.add<ui::TextView>("informationLabel");
    information->setEditable(false);
    information->setFrame({20, 80, width - 40, 160});
    informationLabel = information;

    auto strip = root.add<ui::CollectionView>("imagesCollectionView");
    strip->setFrame({20, 260, width - 40, 120});
    imagesCollectionView = strip;
    auto list = root.add<ui::CollectionView>("itemsCollectionView");
    // The list starts at 400 and ends 100 above the bottom. In a height of 1024 it is 524 high and
    // ends at 924, 20 above the next button at 944.
    list->setFrame({20, 400, width - 40, bounds.size.height - 500});
    itemsCollectionView = list;

    addActionButton(root, "nextButton", "Siguiente", {width - 140, bounds.size.height - 80, 120, 50}, [this] { goToNextScene(); });
}

void ActivationElementsSelectionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // cellForItem dequeues by these same identifiers, so both cell classes are registered before
    // the data sources are set below.
    imagesCollectionView->registerCell<SimpleImageCollectionViewCell>(imageCellIdentifier);
    itemsCollectionView->registerCell<SelectableItemCollectionViewCell>(std::string(SelectableItemCollectionViewCell::cellReuseIdentifier));

    ui::FlowLayout strip = imagesCollectionView->layout();
    strip.scrollDirection = ui::ScrollDirection::horizontal;
    // The cells are squares as high as the strip: a strip 120 high gives cells of 120 by 120.
    const double side = imagesCollectionView->frame().size.height;
    strip.itemSize = {side, side};
    imagesCollectionView->setLayout(strip);
    // The pictures only show the elements; choosing is done in the list.
    imagesCollectionView->setAllowsSelection(false);

    ui::FlowLayout list = itemsCollectionView->layout();
    list.scrollDirection = ui::ScrollDirection::horizontal;
    // One element fills the whole list, and the others are reached by scrolling sideways.
    list.itemSize = itemsCollectionView->frame().size;
    itemsCollectionView->setLayout(list);
    itemsCollectionView->setAllowsMultipleSelection(true);

    imagesCollectionView->setDataSource(this);
    imagesCollectionView->setDelegate(this);
    itemsCollectionView->setDataSource(this);
    itemsCollectionView->setDelegate(this);

    // Without an activation, items() is empty and selectedItems stays unset; the selection
    // callbacks and prepareForSegue all check for that.
    if (!selectedActivation)
        return;
    informationLabel->setText(selectedActivation->description);
    if (auto color = textColor(*selectedActivation))
        informationLabel->setTextColor(*color);
    if (selectedActivation->imageBackground)
        loadActivationImage(*selectedBackgroundImageView, selectedActivation->imageBackground);
    detailButton->setHidden(!selectedActivation->detailsPDF);
    // One flag per element, in the order of itemsList, so that a row number is also the index of
    // its flag. Anything put in selectedItems before the view loads is replaced here.
    selectedItems = std::vector<bool>(selectedActivation->itemsList.size(), true);
}

void ActivationElementsSelectionViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The flags are the lasting record and the list's selection follows them at each appearance.
    // Flags of true, false, true select rows 0 and 2; row 1 is left as it is, not deselected.
    if (selectedItems)
        for (std::size_t index = 0; index < selectedItems->size(); ++index)
            if ((*selectedItems)[index])
                itemsCollectionView->selectItem(ui::IndexPath{0, static_cast<int>(index)}, false, ui::ScrollPosition::none);
    // The warning comes at each appearance while no quota is left. It does not hold the user back:
    // goToNextScene only asks for an activation.
    if (selectedActivation && !hasQuotaLeft(*selectedActivation))
        whenSettled<ActivationElementsSelectionViewController>(*this, [](ActivationElementsSelectionViewController& self) {
            showAcceptAlert(self, "Atención", "No dispones de cupo para realizar más activaciones de este tipo");
        });
}

int ActivationElementsSelectionViewController::numberOfItems(ui::CollectionView& collection, int)
{
    // Both views show the same elements and are told apart by address.
    if (&collection == imagesCollectionView.get() || &collection == itemsCollectionView.get())
        return static_cast<int>(items().size());
    return 0;
}

std::shared_ptr<ui::CollectionViewCell> ActivationElementsSelectionViewController::cellForItem(ui::CollectionView& collection,
    ui::IndexPath indexPath)
{
    const auto& elements = items();
    // Checked before any indexing. A row outside the elements, or another collection view, ends in
    // the blank cell at the bottom.
    const bool known = indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < elements.size();
    if (known && &collection == imagesCollectionView.get()) {
        auto cell = collection.dequeue<SimpleImageCollectionViewCell>(imageCellIdentifier, indexPath);
        loadActivationImage(*cell->imageView, firstPicture(elements[indexPath.row]));
        return cell;
    }
    if (known && &collection == itemsCollectionView.get()) {
        const ActivationInformation::Item& element = elements[indexPath.row];
        auto cell = collection.dequeue<SelectableItemCollectionViewCell>(std::string(SelectableItemCollectionViewCell::cellReuseIdentifier),
            indexPath);
        // A required element shows neither mark, since shouldDeselectItem does not let its
        // selection change.
        cell->checkOffImage->setHidden(element.required);
        cell->checkOnImage->setHidden(element.required);
        // The getters tell the cell how to read an element, so they and the item are all set
        // before configure is called.
        cell->itemImageGetter = firstPicture;
        cell->identifierGetter = [](const ActivationInformation::Item& item) { return item.id; };
        // A required element called "Copa" is shown as "Copa*".
        cell->itemTextGetter = [](const ActivationInformation::Item& item) { return item.required ? item.name + "*" : item.name; };
        // A known row means items() is not empty, which needs an activation, so selectedActivation
        // holds a value here.
        if (auto color = textColor(*selectedActivation))
            cell->textColorGetter = [color = *color] { return color; };
        cell->item = element;
        cell->configure();
        return cell;
    }
    return std::make_shared<ui::CollectionViewCell>();
}

// Refusing here means a required element's flag, true from the start, is not cleared by the user,
// and the element goes into the request. Rows outside the elements are allowed, and
// didDeselectItem then ignores them.
bool ActivationElementsSelectionViewController::shouldDeselectItem(ui::CollectionView&, ui::IndexPath indexPath)
{
    const auto& elements = items();
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= elements.size() || !elements[indexPath.row].required)
        return true;
    showAcceptAlert(*this, "Información", "El elemento en el que ha pinchado no puede ser deseleccionado, es obligatorio.");
    return false;
}

// Together with didDeselectItem this keeps the flags in step with the list. Rows without a flag
// are ignored, as are calls made before viewDidLoad has created the flags.
void ActivationElementsSelectionViewController::didSelectItem(ui::CollectionView&, ui::IndexPath indexPath)
{
    if (selectedItems && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < selectedItems->size())
        (*selectedItems)[indexPath.row] = true;
}

void ActivationElementsSelectionViewController::didDeselectItem(ui::CollectionView&, ui::IndexPath indexPath)
{
    if (selectedItems && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < selectedItems->size())
        (*selectedItems)[indexPath.row] = false;
}

void ActivationElementsSelectionViewController::goToPreviousSceneWithWarning()
{
    // The alert's action holds the screen weakly, so it neither keeps the screen alive nor reaches
    // it once it is gone.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    showAlert(*this, "Atención", "Si vuelve atrás, perderá la información introducida de la activación. ¿Desea continuar?", "No", "Sí",
        [weak] {
            if (auto self = weak.lock())
                self->dismiss(true);
        });
}

void ActivationElementsSelectionViewController::goToNextScene()
{
    if (!selectedActivation) {
        showAcceptAlert(*this, "Atención", "Selecciona una de las activaciones.");
        return;
    }
    performSegue(showSendSceneSegue, this);
}

void ActivationElementsSelectionViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() == showSendSceneSegue) {
        auto* form = segue.destinationAs<ActivationsSendViewController>();
        if (!form)
            return;
        form->selectedBrandActivation = selectedBrandActivation;
        form->selectedActivation = selectedActivation;
        // Cleared first because the chosen elements are appended below; anything already in the
        // form's list would otherwise stay in front of them.
        form->selectedItems.clear();
        const auto& elements = items();
        if (selectedItems) {
            // Both vectors are public state and may differ in length, so only indexes present in
            // both are read. Elements A, B, C with flags true, false, true hand over A and C.
            const std::size_t paired = std::min(elements.size(), selectedItems->size());
            for (std::size_t index = 0; index < paired; ++index)
                if ((*selectedItems)[index])
                    form->selectedItems.push_back(elements[index]);
        }
        // Empty on the first visit; later it is what unwindToDataView took from the form, so the
        // user finds the earlier entries again.
        form->orderToSend = extraOrderInformation;
        form->attributesToSend = attributesToSend;
        form->isDateblocked = isDateBlocked;
    } else if (segue.identifier() == showDetailSceneSegue) {
        if (auto* detail = segue.destinationAs<ActivationDetailViewController>())
            detail->urlToView = showDetailPDF();
    }
}

std::optional<foundation::URL> ActivationElementsSelectionViewController::showDetailPDF()
{
    if (!selectedActivation || !selectedActivation->detailsPDF)
        return std::nullopt;
    return PDFCacheManager::currentOrCreate().file(selectedActivation->detailsPDF->absoluteString());
}

// The counterpart of prepareForSegue. The chosen elements are not taken back, because their flags
// never left this screen. A segue from any other source changes nothing.
void ActivationElementsSelectionViewController::unwindToDataView(ui::StoryboardSegue& segue)
{
    auto* form = dynamic_cast<ActivationsSendViewController*>(&segue.source());
    if (!form)
        return;
    extraOrderInformation = form->orderToSend;
    attributesToSend = form->attributesToSend;
    isDateBlocked = form->isDateblocked;
}
