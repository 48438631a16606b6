#pragma once
// The photo-library picker: the user gives an image file; any image stb reads comes back
// re-encoded as PNG.
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {

enum class ImagePickerSourceType { photoLibrary, camera, savedPhotosAlbum };

struct ImagePickerResult {
    std::optional<Image> originalImage;
    std::optional<Image> editedImage;
    std::string fileURL;
};

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerDidFinishPicking(ImagePickerController& picker, const ImagePickerResult& result) = 0;
    // The platform's default dismisses the picker.
    virtual void imagePickerDidCancel(ImagePickerController& picker);
};

class ImagePickerController : public ViewController {
public:
    ImagePickerController();
    // The photo library is always there; there is no camera.
    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    ImagePickerSourceType sourceType = ImagePickerSourceType::photoLibrary;
    bool allowsEditing = false;
    ImagePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ImagePickerControllerDelegate* delegate) { delegate_ = delegate; }

    // The user picks the file: answers why when it is no image.
    std::optional<std::string> userPickFile(const std::string& path);
    void userCancel();

    void loadView() override;

private:
    ImagePickerControllerDelegate* delegate_ = nullptr;
};

}
