/*
 * Supplies a pager with its pages and answers which page comes before or after another. The pages
 * are built once, on first request, and kept for the controller's life, so a page can be
 * recognised by its address. Neighbours and the page count all come from that one list.
 */
#include "sellingsheet/OrderSheetFatherController.h"

#include <optional>

namespace {

// The order here is the order of the pages; each name must match an identifier in the storyboard.
constexpr const char* pageIdentifiers[] = {"carouselController", "dataView", "modulesController"};

}

const std::vector<std::shared_ptr<ui::ViewController>>& OrderSheetFatherController::orderedViewControllers()
{
    if (!orderedViewControllers_) {
        std::vector<std::shared_ptr<ui::ViewController>> pages;
        const ui::Storyboard main = ui::Storyboard::named("Main");
        for (const char* identifier : pageIdentifiers) {
            // A page that cannot be made is skipped, so the list may be shorter than the
            // identifiers and later pages move up.
            if (auto page = main.instantiateViewController(identifier))
                pages.push_back(std::move(page));
        }
        orderedViewControllers_ = std::move(pages);
    }
    return *orderedViewControllers_;
}

void OrderSheetFatherController::viewDidLoad()
{
    PageViewController::viewDidLoad();
    // The console turns the pages through the pager's own view.
    view().setIdentifier("orderSheetFatherController");
    setDataSource(this);
    if (!orderedViewControllers().empty())
        setViewControllers({orderedViewControllers().front()}, ui::PageNavigationDirection::forward, true);
}

void OrderSheetFatherController::viewDidLayoutSubviews()
{
    PageViewController::viewDidLayoutSubviews();
    ui::ScrollView* scrollView = nullptr;
    ui::PageControl* pageControl = nullptr;
    for (const auto& subview : view().subviews()) {
        if (auto* scroll = dynamic_cast<ui::ScrollView*>(subview.get()))
            scrollView = scroll;
        else if (auto* control = dynamic_cast<ui::PageControl*>(subview.get()))
            pageControl = control;
    }
    // The pages take the whole screen and the indicator sits on top of them.
    if (scrollView && pageControl) {
        scrollView->setFrame(view().bounds());
        view().bringSubviewToFront(*pageControl);
    }
}

// Compares addresses, so only the very objects in the list are found; another instance of the same
// page gives nothing.
std::optional<std::size_t> OrderSheetFatherController::indexOf(const ui::ViewController& page)
{
    const auto& pages = orderedViewControllers();
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (pages[index].get() == &page)
            return index;
    }
    return std::nullopt;
}

ui::ViewController* OrderSheetFatherController::pageBefore(ui::PageViewController&, ui::ViewController& page)
{
    const std::optional<std::size_t> index = indexOf(page);
    // The first page has no predecessor. The test also keeps the unsigned index from wrapping
    // round when 1 is taken off 0.
    if (!index || *index == 0)
        return nullptr;
    return orderedViewControllers()[*index - 1].get();
}

ui::ViewController* OrderSheetFatherController::pageAfter(ui::PageViewController&, ui::ViewController& page)
{
    const std::optional<std::size_t> index = indexOf(page);
    // With three pages, index 2 gives 3 >= 3 and ends the sequence; it does not wrap to the first.
    if (!index || *index + 1 >= orderedViewControllers().size())
        return nullptr;
    return orderedViewControllers()[*index + 1].get();
}

int OrderSheetFatherController::presentationCount(ui::PageViewController&)
{
    return static_cast<int>(orderedViewControllers().size());
}
