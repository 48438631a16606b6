#include <gtest/gtest.h>

#include <ostream>

#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/store/DeviceHome.h"
#include "orders/store/NamedDrafts.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;

SaveBrochuresOrder menuOf(const OrderIdentity& identity, BrochureType kind = BrochureType::chalkboard, std::string pold = "100400")
{
    SaveBrochuresOrder order;
    order.menu.orderType = kind;
    order.menu.customer.pold = std::move(pold);
    order.menu.customer.name = "Taberna";
    setOrderIdentity(order, identity);
    return order;
}

// An order's identity once it names its bar and kind, as an editor's does.
OrderIdentity orderFor(BrochureType kind = BrochureType::chalkboard, std::string pold = "100400")
{
    OrderIdentity identity;
    identity.setKind(*orderKindOf(menuOf(identity, kind)));
    identity.setBar({ std::move(pold), "Taberna" });
    return identity;
}

enum class Outcome { editors, files, deliberateCopy };

struct KeptAs {
    const char* what;
    std::optional<std::string> heldName;
    enum class File { none, editorsOrder, anotherOrder, anotherOrderOfAnotherKind } file;
    Outcome outcome;
};

void PrintTo(const KeptAs& row, std::ostream* out)
{
    *out << row.what;
}

// Which order the editor's draft is once kept as "A", by the name the editor holds and the file
// already kept as "A".
const KeptAs keptAsCases[] = {
    { "UnderTheHeldName", "A", KeptAs::File::none, Outcome::editors },
    { "ByAnEditorThatHoldsNoName", std::nullopt, KeptAs::File::none, Outcome::editors },
    { "UnderANewName", "B", KeptAs::File::none, Outcome::deliberateCopy },
    { "OverAFileWithTheEditorsOrder", "B", KeptAs::File::editorsOrder, Outcome::editors },
    { "OverAnotherOrdersFile", "B", KeptAs::File::anotherOrder, Outcome::files },
    { "OverAnotherOrdersFileUnderTheHeldName", "A", KeptAs::File::anotherOrder, Outcome::files },
    { "OverAnotherOrdersFileByAnEditorThatHoldsNoName", std::nullopt, KeptAs::File::anotherOrder, Outcome::files },
    { "OverAFileOfAnotherKind", "B", KeptAs::File::anotherOrderOfAnotherKind, Outcome::files },
};

class IdentityKeptAsTest : public ::testing::TestWithParam<KeptAs> {
protected:
    testsupport::DeviceHome home;
    OrderDiskManager store;
};

TEST_P(IdentityKeptAsTest, IsTheFilesOrderOverAFileAndACopyOnlyUnderANameNoFileHolds)
{
    const KeptAs& row = GetParam();
    const OrderIdentity editor = orderFor();
    const SaveBrochuresOrder kept = menuOf(editor);
    std::optional<OrderIdentity> file;
    if (row.file == KeptAs::File::editorsOrder)
        file = editor;
    else if (row.file == KeptAs::File::anotherOrder)
        file = orderFor();
    else if (row.file == KeptAs::File::anotherOrderOfAnotherKind)
        file = orderFor(BrochureType::wineA4);
    if (file) {
        file->copy = makeOrderCopy();   // kept from another editing copy
        const BrochureType kind = row.file == KeptAs::File::anotherOrderOfAnotherKind ? BrochureType::wineA4 : BrochureType::chalkboard;
        ASSERT_TRUE(store.saveNew("A", menuOf(*file, kind), Folder::draft));
    }

    const OrderIdentity identity = identityKeptAs(store, editor, kept, "A", row.heldName);
    SaveBrochuresOrder written = kept;
    setOrderIdentity(written, identity);
    switch (row.outcome) {
    case Outcome::editors:
        EXPECT_EQ(identity, editor);
        break;
    case Outcome::files: {
        // The file's order, as the kept kind of document: the file's copy, its draft's key for the kind.
        OrderIdentity asKept = *file;
        asKept.setKind(*orderKindOf(kept));
        EXPECT_EQ(orderKeyOf(written), asKept.key);
        EXPECT_NE(orderKeyOf(written), orderKeyOf(kept));
        EXPECT_EQ(identity.copy, file->copy);
        EXPECT_EQ(identity.bar, file->bar);
        break;
    }
    case Outcome::deliberateCopy:
        EXPECT_NE(orderKeyOf(written), orderKeyOf(kept));
        EXPECT_NE(identity.copy, editor.copy);
        EXPECT_EQ(identity.bar, editor.bar);
        EXPECT_EQ(orderKindOf(written), orderKindOf(kept));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(NamedDrafts, IdentityKeptAsTest, ::testing::ValuesIn(keptAsCases),
    [](const ::testing::TestParamInfo<KeptAs>& info) { return std::string(info.param.what); });

// Kept over the file of another bar's order, the draft is that file's draft for the bar it names now:
// the key the file's draft had for that bar, which the questions of that bar's sends know.
TEST(IdentityKeptAs, OverAnotherBarsFileIsThatDraftsOrderForTheKeptBar)
{
    testsupport::DeviceHome home;
    OrderDiskManager store;
    OrderIdentity file = orderFor(BrochureType::chalkboard, "100200");
    file.setBar({ "100400", "Taberna" });
    const OrderKey forTheKeptBar = file.key;
    file.setBar({ "100200", "Taberna" });
    ASSERT_TRUE(store.saveNew("A", menuOf(file, BrochureType::chalkboard, "100200"), Folder::draft));

    const SaveBrochuresOrder kept = menuOf(orderFor());
    const OrderIdentity identity = identityKeptAs(store, orderFor(), kept, "A", std::optional<std::string>("B"));
    EXPECT_EQ(identity.key, forTheKeptBar);
    EXPECT_EQ(identity.bar->pold, "100400");
}

}
