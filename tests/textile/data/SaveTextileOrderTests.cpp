/*
 * Pins down the JSON form of textile orders and how they are stored on disk. The tests decode and
 * encode order documents, upload answers and retrieved orders through the shared JSON coders,
 * often comparing exact text, so a change in key names, key order or strictness shows up here. A
 * retrieved order is also turned into a saveable document, which the last test loads into a draft
 * against a catalogue held in the application singleton. The store test and the catalogue test
 * point the device home at a temporary folder before they use the store or the draft.
 */
#include <gtest/gtest.h>

#include "common/JSONCoders.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/DeviceFolders.h"
#include "support/TestSupport.h"
#include "app/AppSingleton.h"
#include "textile/data/TextileIntermediateData.h"
#include "textile/document/TextileOrderResponses.h"

namespace {

using OrderRequestType = NetworkManager::OrderRequestType;

// Splices the argument in as raw JSON, so a caller can pass a number, a boolean, null or a string
// that carries its own quotes. The result must keep its opening brace at index 0, because one test
// inserts an extra key at index 1.
std::string documentWithSave(const std::string& save)
{
    return R"({"save":)" + save + R"(,"order":{"message":"Sol","application_type_id":8,"lines":[]}})";
}

TEST(TextileDocumentTest, SaveReadsAsARequestTypeOrABoolean)
{
    // An empty expectation means that decoding must fail. The booleans are a second spelling of
    // two of the numbers: true gives the same request as 1, and false the same as 2.
    const std::pair<std::string, std::optional<OrderRequestType>> cases[] = {
        {"1", OrderRequestType::sendToPrint},
        {"2", OrderRequestType::sendPreview},
        {"3", OrderRequestType::saveCloud},
        {"true", OrderRequestType::sendToPrint},
        {"false", OrderRequestType::sendPreview},
        {"7", std::nullopt},
        {R"("x")", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [save, expected] : cases) {
        const auto decoded = makeJSONDecoder().decode<SaveTextileOrder>(documentWithSave(save));
        // An assertion rather than an expectation, so the loop never reads through a result that
        // failed to decode. The raw value is streamed to tell which case broke.
        ASSERT_EQ(decoded.ok(), expected.has_value()) << save;
        if (expected) {
            EXPECT_EQ(decoded->save, *expected) << save;
        }
    }
    // A missing key is an error too; no request type is assumed in its place.
    EXPECT_FALSE(makeJSONDecoder().decode<SaveTextileOrder>(R"({"order":{"message":"","application_type_id":8,"lines":[]}})"));
}

TEST(TextileDocumentTest, WritesOnlyWhatIsPresentAndNeverTheSyncState)
{
    SaveTextileOrder order;
    order.save = OrderRequestType::saveCloud;
    order.orderInformation.message = "Sol";
    order.orderInformation.applicationType = ApplicationType::textilWine;
    // Set on purpose, so that its absence from the encoded text proves it is left out rather than
    // merely empty.
    order.syncState = OrderSyncState::cloud;
    const auto encoded = makeJSONEncoder().encode(order);
    ASSERT_TRUE(encoded);
    // Comparing the whole text fixes the key order, and shows that unset optional fields vanish
    // while an empty line list is still written as [].
    EXPECT_EQ(*encoded, R"({"save":3,"order":{"message":"Sol","application_type_id":21,"lines":[]}})");

    const auto decoded = makeJSONDecoder().decode<SaveTextileOrder>(*encoded);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->orderInformation.orderLines.empty());
    EXPECT_EQ(decoded->syncState, std::nullopt);
    // The sync state was lost on the way through JSON, so it has to be cleared here before the two
    // orders can compare equal.
    order.syncState.reset();
    EXPECT_EQ(*decoded, order);
}

TEST(TextileDocumentTest, AFullDocumentRoundTripsAndAPartialCustomerStaysPartial)
{
    // The keys stand in the order the encoder writes them, since the decoded document is encoded
    // again below and compared with this text character by character.
    const std::string text = R"({"save":1,"order":{"message":"Equipo","application_type_id":8,"typography_id":641,)"
                             R"("orderComment":"Urgente","lines":[{"textil_id":701,"quantity":4},{"textil_id":702,"quantity":6}]},)"
                             R"("customer":{"name":"Bar El Sol"},"name_archive_tablet":"Sol","id":77})";
    const auto decoded = makeJSONDecoder().decode<SaveTextileOrder>(text);
    ASSERT_TRUE(decoded) << decoded.error().describe();
    ASSERT_TRUE(decoded->customer);
    // Comparing with a customer that has just a name set also catches any other field the decoder
    // might fill in.
    SaveTextileOrder::Customer onlyName;
    onlyName.name = "Bar El Sol";
    EXPECT_EQ(*decoded->customer, onlyName);
    EXPECT_EQ(decoded->orderInformation.orderLines,
        (std::vector<SaveTextileOrder::Order::OrderLine>{{701, 4}, {702, 6}}));
    EXPECT_EQ(makeJSONEncoder().encode(*decoded), text);

    // A key named after the sync state is ignored; nothing is filled in by default.
    EXPECT_EQ(makeJSONDecoder().decode<SaveTextileOrder>(documentWithSave("1").insert(1, R"("syncState":"Nube",)"))->syncState,
        std::nullopt);
    // Each entry spoils one thing in an otherwise acceptable document: an unknown application
    // type, no message, a negative quantity, no quantity, and a customer id given as a string.
    const char* broken[] = {
        R"({"save":1,"order":{"message":"","application_type_id":99,"lines":[]}})",
        R"({"save":1,"order":{"application_type_id":8,"lines":[]}})",
        R"({"save":1,"order":{"message":"","application_type_id":8,"lines":[{"textil_id":1,"quantity":-2}]}})",
        R"({"save":1,"order":{"message":"","application_type_id":8,"lines":[{"textil_id":1}]}})",
        R"({"save":1,"order":{"message":"","application_type_id":8,"lines":[]},"customer":{"id":"7"}})",
    };
    for (const char* document : broken)
        EXPECT_FALSE(makeJSONDecoder().decode<SaveTextileOrder>(document)) << document;
}

TEST(TextileDocumentTest, UnitsBeyondWhatTravelsAreNotWritten)
{
    SaveTextileOrder order;
    // The quantity is 18446744073709551615, beyond what a signed 64-bit integer holds. Encoding
    // the whole order fails instead of writing a wrapped or shortened number.
    order.orderInformation.orderLines = {{701, std::numeric_limits<std::uint64_t>::max()}};
    EXPECT_EQ(makeJSONEncoder().encode(order), std::nullopt);
}

TEST(TextileDocumentTest, UploadAnswersReadAddressesStrictly)
{
    const auto empty = makeJSONDecoder().decode<SaveTextileOrderResponse>("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->urlPDF || empty->urlOrder || empty->orderId);

    // A null address reads the same as an absent one, whereas text that is not an address, as in
    // the last check, makes the whole answer fail.
    const auto full = makeJSONDecoder().decode<SaveTextileOrderResponse>(
        R"({"url_pdf":"https://velko.test/p.pdf","url_order":null,"order_id":1001})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->urlPDF->absoluteString(), "https://velko.test/p.pdf");
    EXPECT_FALSE(full->urlOrder);
    EXPECT_EQ(full->orderId, 1001);
    EXPECT_FALSE(makeJSONDecoder().decode<SaveTextileOrderResponse>(R"({"url_order":"no es una dirección"})"));
}

// Has no message key and a line for article 9999, so the conversion must supply an empty message
// and keep every line as it came.
const char* retrievedOrder = R"({"code":200,"msg":"OK","customer":{"id":501,"name":"Bar El Sol","pold":"100200"},
    "order":{"id":4242,"application_type_id":21,"token":"t1","fecha":"31-12-2023 10:00:00","estadoId":12,"estado":"Nube",
    "nota":"Para el lunes","pendiente":false,"name_archive_tablet":"Sol","typography_id":641,
    "lines":[{"textil_id":731,"quantity":12},{"textil_id":9999,"quantity":1}]}})";

TEST(TextileDocumentTest, ARetrievedOrderBecomesADocumentOfItsOwnKind)
{
    const auto answer = makeJSONDecoder().decode<RetrieveTextileOrderResponse>(retrievedOrder);
    ASSERT_TRUE(answer) << answer.error().describe();
    // The conversion renames as it copies: nota becomes the order comment, name_archive_tablet the
    // filename and the order's id the order identifier. The estado text "Nube" does not become a
    // sync state, which stays empty.
    const SaveTextileOrder document = answer->makeSaveTextileOrder();
    EXPECT_EQ(document.save, OrderRequestType::sendToPrint);
    EXPECT_EQ(document.orderInformation.message, "");   // the order had none
    EXPECT_EQ(document.orderInformation.applicationType, ApplicationType::textilWine);
    EXPECT_EQ(document.orderInformation.typographyId, 641);
    EXPECT_EQ(document.orderInformation.orderComment, "Para el lunes");
    EXPECT_EQ(document.orderInformation.orderLines, (std::vector<SaveTextileOrder::Order::OrderLine>{{731, 12}, {9999, 1}}));
    ASSERT_TRUE(document.customer);
    EXPECT_EQ(document.customer->id, 501);
    EXPECT_EQ(document.filename, "Sol");
    EXPECT_EQ(document.orderIdentifier, 4242);
    EXPECT_EQ(document.syncState, std::nullopt);

    std::string withoutDate = retrievedOrder;
    // Must match the fixture exactly, or find returns npos and erase throws. The trailing comma
    // goes too, so the remaining text is still valid JSON and the failure comes from the missing
    // date alone.
    const std::string date = R"("fecha":"31-12-2023 10:00:00",)";
    withoutDate.erase(withoutDate.find(date), date.size());
    EXPECT_FALSE(makeJSONDecoder().decode<RetrieveTextileOrderResponse>(withoutDate));
}

TEST(TextileDocumentTest, TheStoreKeepsTextileOrdersInTheirOwnFolder)
{
    testsupport::TemporaryFolder device;
    foundation::setDeviceHome(device.path());
    OrderDiskManager store;
    SaveTextileOrder order;
    order.orderInformation.message = "Sol";
    order.orderInformation.orderLines = {{701, 4}};
    order.syncState = OrderSyncState::savedLocally;
    using Folder = OrderDiskManager::DirectoryName;

    ASSERT_TRUE(store.saveNew("Sin enviar", order, Folder::outbox));
    EXPECT_TRUE(std::filesystem::exists(device.path() / "Documents/orders/outbox_orders/SaveTextileOrder/Sin enviar.vdo"));
    EXPECT_TRUE(store.fileExists<SaveTextileOrder>("Sin enviar", Folder::outbox));
    // The order type selects the subfolder, so the same name in the same outbox is not found for
    // another type.
    EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>("Sin enviar", Folder::outbox));
    // "Sin enviar" is already taken by the file saved above, so the next free name carries a
    // counter.
    EXPECT_EQ(store.freeUnsentOrderName<SaveTextileOrder>(Folder::outbox), "Sin enviar(1)");

    // Loading, listing and deleting use the name with its .vdo extension, while saving and the
    // existence check take it without.
    const auto loaded = store.load<SaveTextileOrder>("Sin enviar.vdo", Folder::outbox);
    ASSERT_TRUE(loaded);
    // The sync state set before saving does not come back from disk, so the order information is
    // compared on its own.
    EXPECT_EQ(loaded->syncState, std::nullopt);
    EXPECT_EQ(loaded->orderInformation, order.orderInformation);
    const auto files = store.listFiles<SaveTextileOrder>(Folder::outbox);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 1u);
    EXPECT_EQ(files->front().fileName, "Sin enviar.vdo");
    EXPECT_TRUE(store.deleteStoredOrderFile<SaveTextileOrder>("Sin enviar.vdo", Folder::outbox));
}

}

namespace {

// The local server's textile fixtures, as it serves them.
std::string serverFixture(const std::string& name)
{
    // Without the variable, the path is resolved from the working directory, which must then be
    // the source root.
    const char* source = std::getenv("VELKO_SOURCE_DIR");
    std::string text = testsupport::readFile(std::filesystem::path(source ? source : ".") / "tools/devserver/data" / name);
    // The first pair spells out its type because the list's element type is deduced from it; the
    // second is a bare braced pair.
    for (const auto& [placeholder, value] : {std::pair<std::string, std::string>{"{{BASE}}", "http://127.0.0.1:8765"}, {"{{ORDER_ID}}", "1001"}}) {
        // The search resumes where the replacement begins, so a value must not contain its own
        // placeholder or the loop would never end.
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

TEST(TextileDocumentTest, TheLocalServersFixturesFitTheCatalogueItServes)
{
    const auto upload = makeJSONDecoder().decode<SaveTextileOrderResponse>(serverFixture("save-textile-order.json"));
    ASSERT_TRUE(upload) << upload.error().describe();
    EXPECT_TRUE(upload->urlPDF && upload->urlOrder);
    EXPECT_EQ(upload->orderId, 1001);

    auto catalogue = makeJSONDecoder().decode<ApplicationInformation>(serverFixture("catalogue.json"));
    ASSERT_TRUE(catalogue) << catalogue.error().describe();
    const auto retrieved = makeJSONDecoder().decode<RetrieveTextileOrderResponse>(serverFixture("textile-order.json"));
    ASSERT_TRUE(retrieved) << retrieved.error().describe();

    testsupport::TemporaryFolder device;
    foundation::setDeviceHome(device.path());
    // Puts the served catalogue into state shared by the whole process before the draft loads; the
    // reset at the end keeps it from reaching later tests.
    AppSingleton::shared().applicationInformation = std::move(*catalogue);
    TextileIntermediateData draft;
    draft.load(retrieved->makeSaveTextileOrder());
    // Lines are counted through the sizes of each draft entry, since one entry can hold several:
    // entries with two sizes and one size stand for three lines.
    std::size_t units = 0;
    for (const auto& entry : draft.order)
        units += entry.sizes.size();
    EXPECT_EQ(units, retrieved->orderInformation.orderLineList.size());   // every line names a served article
    ASSERT_TRUE(draft.typographyIdentifier);
    EXPECT_TRUE(draft.selectTypography(*draft.typographyIdentifier));
    AppSingleton::shared().applicationInformation.reset();
}

}
