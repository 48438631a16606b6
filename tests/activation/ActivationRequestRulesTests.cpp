/*
 * Exercises the rules behind the activation request as plain functions, without opening a screen:
 * whether a party day and its hours are acceptable, what a field takes, how a value changes
 * between its shown and stored form, and which missing pieces are reported. The last tests follow
 * the order itself, from the empty one, through the figures a reply brings, to the one prepared
 * for a related request.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "activation/ActivationRequestRules.h"
#include "brochure/document/BrochureOrderResponses.h"
#include "platform/ui/PickerView.h"

namespace {

using namespace ui::calendar;

TEST(ActivationRulesTest, PartyDaysNeedTheNoticeCountedFromNow)
{
    // The 10th at 10:15; the calendar reports a tapped day as its start.
    const auto now = settingTime(startOfDay(Day{2030, 5, 10}), 10, 15);
    // The notice runs from the exact moment, not from midnight: 3 days after the 10th at 10:15 is
    // the 13th at 10:15, later than the start of the 13th, so the 14th is the first day accepted.
    // With 23 days the limit is 2 June at 10:15, which leaves 3 June.
    const struct {
        Day day;
        std::int64_t notice;
        PartyDateCheck expected;
    } cases[] = {
        {{2030, 5, 10}, 0, PartyDateCheck::beforeNow},   // today never
        {{2030, 4, 28}, 0, PartyDateCheck::beforeNow},
        {{2030, 5, 11}, 0, PartyDateCheck::accepted},
        {{2030, 5, 11}, 3, PartyDateCheck::tooSoon},
        {{2030, 5, 13}, 3, PartyDateCheck::tooSoon},
        {{2030, 5, 14}, 3, PartyDateCheck::accepted},
        {{2030, 6, 2}, 23, PartyDateCheck::tooSoon},
        {{2030, 6, 3}, 23, PartyDateCheck::accepted},
        {{2030, 5, 11}, -5, PartyDateCheck::accepted},
        {{2030, 5, 11}, 9'000'000'000'000, PartyDateCheck::tooSoon},
    };
    // The last row guards the arithmetic: 9'000'000'000'000 days, about 7.8e17 seconds, would
    // overflow 64 bits in milliseconds or finer, yet the answer has to be tooSoon and not a limit
    // wrapped into the past.
    for (const auto& c : cases)
        EXPECT_EQ(checkPartyDate(startOfDay(c.day), now, c.notice), c.expected) << c.day.month << "-" << c.day.day << " notice " << c.notice;
}

TEST(ActivationRulesTest, TimesAreOutOfOrderOnlyWhenBothAreSetAndTheStartIsNotEarlier)
{
    // Equal hours count as out of order. A dash, an empty text and 25:00 are not hours, so there
    // is nothing to compare and the answer is false.
    const struct {
        const char* start;
        const char* end;
        bool outOfOrder;
    } cases[] = {
        {"12:00", "12:00", true},
        {"13:00", "12:00", true},
        {"09:30", "12:00", false},
        {"-", "12:00", false},
        {"12:00", "-", false},
        {"", "12:00", false},
        {"25:00", "12:00", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timesOutOfOrder(c.start, c.end), c.outOfOrder) << c.start << " " << c.end;
}

TEST(ActivationRulesTest, FieldsAcceptWhatTheirKindReads)
{
    EXPECT_EQ(attributeInput(4), FieldInput::integer);
    EXPECT_EQ(attributeInput(3), FieldInput::decimal);
    EXPECT_EQ(attributeInput(1), FieldInput::anything);
    // Unfinished input has to pass, hence the empty text and "2,". 999999999999999999 fits in 64
    // bits but is refused: a double, exact for whole numbers only up to about 9.0e15, would turn
    // it into 1e18.
    const struct {
        FieldInput input;
        const char* text;
        bool accepted;
    } cases[] = {
        {FieldInput::integer, "", true},
        {FieldInput::integer, "12345", true},
        {FieldInput::integer, "12a", false},
        {FieldInput::integer, "2,5", false},
        // A number the formatter cannot read exactly would be sent as another one.
        {FieldInput::integer, "99999999999999999999", false},
        {FieldInput::integer, "999999999999999999", false},
        {FieldInput::decimal, "2,5", true},
        {FieldInput::decimal, "2,", true},
        {FieldInput::decimal, "x", false},
        {FieldInput::anything, "¿lo que sea?", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptsInput(c.input, c.text), c.accepted) << c.text;
}

// Why a key is refused, as the console says it: a second decimal separator is told as such, and a
// point where the comma is the separator is told apart (the keys after it would make another number).
TEST(ActivationRulesTest, ARefusedKeySaysWhy)
{
    using text::KeyRefusal;
    // A comma already in the text decides first: "2,5." is a second separator although the new key
    // is a point, while "2." is told as a point. An integer field has no separator, so there a
    // comma is just a wrong character.
    const struct {
        FieldInput input;
        const char* text;
        std::optional<KeyRefusal> refusal;
    } cases[] = {
        {FieldInput::decimal, "2,5", std::nullopt},
        {FieldInput::decimal, "2,5,", KeyRefusal::secondDecimalSeparator},
        {FieldInput::decimal, "2,,", KeyRefusal::secondDecimalSeparator},
        {FieldInput::decimal, "2,5.", KeyRefusal::secondDecimalSeparator},
        {FieldInput::decimal, "2.", KeyRefusal::decimalPoint},
        {FieldInput::decimal, ".", KeyRefusal::decimalPoint},
        {FieldInput::decimal, "2a", KeyRefusal::character},
        {FieldInput::integer, "2,", KeyRefusal::character},
        {FieldInput::integer, "2,5,", KeyRefusal::character},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inputRefusal(c.input, c.text), c.refusal) << c.text;
}

TEST(ActivationRulesTest, DecimalValuesTravelWithAPointAndShowWithAComma)
{
    // The type decides the conversion: 3 swaps comma and point, while 4 and 1 pass unchanged, so a
    // comma in free text survives.
    EXPECT_EQ(storedAttributeValue(3, "2,5"), "2.5");
    EXPECT_EQ(shownAttributeValue(3, "2.5"), "2,5");
    EXPECT_EQ(storedAttributeValue(4, "25"), "25");
    EXPECT_EQ(storedAttributeValue(1, "1,2"), "1,2");
    EXPECT_EQ(shownAttributeValue(1, "1.2"), "1.2");
}

TEST(ActivationRulesTest, FormatsMatchAnywhereAndABrokenOnePassesNothingAndIsLoggedOnce)
{
    EXPECT_TRUE(passesFieldValidation("^[0-9]{5}$", "28001"));
    EXPECT_FALSE(passesFieldValidation("^[0-9]{5}$", "280"));
    // ^ and $ hold at every line.
    EXPECT_TRUE(passesFieldValidation("^[0-9]{5}$", "calle\n28001"));

    std::ostringstream log;
    // The buffer is put back before the checks, because log is destroyed at the end of the test
    // and std::clog would keep pointing at it.
    std::streambuf* original = std::clog.rdbuf(log.rdbuf());
    const bool first = passesFieldValidation("([0-9", "abc");
    const bool second = passesFieldValidation("([0-9", "123");
    std::clog.rdbuf(original);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    const std::string told = log.str();
    EXPECT_NE(told.find("([0-9"), std::string::npos);
    // First and last occurrence at one position means the pattern was written once, although two
    // calls met it.
    EXPECT_EQ(told.find("([0-9"), told.rfind("([0-9"));
}

TEST(ActivationRulesTest, MissingPiecesAreListedInOrder)
{
    ActivationAttribute required{521, 4, 1, "Asistentes", "", true, std::nullopt};
    ActivationAttribute optional{522, 1, 2, "Notas", "", false, std::nullopt};
    ActivationAttribute second{523, 3, 3, "Litros", "", true, std::nullopt};
    const std::vector<ActivationAttribute> attributes{required, optional, second};

    const ActivationOrder empty = emptyActivationOrder();
    // Notas is optional and so is not listed. The dash stands for an hour not chosen, and no
    // newline follows the last message.
    EXPECT_EQ(activationValidationErrors(empty, "-", "-", attributes),
        "No hay seleccionada ninguna fecha.\n"
        "No hay seleccionada ninguna hora de inicio.\n"
        "No hay seleccionada ninguna hora de finalización.\n"
        "No has introducido el nombre del establecimiento.\n"
        "No has introducido ninguna ubicación.\n"
        "El campo Asistentes es obligatorio.\n"
        "El campo Litros es obligatorio.");

    ActivationOrder complete = empty;
    complete.activationInfo.dateEvent = "15-06-2099";
    complete.customer.name = "Bar";
    complete.customer.fullAddress = "Calle Mayor, 1";
    // An entry counts whatever its value.
    complete.activationInfo.attributesList = std::vector<ActivationOrder::ActivationInfo::Attributes>{{521, ""}, {523, "2.5"}};
    // The hours are judged from the two arguments: hourFrom and hourTo in the order are still
    // empty here and bring no error.
    EXPECT_EQ(activationValidationErrors(complete, "12:00", "14:00", attributes), "");
    complete.activationInfo.attributesList->pop_back();
    EXPECT_EQ(activationValidationErrors(complete, "12:00", "14:00", attributes), "El campo Litros es obligatorio.");
}

TEST(ActivationRulesTest, AFirstRequestStartsEmptyAndWritesNoOptionalCustomerCodes)
{
    const std::string encoded = json::encode(emptyActivationOrder(), json::Output::compact).value();
    // cod_pold, telephone, placePostalCode and activation_relation_id have no value and leave no
    // key; email, contact and both lists are present but empty.
    EXPECT_EQ(encoded,
        R"({"customer":{"name":"","email":"","contact":"","full_address":"","placeLocality":""},)"
        R"("activation":{"activation_id":0,"date_event":"","time_from":"","time_to":"","comment":"","favorite_steward":"",)"
        R"("local_information":"","items":[],"attributes":[]}})");
}

TEST(ActivationRulesTest, RepliesUpdateTheFiguresAndCountOneMoreWithoutACount)
{
    ActivationInformation activation;
    activation.quota = 2;
    activation.numberMade = 0;
    applyReplyFigures(activation, SaveBrochuresOrderActivationResponse{std::nullopt, 1001, 2, 1});
    EXPECT_EQ(quotaText(activation), "1/2");
    // This reply brings neither quota nor count, so the quota stays 2 and the count goes from 1 to
    // 2; the next one brings only a quota of 5, hence 3/5.
    applyReplyFigures(activation, SaveBrochuresOrderActivationResponse{});
    EXPECT_EQ(quotaText(activation), "2/2");
    applyReplyFigures(activation, SaveBrochuresOrderActivationResponse{std::nullopt, std::nullopt, 5, std::nullopt});
    EXPECT_EQ(quotaText(activation), "3/5");
}

TEST(ActivationRulesTest, ARelatedRequestKeepsTheDateItemsAndAttributeKeys)
{
    ActivationOrder order = emptyActivationOrder();
    order.customer = {"Bar", 12345, "a@b.test", "954", "Ana", "Calle Mayor, 1", "41001", "Sevilla"};
    ActivationOrder::ActivationInfo& info = order.activationInfo;
    info.dateEvent = "15-06-2099";
    info.hourFrom = "12:00";
    info.hourTo = "14:00";
    info.comment = "c";
    info.favoriteSteward = "s";
    info.localInformation = "l";
    info.itemList = std::vector<ActivationOrder::ActivationInfo::Item>{{532}};
    info.attributesList = std::vector<ActivationOrder::ActivationInfo::Attributes>{{521, "80"}};
    AttributeValues values{{521, "80"}, {522, "x"}};

    prepareRelatedOrder(order, values, 1001, 512);
    // The values keep their keys with blank text, while the order's own attributesList is emptied.
    // In the order cod_pold is gone, but telephone and placePostalCode are now empty texts and so
    // are written.
    EXPECT_EQ(values, (AttributeValues{{521, ""}, {522, ""}}));
    EXPECT_EQ(json::encode(order, json::Output::compact).value(),
        R"({"customer":{"name":"","email":"","telephone":"","contact":"","full_address":"","placePostalCode":"","placeLocality":""},)"
        R"("activation":{"activation_id":512,"date_event":"15-06-2099","time_from":"","time_to":"","comment":"","favorite_steward":"",)"
        R"("local_information":"","activation_relation_id":1001,"items":[{"id":532}],"attributes":[]}})");
}

}
