// The claim screen and the brand-QR re-print screen, reached from the all-orders screen's sent rows.
#include "ordermanagement/OrdersScreenFixture.h"

#include "app/AppDelegate.h"
#include "ordermanagement/ClaimOrderViewController.h"
#include "ordermanagement/DemandBrandQrController.h"
#include "ui/RoundedUITextView.h"

namespace {

using namespace orderstest;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Drives both forms the way a user does: a test opens the list, claim() or demand() taps an
// order's button and hands back the form on top, and run() taps, types and picks on it. The canned
// replies and the four sent orders, 57 to 60, are in place before the list opens; a test that
// needs another answer replaces a reply later.
class ClaimAndDemandTest : public OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        // Each order covers one way the QR form can start: 57 names item 55 on support 2, 58 is a
        // menu with support 1 and no item, 59 names item 99, which its family does not offer, and
        // 60 is a wineA4 with neither.
        replyWithList({brochureRecord(57, 9, R"(,"pdv":"Bar Sol","brand_qr_id":55,"brand_qr_type":2)"),
            brochureRecord(58, 9, R"(,"brand_qr_type":1)", "05-03-2024 10:15:00", true, BrochureType::menu),
            brochureRecord(59, 9, R"(,"brand_qr_id":99)"), brochureRecord(60, 9, "", "05-03-2024 10:15:00", true, BrochureType::wineA4)});
        server.reply("POST", claimPath, 200, R"({"msg":"Reclamación registrada."})");
        server.reply("POST", demandPath, 200, R"({"msg":"Solicitud registrada.","can_demand_qr":false,"order_state_id":9,"order_state_name":"Entregado"})");
    }

    // The sent row of the order number.
    int rowOf(std::int64_t id) const
    {
        for (std::size_t index = 0; index < screen->sentBrochureOrders->size(); ++index) {
            if ((*screen->sentBrochureOrders)[index].id == id)
                return static_cast<int>(index);
        }
        // The failure is recorded but the test goes on with row 0, so later expectations may fail
        // as a consequence of this one.
        ADD_FAILURE() << "no order " << id;
        return 0;
    }

    // Needs open() first, because rowOf() reads the list on screen. The form belongs to the
    // navigation, so use the reference only while the form is still shown.
    ClaimOrderViewController& claim(std::int64_t id)
    {
        run("tap claimOrderButton@0." + std::to_string(rowOf(id)));
        // This local hides the fixture's member of the same name, as the tests' own references do;
        // they write this->screen when they mean the list.
        auto* screen = dynamic_cast<ClaimOrderViewController*>(navigation->topViewController());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }

    DemandBrandQrController& demand(std::int64_t id)
    {
        run("tap demandQrOrderButton@0." + std::to_string(rowOf(id)));
        auto* screen = dynamic_cast<DemandBrandQrController*>(navigation->topViewController());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }

    // Pairs keep the order in which they were sent, so comparing the whole list checks field order
    // too, and a test can pick a field by position. Without any request the result is empty.
    Fields lastDemand() const
    {
        const auto requests = server.requestsTo(demandPath);
        return requests.empty() ? Fields{} : testsupport::decodeFields(requests.back().query);
    }
};

TEST_F(ClaimAndDemandTest, AClaimNeedsACommentAndGoesBackOnceAcknowledged)
{
    open();
    ClaimOrderViewController& screen = claim(57);
    EXPECT_EQ(screen.titleLabel->text(), "Nueva reclamación sobre el pedido 57 - Bar Sol");
    // Reading the alerts also consumes them, so the next call returns just those raised in
    // between.
    alerts();
    run("tap sendClaimButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atencion | Has de informar de un comentario. | Ok"});
    // The missing comment is refused on the device, before a request leaves.
    EXPECT_TRUE(server.requestsTo(claimPath).empty());
    run("alert Ok");

    // Blanks are a comment, sent as typed.
    screen.commentText->setText("   ");
    run("tap sendClaimButton");
    EXPECT_EQ(testsupport::decodeFields(server.requestsTo(claimPath).back().query), (Fields{{"order_id", "57"}, {"comment", "   "}}));
    EXPECT_EQ(screen.commentText->text(), "");
    EXPECT_EQ(alerts(), std::vector<std::string>{" | Reclamación registrada. | Continuar"});
    EXPECT_EQ(navigation->topViewController(), &screen) << "only the answer leaves the screen";
    // Counted with the acknowledgement still open, so the one extra request below can come only
    // from the return to the list.
    const std::size_t lists = listRequests().size();
    run("alert Continuar");
    EXPECT_EQ(navigation->topViewController(), this->screen.get());
    EXPECT_EQ(listRequests().size(), lists + 1) << "the list reloads as it comes back";
}

// Opened after a notification tap the screen has no navigation: the claim is shown over it and
// goes back to it the same way.
TEST_F(ClaimAndDemandTest, AClaimOverTheScreenOfANotificationGoesBackToIt)
{
    auto delegate = std::make_shared<AppDelegate>(manager, auth);
    ui::Application::shared().launch(delegate);
    delegate->openAllOrdersFromNotification();
    // Lets the launch and the list's loading finish; the row lookup below needs the orders to be
    // there.
    dispatch::runUntilIdle();
    // The fixture's member now points at the delegate's screen, since rowOf() searches whatever
    // list that member holds.
    screen = std::dynamic_pointer_cast<AllOrdersManagementViewController>(delegate->window->rootViewController()->shared_from_this());
    ASSERT_NE(screen, nullptr);
    // claim() would not do here: it looks for the form on top of the navigation, and this one is
    // presented over the list.
    run("tap claimOrderButton@0." + std::to_string(rowOf(57)));
    auto* claim = dynamic_cast<ClaimOrderViewController*>(screen->presentedViewController());
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(claim->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    run("type commentText No llegó");
    run("tap sendClaimButton");
    const std::size_t lists = listRequests().size();
    run("alert Continuar");
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(listRequests().size(), lists + 1);
}

TEST_F(ClaimAndDemandTest, AFailedClaimKeepsTheComment)
{
    open();
    ClaimOrderViewController& screen = claim(57);
    // Takes the place of the successful reply from SetUp, and must be set before the claim is
    // sent.
    server.reply("POST", claimPath, 500, R"({"msg":"Caído","errors":{"comment":["Demasiado largo."]}})");
    run("type commentText No llegó");
    alerts();
    run("tap sendClaimButton");
    const std::vector<std::string> shown = alerts();
    // Fatal, because the lines below index the first alert.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].starts_with("Atención. | ")) << shown[0];
    EXPECT_NE(shown[0].find("| Cancelar"), std::string::npos);
    EXPECT_EQ(screen.commentText->text(), "No llegó");
    EXPECT_TRUE(screen.veloView->isHidden());
}

TEST_F(ClaimAndDemandTest, TheQrFormOpensOnTheOrdersSupportAndItemWithTheFamilysItemsByPosition)
{
    open();
    DemandBrandQrController& screen = demand(57);
    EXPECT_EQ(screen.titleLabel->text(), "Selecciona las unidades que deséas imprimir nuevamente - 57 - Bar Sol");
    ASSERT_EQ(screen.brandQrs.size(), 2u);
    // Item 56 comes before 55, so the list follows the items' positions and not their numbers.
    EXPECT_EQ(screen.brandQrs[0].id, 56);
    EXPECT_EQ(screen.brandQrs[1].id, 55);
    // Support 2: wooden pieces, on the order's item.
    EXPECT_FALSE(screen.brandQrTypePicker->isHidden());
    // Support numbers start at 1 and picker rows at 0: support 2 is row 1.
    EXPECT_EQ(screen.brandQrTypePicker->selectedRow(0), 1);
    EXPECT_TRUE(screen.brandQrCarousel->isHidden());
    EXPECT_FALSE(screen.brandQrTacoCarousel->isHidden());
    EXPECT_TRUE(screen.brandQrQuantityTableStack->isHidden());
    EXPECT_FALSE(screen.brandQrQuantityTacoStack->isHidden());
    // Item 55 sits second in the list above, hence index 1.
    EXPECT_EQ(screen.brandQrTacoCarousel->currentItemIndex(), 1);
    EXPECT_EQ(screen.brandQrCarouselLabel->text(), "QR Álamo");
    EXPECT_EQ(screen.brandQrCarousel->valueForOption(ui::CarouselOption::visibleItems), 3);
    EXPECT_EQ(screen.brandQrCarousel->type(), ui::CarouselType::rotary);

    // The picker rows: the vinyls start with "0", the wooden pieces do not.
    EXPECT_EQ(screen.brandQrTypePicker->rowTitle(1, 0), "Tacos de madera");
    EXPECT_EQ(screen.brandQrQuantityTablePicker->numberOfRows(0), 3);
    EXPECT_EQ(screen.brandQrQuantityTablePicker->rowTitle(0, 0), "0");
    EXPECT_EQ(screen.brandQrQuantityTablePicker->rowTitle(1, 0), "5");
    EXPECT_EQ(screen.brandQrQuantityTacoPicker->numberOfRows(0), 2);
    EXPECT_EQ(screen.brandQrQuantityTacoPicker->rowTitle(0, 0), "4");
    auto label = std::dynamic_pointer_cast<ui::Label>(screen.brandQrQuantityTacoPicker->viewForRow(0, 0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font(), (ui::Font{"Montserrat-Regular", 17}));

    // Switching to the vinyls shows their carousel on the item the other one showed.
    run("pick brandQrTypePicker 0");
    EXPECT_FALSE(screen.brandQrCarousel->isHidden());
    EXPECT_EQ(screen.brandQrCarousel->currentItemIndex(), 1);
    run("carousel brandQrCarousel 0");
    EXPECT_EQ(screen.brandQrCarouselLabel->text(), "QR Ribera");
    run("pick brandQrTypePicker 1");
    // The position carries over in both directions: the vinyls' carousel was moved to 0, and the
    // wooden pieces' one follows when it is shown again.
    EXPECT_EQ(screen.brandQrTacoCarousel->currentItemIndex(), 0);
}

TEST_F(ClaimAndDemandTest, TheDemandSendsTheChosenSupportItemAndUnits)
{
    open();
    DemandBrandQrController& screen = demand(57);
    // Wooden pieces: only their units count.
    run("pick brandQrQuantityTacoPicker 1");
    run("type commentText Se rompieron");
    alerts();
    run("tap sendDemandButton");
    // Row 1 of the wooden pieces stands for 8 units; both vinyl quantities go as "0" instead of
    // being left out.
    EXPECT_EQ(lastDemand(), (Fields{{"order_id", "57"}, {"brand_qr_id", "55"}, {"type", "2"}, {"quantity_qr", "0"},
                                {"quantity_qr_circular", "0"}, {"quantity_qr_taco", "8"}, {"comment", "Se rompieron"}}));
    EXPECT_EQ(alerts(), std::vector<std::string>{" | Solicitud registrada. | Continuar"});
    // These two values come from the server's reply and are read while the form is still open
    // under its alert.
    EXPECT_FALSE(screen.canDemandQr);
    EXPECT_EQ(screen.orderStateName, "Entregado");
    EXPECT_TRUE(screen.veloView->isHidden());
    run("alert Continuar");
    EXPECT_EQ(navigation->topViewController(), this->screen.get());

    // Vinyls: the table and door units, whatever the wooden-piece picker shows.
    demand(57);
    run("pick brandQrTypePicker 0");
    run("pick brandQrQuantityTablePicker 2");
    run("pick brandQrQuantityDoorPicker 1");
    run("tap sendDemandButton");
    // Row 0 of the support picker is sent as type 1, and row 2 of the table picker as 10 units.
    EXPECT_EQ(lastDemand(), (Fields{{"order_id", "57"}, {"brand_qr_id", "55"}, {"type", "1"}, {"quantity_qr", "10"},
                                {"quantity_qr_circular", "1"}, {"quantity_qr_taco", "0"}, {"comment", ""}}));
}

TEST_F(ClaimAndDemandTest, AKindWithoutWoodenPiecesOffersOnlyTheVinyls)
{
    open();
    DemandBrandQrController& screen = demand(58);
    EXPECT_TRUE(screen.brandQrTypePicker->isHidden());
    EXPECT_FALSE(screen.brandQrCarousel->isHidden());
    EXPECT_EQ(screen.brandQrCarouselLabel->text(), "QR Ribera");
    run("tap sendDemandButton");
    // Position 2 of the sent fields is the support, and position 5 the wooden pieces' units.
    EXPECT_EQ(lastDemand()[2], (std::pair<std::string, std::string>{"type", "1"}));
    EXPECT_EQ(lastDemand()[5], (std::pair<std::string, std::string>{"quantity_qr_taco", "0"}));
    run("alert Continuar");

    // An item the family does not offer: the first one.
    DemandBrandQrController& unknown = demand(59);
    EXPECT_EQ(unknown.brandQrTacoCarousel->currentItemIndex(), 0);
    EXPECT_EQ(unknown.brandQrCarouselLabel->text(), "QR Ribera");
}

TEST_F(ClaimAndDemandTest, NothingIsSentWithoutAnItemOrAUnitListToChooseFrom)
{
    open();
    // Without the wine family's one item its menus offer nothing to print again.
    AppSingleton::shared().applicationInformation->brochures->brandQrs.pop_back();
    // Order 60 is the wine one, so its form opens with an empty item list.
    DemandBrandQrController& noItems = demand(60);
    EXPECT_TRUE(noItems.brandQrs.empty());
    alerts();
    run("tap sendDemandButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención. | No hay material QR de este tipo de carta que se pueda imprimir de nuevo. | Cancelar"});
    run("alert Cancelar");
    // The refusal leaves the form open; it has to be closed before another order's button can be
    // tapped in the list.
    run("tap closeButton");

    // Order 57 opens on the wooden pieces, so emptying their unit list alone is enough to block
    // its demand.
    AppSingleton::shared().applicationInformation->validations.lstMenuQrTacoQuantity.clear();
    demand(57);
    run("tap sendDemandButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención. | No hay unidades de tacos de madera que se puedan pedir. | Cancelar"});
    // Checked once at the end, this covers both refused demands.
    EXPECT_TRUE(server.requestsTo(demandPath).empty());
}

TEST_F(ClaimAndDemandTest, AFailedDemandKeepsTheForm)
{
    open();
    DemandBrandQrController& screen = demand(57);
    server.reply("POST", demandPath, 422, R"({"msg":"No","errors":{"a":["Uno."],"b":["Dos."]}})");
    run("type commentText Otra vez");
    alerts();
    run("tap sendDemandButton");
    // The texts under "errors" are shown one per line, and the reply's "msg" is left out.
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención. | Uno.\nDos. | Cancelar"});
    EXPECT_EQ(screen.commentText->text(), "Otra vez");
    EXPECT_EQ(screen.brandQrTypePicker->selectedRow(0), 1);
}

}
