/*
 * Runs a picker view against an in-memory source of wheels that also acts as its delegate. The
 * picker reads its counts and its titles or row views from that object, keeps one selected row per
 * wheel, and reports back the choices made through userSelect. The later tests derive from the
 * same source and supply views, so that a row's title has to be read out of a label or an image.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/PickerView.h"

namespace {

using uitest::Log;

class Sizes : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    // The empty second wheel is what gives the -1 and refusal cases below.
    std::vector<std::vector<std::string>> wheels{{"S", "M", "L"}, {}};
    Log log;
    int numberOfComponents(ui::PickerView&) override { return static_cast<int>(wheels.size()); }
    int numberOfRows(ui::PickerView&, int component) override
    {
        return static_cast<int>(wheels[static_cast<std::size_t>(component)].size());
    }
    std::optional<std::string> pickerTitleForRow(ui::PickerView&, int row, int component) override
    {
        return wheels[static_cast<std::size_t>(component)][static_cast<std::size_t>(row)];
    }
    void pickerDidSelectRow(ui::PickerView&, int row, int component) override
    {
        log.push_back(std::to_string(component) + ":" + std::to_string(row));
    }
};

TEST(PickerTest, SelectedRowIsMinusOneWhenEmptyAndOnlyTheUserReachesTheDelegate)
{
    // Declared before the picker, so the object behind the picker's raw pointers is destroyed
    // after it.
    Sizes sizes;
    auto picker = std::make_shared<ui::PickerView>();
    picker->setDataSource(&sizes);
    picker->setDelegate(&sizes);
    EXPECT_EQ(picker->selectedRow(0), 0);
    EXPECT_EQ(picker->selectedRow(1), -1);
    EXPECT_EQ(picker->selectedRow(7), -1);
    // Row 9 is past the end of a three-row wheel, so the selection is held at the last row, 2.
    picker->selectRow(9, 0);
    EXPECT_EQ(picker->selectedRow(0), 2);
    EXPECT_TRUE(sizes.log.empty());
    EXPECT_TRUE(picker->userSelect(1, 0));
    EXPECT_FALSE(picker->userSelect(0, 1));
    EXPECT_EQ(sizes.log, (Log{"0:1"}));
    EXPECT_EQ(picker->rowTitle(1, 0), "M");
    sizes.wheels[0].clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRow(0), -1);
}

TEST(PickerTest, RowViewsAreOfferedBackForReuse)
{
    struct Views : Sizes {
        int reused = 0;
        std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView&, int row, int, std::shared_ptr<ui::View> reusing) override
        {
            if (reusing)
                ++reused;
            // Casting a null pointer gives null, so a first request and a view of another type
            // both end in a new label.
            auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
            if (!label)
                label = std::make_shared<ui::Label>();
            label->setText("fila " + std::to_string(row));
            return label;
        }
    } views;
    auto picker = std::make_shared<ui::PickerView>();
    picker->setDataSource(&views);
    picker->setDelegate(&views);
    picker->reloadAllComponents();
    picker->reloadComponent(0);
    // One reuse for each of S, M and L; the empty wheel has no row to ask a view for.
    EXPECT_EQ(views.reused, 3);
    EXPECT_EQ(picker->rowTitle(2, 0), "fila 2");
}


TEST(PickerTest, ARowOfPicturesShowsWhatItsViewShows)
{
    struct Pictures : Sizes {
        std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView&, int row, int, std::shared_ptr<ui::View>) override
        {
            auto image = std::make_shared<ui::ImageView>();
            if (row == 1)
                image->setRequestedImageKey("logo-7");
            return image;
        }
    } pictures;
    pictures.wheels.pop_back();
    auto picker = std::make_shared<ui::PickerView>();
    picker->setDataSource(&pictures);
    picker->setDelegate(&pictures);
    // Row 0's image view was given no key, while row 1's names a picture not yet downloaded, hence
    // the two different texts.
    EXPECT_EQ(picker->rowTitle(0, 0), "sin imagen");
    picker->selectRow(1, 0);
    EXPECT_EQ(picker->consoleValue(), "clave logo-7 (sin descargar)");
}
}
