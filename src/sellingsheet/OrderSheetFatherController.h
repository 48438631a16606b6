#pragma once
// The selling-sheet editor: three pages (style, sheet data, modules) that the user swipes
// between, with the page indicator drawn over them. The pages share the sheet through
// StyleSingleton; their own buttons close the editor.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ViewController.h"
#include "ui/PortraitScreen.h"

class OrderSheetFatherController : public PortraitScreen<ui::PageViewController>, public ui::PageViewControllerDataSource {
public:
    // The pages, made from the storyboard "Main" the first time they are asked for.
    const std::vector<std::shared_ptr<ui::ViewController>>& orderedViewControllers();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::lightContent; }

    ui::ViewController* pageBefore(ui::PageViewController& pager, ui::ViewController& page) override;
    ui::ViewController* pageAfter(ui::PageViewController& pager, ui::ViewController& page) override;
    int presentationCount(ui::PageViewController& pager) override;
    int presentationIndex(ui::PageViewController&) override { return 0; }

private:
    std::optional<std::size_t> indexOf(const ui::ViewController& page);
    std::optional<std::vector<std::shared_ptr<ui::ViewController>>> orderedViewControllers_;
};
