/*
 * Checks how a SellingSheetOrder is read from and written to JSON, how it reports its own
 * mistakes, and how it gets a file name when stored. The document tests start from the JSON text
 * in sentSheet, decode it with decoded, and compare fields, error paths or the text written back.
 * The validation tests change one valid sheet at a time and compare the complete message text. The
 * file name tests run against a store on a test device home, with a fixed moment in place of the
 * clock, so that the expected names can be written out.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/JSONCoders.h"
#include "models/SellingSheet.h"
#include "network/RequestBody.h"
#include "orders/store/DeviceHome.h"
#include "sellingsheet/SellingSheetModel.h"

namespace {

namespace fs = std::filesystem;
using Folder = OrderDiskManager::DirectoryName;

// A sheet as the server lists it: every key, a second bottle on one module.
constexpr const char* sentSheet = R"({"id":77,"save":true,"token":"tk-77","created_at":"2024-05-02 10:11:12","style_id":401,
    "name_order":"Bar Sol","title":"Ofertas","sub_title":"Mayo","taxes_included":true,"date_from":"2024-05-01",
    "date_to":"2024-05-31","include_logo_zuz":false,"distribution_logo_url":"https://cdn.test/logo.png",
    "show_one_module_per_page":true,"url_pdf":"https://cdn.test/77.pdf","email_to_send1":"a@bar.es",
    "items":[{"id":1,"code_promotion":"P1","position":0,"product1_id":1001,"product1_box":3,"product2_id":1003,
    "product2_box":1,"price":42.5},{"id":2,"position":1,"product1_id":1003,"product1_box":2,"price":30}],"extra":"ignored"})";

// A failed decode is recorded with its description and an empty sheet is returned, so the calling
// test goes on and reports its other mismatches instead of reading the value of a failed result.
SellingSheetOrder decoded(const std::string& text)
{
    auto result = makeJSONDecoder().decode<SellingSheetOrder>(text);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().describe());
    return result.ok() ? result.value() : SellingSheetOrder {};
}

// Builds a catalogue section in which just the two lengths are set. With limits(10, 5) a title may
// have ten characters and a subtitle five.
SellingSheet limits(std::int64_t title, std::int64_t subtitle)
{
    SellingSheet section;
    section.validations.titleLength = title;
    section.validations.subtitleLenth = subtitle;
    return section;
}

TEST(SellingSheetDocument, TheEmptySheetWritesItsTextsPresentAndEmpty)
{
    // Each new sheet is an order of its own, with the key it keeps on the device.
    SellingSheetOrder sheet = SellingSheetOrder::emptySheet();
    ASSERT_TRUE(orderKeyOf(sheet));
    // A second call to emptySheet gives another key, so two sheets that are otherwise equal remain
    // two orders.
    EXPECT_NE(orderKeyOf(sheet), orderKeyOf(SellingSheetOrder::emptySheet()));
    // The key changes with each empty sheet, so the device part is cleared before the text is
    // compared with a fixed string.
    sheet.deviceOnly.reset();
    // The comparison covers the complete text, so key order counts too. The texts are written as
    // "" and not left out, while url_pdf, which an empty sheet does not have, is missing.
    EXPECT_EQ(makeJSONEncoder().encode(sheet),
        R"({"id":0,"save":true,"token":"","created_at":"","style_id":0,"name_order":"","title":"","sub_title":"",)"
        R"("taxes_included":false,"date_from":"","date_to":"","include_logo_zuz":false,"distribution_logo":"",)"
        R"("distribution_logo_url":"","free_text":"","show_one_module_per_page":false,"email_to_send1":"",)"
        R"("email_to_send2":"","email_to_send3":"","items":[]})");
}

TEST(SellingSheetDocument, ASentSheetReadsWithoutSaveAndWritesBackWhatItHolds)
{
    const SellingSheetOrder sheet = decoded(sentSheet);
    EXPECT_EQ(sheet.identifier, 77);
    // The source says "save":true, yet nothing is held after reading.
    EXPECT_FALSE(sheet.save.has_value());
    EXPECT_EQ(sheet.PDFURL->absoluteString(), "https://cdn.test/77.pdf");
    EXPECT_FALSE(sheet.distributionLogo.has_value());
    EXPECT_FALSE(sheet.emailToSend2.has_value());
    ASSERT_EQ(sheet.items.size(), 2u);
    // The values follow the order id, promotion code, position, first product and boxes, second
    // product and boxes, price.
    EXPECT_EQ(sheet.items[0], (SellingSheetOrder::Item { 1, "P1", 0, 1001, 3, 1003, 1, 42.5 }));
    EXPECT_EQ(sheet.items[1], (SellingSheetOrder::Item { 2, std::nullopt, 1, 1003, 2, std::nullopt, std::nullopt, 30 }));

    // Absent values stay out: no "save", no second bottle on the second module.
    EXPECT_EQ(makeJSONEncoder().encode(sheet),
        R"({"id":77,"token":"tk-77","created_at":"2024-05-02 10:11:12","style_id":401,"name_order":"Bar Sol","title":"Ofertas",)"
        R"("sub_title":"Mayo","taxes_included":true,"date_from":"2024-05-01","date_to":"2024-05-31","include_logo_zuz":false,)"
        R"("distribution_logo_url":"https://cdn.test/logo.png","show_one_module_per_page":true,"url_pdf":"https://cdn.test/77.pdf",)"
        R"("email_to_send1":"a@bar.es","items":[{"id":1,"code_promotion":"P1","position":0,"product1_id":1001,"product1_box":3,)"
        R"("product2_id":1003,"product2_box":1,"price":42.5},{"id":2,"position":1,"product1_id":1003,"product1_box":2,"price":30}]})");
    // The written text has neither "save" nor "extra", and still decodes to an equal sheet, so
    // nothing the sheet holds is lost on the way.
    EXPECT_EQ(decoded(*makeJSONEncoder().encode(sheet)), sheet);
}

TEST(SellingSheetDocument, TheUploadBodyCarriesSave)
{
    SellingSheetOrder sheet = decoded(sentSheet);
    // Decoding leaves save empty and an empty save is not written, so it has to be set before the
    // body is built.
    sheet.save = false;
    const std::string body = toJSONData(sheet).value();
    // The body puts spaces around the colon, unlike the compact text of makeJSONEncoder, and the
    // search text has to match that.
    EXPECT_NE(body.find("\"save\" : false"), std::string::npos) << body;
}

// Each case swaps one fragment of sentSheet and expects the decode to fail at exactly the path
// named in the case. The same broken text is then put behind a good sheet in a list, where one bad
// entry is enough to fail the list.
TEST(SellingSheetDocument, ABrokenSheetIsNoSheetAndBreaksTheWholeList)
{
    struct Case {
        std::string from, to, where;
    };
    // The cases cover a missing key, a value of the wrong type, null for a required text, a number
    // for a boolean and an address that does not parse. Indexes in paths count from zero: removing
    // the price of the second item gives items[1].price.
    const Case cases[] = {
        {R"("token":"tk-77",)", "", "token"},
        {R"("id":77)", R"("id":"77")", "id"},
        {R"("title":"Ofertas")", R"("title":null)", "title"},
        {R"("taxes_included":true)", R"("taxes_included":1)", "taxes_included"},
        {R"("https://cdn.test/77.pdf")", R"("no es una dirección")", "url_pdf"},
        {R"(,"price":30)", "", "items[1].price"},
        {R"("product2_box":1)", R"("product2_box":"1")", "items[0].product2_box"},
    };
    for (const Case& c : cases) {
        std::string text = sentSheet;
        const std::size_t at = text.find(c.from);
        // Stops when a fragment no longer occurs in sentSheet; replacing at npos would throw.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        auto sheet = makeJSONDecoder().decode<SellingSheetOrder>(text);
        ASSERT_FALSE(sheet.ok()) << c.where;
        EXPECT_EQ(sheet.error().path, c.where);
        auto list = makeJSONDecoder().decode<SellingSheetOrderListResponse>(R"({"orders":[)" + std::string(sentSheet) + "," + text + "]}");
        EXPECT_FALSE(list.ok()) << c.where;
    }
    // "save" is never read, whatever it holds; an optional null is no value.
    std::string text = sentSheet;
    // The 11 is the length of "save":true with its quotes.
    text.replace(text.find(R"("save":true)"), 11, R"("save":"sí","sub_title":null)");
    EXPECT_FALSE(decoded(text).save.has_value());

    // An empty list is a valid reply, but the "orders" key itself is required.
    EXPECT_TRUE(makeJSONDecoder().decode<SellingSheetOrderListResponse>(R"({"orders":[]})")->orders.empty());
    EXPECT_FALSE(makeJSONDecoder().decode<SellingSheetOrderListResponse>("{}").ok());
}

TEST(SellingSheetValidation, ReportsEachProblemInItsOrder)
{
    struct Case {
        std::function<void(SellingSheetOrder&)> change;
        std::string expected;
    };
    // With limits(10, 5), "Cañas fría" has 10 characters in 12 bytes and passes, and "Cañas frías"
    // has 11 and fails. An accent sent as a separate code point counts together with its letter. A
    // title of spaces is not empty. Dates are compared only when both are filled in, and one
    // address in any of the three fields is enough.
    const Case cases[] = {
        {[](SellingSheetOrder&) {}, ""},
        {[](SellingSheetOrder& s) { s.title = s.orderName = ""; s.emailToSend1 = ""; },
            "El título está vacío.\nEl nombre de la hoja está vacío.\nIntroduce al menos una dirección de email.\n"},
        // Ten user-perceived characters pass a limit of ten, whatever their bytes; eleven do not.
        {[](SellingSheetOrder& s) { s.title = "Cañas frías"; }, "El título está vacío o se ha excedido el número de caracteres posibles.\n"},
        {[](SellingSheetOrder& s) { s.title = "Cañas fría"; }, ""},
        {[](SellingSheetOrder& s) { s.title = "Cafe\xCC\x81s ya!!"; }, ""},
        {[](SellingSheetOrder& s) { s.title = "   "; }, ""},
        {[](SellingSheetOrder& s) { s.subtitle = "123456"; }, "Subtítulo demasiado largo.\n"},
        {[](SellingSheetOrder& s) { s.subtitle = "12345"; }, ""},
        {[](SellingSheetOrder& s) { s.subtitle.reset(); }, ""},
        {[](SellingSheetOrder& s) { s.fromDate = "2024-05-10"; s.toDate = "2024-05-01"; }, "La fecha de inicio es posterior a la de entrega.\n"},
        {[](SellingSheetOrder& s) { s.fromDate = s.toDate = "2024-05-01"; }, "La fecha de inicio es igual a la de entrega.\n"},
        {[](SellingSheetOrder& s) { s.fromDate = "2024-05-01"; s.toDate = ""; }, ""},
        {[](SellingSheetOrder& s) { s.emailToSend1 = ""; s.emailToSend3 = "c@bar.es"; }, ""},
        {[](SellingSheetOrder& s) { s.emailToSend1.reset(); s.emailToSend2.reset(); s.emailToSend3.reset(); },
            "Introduce al menos una dirección de email.\n"},
    };
    for (const Case& c : cases) {
        // Every case gets a fresh sheet that is valid as it stands, so the expected text comes
        // from that case's change alone.
        SellingSheetOrder sheet = SellingSheetOrder::emptySheet();
        sheet.title = "Ofertas";
        sheet.orderName = "Bar Sol";
        sheet.subtitle = "Mayo";
        sheet.emailToSend1 = "a@bar.es";
        c.change(sheet);
        EXPECT_EQ(sheet.validationErrors(limits(10, 5)), c.expected) << sheet.title << "|" << sheet.subtitle.value_or("<none>");
    }
}

// Both texts have 200 characters and neither is reported, while the checks that need no limits
// still run.
TEST(SellingSheetValidation, WithoutTheCatalogueSectionLengthsAreNotChecked)
{
    SellingSheetOrder sheet = SellingSheetOrder::emptySheet();
    sheet.title = std::string(200, 'x');
    sheet.subtitle = std::string(200, 'x');
    EXPECT_EQ(sheet.validationErrors(std::nullopt), "El nombre de la hoja está vacío.\nIntroduce al menos una dirección de email.\n");
}

// The home is declared before the store, so it is constructed first and destroyed last.
class DraftFileNameTest : public ::testing::Test {
protected:
    // 5 March 2024, 17:42:09, device time.
    static std::chrono::system_clock::time_point moment()
    {
        // tm counts years from 1900 and months from zero, so 124 and 2 mean March 2024.
        std::tm local {};
        local.tm_year = 124;
        local.tm_mon = 2;
        local.tm_mday = 5;
        local.tm_hour = 17;
        local.tm_min = 42;
        local.tm_sec = 9;
        // A negative value lets mktime work out whether summer time applies; a wrong fixed value
        // could move the hour in the expected name.
        local.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&local));
    }

    fs::path drafts() const { return store.ordersDirectoryURL() / "draft_orders" / "SellingSheetOrder"; }

    testsupport::DeviceHome home;
    OrderDiskManager store;
};

TEST_F(DraftFileNameTest, SheetsStoredWithinOneSecondGetDistinctFiles)
{
    SellingSheetOrder first = SellingSheetOrder::emptySheet();
    first.orderName = "Bar Sol";
    SellingSheetOrder second = first;
    second.orderName = "Bar Sol (copia)";

    // The call also stores the sheet, which is why the next one, for the same second, finds the
    // name taken and gets (1).
    EXPECT_EQ(makeOrderFileName(store, first, Folder::draft, moment()).name, "2024-03-05-17-42-09.vdo");
    EXPECT_EQ(makeOrderFileName(store, second, Folder::draft, moment()).name, "2024-03-05-17-42-09(1).vdo");
    EXPECT_EQ(store.load<SellingSheetOrder>("2024-03-05-17-42-09.vdo", Folder::draft)->orderName, "Bar Sol");
    EXPECT_EQ(store.load<SellingSheetOrder>("2024-03-05-17-42-09(1).vdo", Folder::draft)->orderName, "Bar Sol (copia)");
    // Names are compared within one folder, so the outbox can use the plain name again.
    EXPECT_EQ(makeOrderFileName(store, first, Folder::outbox, moment()).name, "2024-03-05-17-42-09.vdo");
}

TEST_F(DraftFileNameTest, NothingStoredGivesNoName)
{
    fs::remove_all(drafts());
    // A plain file now stands where the folder should be, so storing fails and the name comes back
    // empty. The temporary stream closes at the end of this statement, before the call below.
    std::ofstream(drafts()) << "not a folder";
    EXPECT_EQ(makeOrderFileName(store, SellingSheetOrder::emptySheet(), Folder::draft, moment()).name, "");
}

}
