/*
 * Turns a file path given by the user into a picker result and hands it to the delegate, or
 * dismisses the picker itself when no delegate is set. A file that cannot be read as an image
 * yields a message and leaves the picker open.
 */
#include "platform/ui/ImagePicker.h"

namespace ui {

void ImagePickerControllerDelegate::imagePickerDidCancel(ImagePickerController& picker)
{
    picker.dismiss(true);
}

ImagePickerController::ImagePickerController()
{
    modalPresentationStyle = ModalPresentationStyle::fullScreen;
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    return type != ImagePickerSourceType::camera;
}

void ImagePickerController::loadView()
{
    ViewController::loadView();
    auto title = view().add<Label>("imagePickerTitle");
    title->setText("Fotos");
}

std::optional<std::string> ImagePickerController::userPickFile(const std::string& path)
{
    auto image = Image::fromFile(path);
    if (!image)
        return "«" + path + "» no se puede leer como imagen";
    ImagePickerResult result;
    result.originalImage = std::move(image);
    result.fileURL = "file://" + path;
    // Holds a strong reference during the callback, since the delegate may drop the last other
    // one.
    auto keepSelf = weak_from_this().lock();
    // With a delegate set, closing the picker after a pick is left to it.
    if (delegate_)
        delegate_->imagePickerDidFinishPicking(*this, result);
    else
        dismiss(true);
    return std::nullopt;
}

void ImagePickerController::userCancel()
{
    auto keepSelf = weak_from_this().lock();
    if (delegate_)
        delegate_->imagePickerDidCancel(*this);
    else
        dismiss(true);
}

}
