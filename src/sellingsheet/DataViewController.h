#pragma once
// The editor's second page: the sheet's name, texts, e-mail addresses, validity dates, switches
// and distributor logo. It fills itself from the held sheet whenever it comes on screen and
// writes itself back whenever it goes; the module page's save checks the result.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImagePicker.h"
#include "ui/FormKeyboardViewController.h"
#include "ui/PortraitScreen.h"

class DataViewController : public PortraitScreen<FormKeyboardViewController>, public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* storyboardIdentifier = "dataView";
    static constexpr const char* editDateSegue = "editDate";
    // What a date button shows when it holds no date.
    static constexpr const char* noDateTitle = "--/--/--";

    DataViewController();

    ui::Outlet<ui::TextField> sheetNameTextField;
    ui::Outlet<ui::TextField> titleTextField;
    ui::Outlet<ui::TextField> subtitleTextField;
    ui::Outlet<ui::Switch> logotypeSwitch;
    ui::Outlet<ui::Switch> taxesIncludedWarningSwitch;
    ui::Outlet<ui::TextField> freeTextField;
    ui::Outlet<ui::TextField> emailTextField1;
    ui::Outlet<ui::TextField> emailTextField2;
    ui::Outlet<ui::TextField> emailTextField3;
    ui::Outlet<ui::Button> startingDate;
    ui::Outlet<ui::Switch> modulePerPage;
    ui::Outlet<ui::Button> endingDate;
    ui::Outlet<ui::Button> deleteLogo;
    ui::Outlet<ui::ImageView> imageView;
    std::shared_ptr<ui::ImagePickerController> imagePickerLogo;
    std::optional<ui::Date> editingDate;
    std::optional<std::int64_t> editingDateIdentifier;

    void unwindToDataView(ui::StoryboardSegue& segue);
    void editDateAction(const ui::Control& sender);
    void selectLogoAction();
    void deleteLogoAction();
    void fillFormFromOrder();
    void storeFormIntoOrder();
    void showLogo(const std::string& logo);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    void imagePickerDidFinishPicking(ui::ImagePickerController& picker, const ui::ImagePickerResult& result) override;
    void imagePickerDidCancel(ui::ImagePickerController& picker) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    // Shows the held sheet; an empty logo is no logo, so it offers no removal.
    void showHeldSheet();
};
