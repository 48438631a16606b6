/*
 * Lets the user pick the volume of one price row, in a picker whose row 0 means no volume and
 * whose row n stands for element n - 1 of `possibleVolumes`. Loading the view builds the controls,
 * then derives the list and the range text from `product`; appearing selects the volume the
 * product already has. The list is computed only in `setupVolumes`, so `product` must be set
 * before the view loads or the method called again. Saving hands the chosen volume to
 * `changeVolumeHandler`, and the screen closes only if that returns true.
 */
#include "brochure/screens/VolumeEditorViewController.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "brochure/screens/SectionControls.h"
#include "ui/Presenters.h"

namespace {

constexpr std::int64_t largestVolumeWithoutMaximum = 999;
// No format comes in more volumes than this: a longer range is a catalogue error, and the picker
// offers its start rather than millions of rows.
constexpr std::uint64_t mostVolumesOffered = 5000;
// Marks the green overlays, so that a later painting pass can tell them from the picker's own
// lines.
constexpr const char* selectionLineColourIdentifier = "selectionLineColour";
const ui::Color selectionGreen{0.3, 1.0, 0.53, 1.0};

// Every whole volume from the minimum to the maximum (999 without one); none when the format's
// volume cannot be edited, has no minimum, or its minimum lies above its maximum.
std::vector<std::int64_t> volumesOffered(const PriceRow& row)
{
    std::vector<std::int64_t> volumes;
    if (!row.isVolumeEditable || !row.minimumVolume)
        return volumes;
    const std::int64_t minimum = *row.minimumVolume;
    const std::int64_t maximum = row.maximumVolume.value_or(largestVolumeWithoutMaximum);
    // Must come before the unsigned subtraction, where a minimum of 5 and a maximum of 4 would
    // wrap round to an enormous span.
    if (minimum > maximum)
        return volumes;
    // Counted from the minimum, unsigned: the ends may lie as far apart as 64 bits allow.
    const std::uint64_t span = static_cast<std::uint64_t>(maximum) - static_cast<std::uint64_t>(minimum);
    // The span is capped before the 1 is added, so that even the widest 64-bit span cannot wrap to
    // a count of 0. From 10 to 12 the span is 2 and the count 3; a span of 5000 or more gives
    // 5000.
    const std::uint64_t count = std::min(span, mostVolumesOffered - 1) + 1;
    // An uncut count is span + 1, so this holds only when the cap has shortened the list.
    if (count <= span)
        std::clog << "The catalogue offers volumes from " << minimum << " to " << maximum << " cl for " << row.brandName
                  << " - " << row.productName << "; the picker shows the first " << count << std::endl;
    volumes.reserve(count);
    for (std::uint64_t offset = 0; offset < count; ++offset)
        volumes.push_back(static_cast<std::int64_t>(static_cast<std::uint64_t>(minimum) + offset));
    return volumes;
}

std::string rangeText(const PriceRow& row)
{
    std::string text;
    if (row.minimumVolume)
        text = "Mín: " + std::to_string(*row.minimumVolume) + " cl";
    if (row.maximumVolume)
        text += (text.empty() ? "" : "     ") + std::string("Máx: ") + std::to_string(*row.maximumVolume) + " cl";
    return text;
}

}

void VolumeEditorViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    // Read once for all the frames below: a root 320 wide gives controls 280 wide, with 20 free on
    // each side.
    const double width = root.bounds().size.width;

    auto format = root.add<ui::Label>("formatLabel");
    format->setFrame({20, 40, width - 40, 30});
    format->setTextAlignment(ui::TextAlignment::center);
    formatLabel = format;

    auto picker = root.add<ui::PickerView>("volumePickerView");
    picker->setFrame({20, 90, width - 40, 216});
    picker->setDataSource(this);
    picker->setDelegate(this);
    volumePickerView = picker;

    auto range = root.add<ui::Label>("quantityRangeLabel");
    range->setFrame({20, 320, width - 40, 30});
    range->setTextAlignment(ui::TextAlignment::center);
    quantityRangeLabel = range;

    auto save = root.add<ui::Button>("saveChangeButton");
    save->setTitle("Guardar");
    save->setFrame({20, 370, width - 40, 44});
    save->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { saveChangeAction(); });

    auto close = root.add<ui::Button>("closeButton");
    close->setTitle("Cancelar");
    close->setFrame({20, 424, width - 40, 44});
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { closeAction(); });
}

void VolumeEditorViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Needs the labels and the picker that `loadView` has put in the outlets.
    setupVolumes();
}

void VolumeEditorViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (!product || !product->volume || !possibleVolumes)
        return;
    const auto found = std::find(possibleVolumes->begin(), possibleVolumes->end(), *product->volume);
    // The 1 added skips the "Vacío" row: with 10, 11 and 12 offered, a stored 11 has index 1 and
    // is selected as row 2. A stored volume that is not offered leaves the selection untouched.
    if (found != possibleVolumes->end())
        volumePickerView->selectRow(static_cast<int>(found - possibleVolumes->begin()) + 1, 0, false);
}

void VolumeEditorViewController::setupVolumes()
{
    // Without a product a default row stands in, so the labels and the list are still filled by
    // the same path.
    const PriceRow row = product.value_or(PriceRow{});
    formatLabel->setText(row.brandName + " - " + row.productName);
    // Replaced before the reload below, because the picker's row count and row labels are both
    // taken from this list.
    possibleVolumes = volumesOffered(row);
    quantityRangeLabel->setText(rangeText(row));
    volumePickerView->reloadAllComponents();
}

// ---- Actions ----

void VolumeEditorViewController::saveChangeAction()
{
    // An absent volume is a valid choice here: it is how "Vacío" reaches the handler.
    const std::optional<std::int64_t> volume = volumeAtRow(volumePickerView->selectedRow(0));
    // Evaluated left to right: without a product or a handler nothing is called, and the save
    // counts as failed, which shows the alert.
    const bool stored = product && changeVolumeHandler && changeVolumeHandler(volume, *product);
    if (stored) {
        dismiss(true);
        return;
    }
    showAlertWithOptions(*this, "Atención", "No se ha podido guardar el cambio.", "Aceptar", {});
}

void VolumeEditorViewController::closeAction()
{
    dismiss(true);
}

std::optional<std::int64_t> VolumeEditorViewController::volumeAtRow(int row) const
{
    // Row 0 and negative rows have no volume. With three volumes, rows 1 to 3 map to indexes 0 to
    // 2 and row 4 gives nothing.
    if (row < 1 || !possibleVolumes || row > static_cast<int>(possibleVolumes->size()))
        return std::nullopt;
    return (*possibleVolumes)[static_cast<std::size_t>(row - 1)];
}

// ---- Picker ----

int VolumeEditorViewController::numberOfComponents(ui::PickerView& picker)
{
    // Runs each time the picker asks this question, so the painting has to bear repeated calls.
    paintSelectionLines(picker);
    return 1;
}

int VolumeEditorViewController::numberOfRows(ui::PickerView&, int)
{
    // The extra row is "Vacío", so the picker has one row even before the list exists or when it
    // is empty.
    return static_cast<int>(possibleVolumes ? possibleVolumes->size() : 0) + 1;
}

std::shared_ptr<ui::View> VolumeEditorViewController::pickerViewForRow(ui::PickerView&, int row, int,
    std::shared_ptr<ui::View> reusingView)
{
    const auto volume = volumeAtRow(row);
    return pickerRowLabel(std::move(reusingView), volume ? std::to_string(*volume) + " cl" : "Vacío", 19);
}

// The picker's selection lines (its subviews less than a point high) are drawn in green. Each
// line is painted once, however often the picker asks for its components.
void VolumeEditorViewController::paintSelectionLines(ui::PickerView& picker)
{
    // Collected first and painted afterwards, because adding overlays inside the loop would change
    // the subviews being walked.
    std::vector<std::shared_ptr<ui::View>> lines;
    for (const auto& subview : picker.subviews()) {
        // An overlay takes the frame of its line and is just as thin, so only its identifier keeps
        // it from being painted as a line itself.
        if (subview->frame().size.height >= 1.0 || subview->identifier() == selectionLineColourIdentifier)
            continue;
        // Equal frames are the only link between an overlay and its line.
        const bool painted = std::any_of(picker.subviews().begin(), picker.subviews().end(), [&](const auto& other) {
            return other->identifier() == selectionLineColourIdentifier && other->frame() == subview->frame();
        });
        if (!painted)
            lines.push_back(subview);
    }
    for (const auto& line : lines) {
        auto colour = std::make_shared<ui::View>(selectionLineColourIdentifier);
        colour->setBackgroundColor(selectionGreen);
        colour->setFrame(line->frame());
        picker.addSubview(colour);
        // Pinned to the line's four edges, activated together.
        for (const char* edge : {"top", "bottom", "left", "right"}) {
            auto constraint = std::make_shared<ui::LayoutConstraint>(std::string(selectionLineColourIdentifier) + "." + edge, 0);
            constraint->setActive(true);
            colour->addConstraint(constraint);
        }
    }
}
