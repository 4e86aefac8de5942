/*
 * Checks the texts and pictures that closet::lentItemContent and closet::borrowedItemContent
 * produce for an item's details. Both find the item by id in the list they are given and then look
 * up a person among the users; what cannot be found stays an unset optional. Items, users and, for
 * lent items, the current day are passed as arguments, so these are plain tests that need no app
 * set up.
 */
#include <gtest/gtest.h>

#include "AppTestFixture.h"
#include "closet/DetailContent.h"
#include "model/Today.h"

namespace {

using apptest::makeItem;
using apptest::makeUser;
using closet::PictureContent;

// The name is the one makeUser derives from id 7. In the expectations here the last flag is true
// for pictures of people and false for pictures of items.
const PictureContent kOrlaPicture{"user7", true, true};
// Passed in as the current day, so the day counts below do not depend on the clock.
const model::Date kToday = model::parseIsoDate("2026-12-16").value();

TEST(LentItemContent, ShowsTheItemAndItsOwner) {
    auto dress = makeItem(1, 7, "Red Dress");
    dress.price = 12.5;
    dress.distance = "0.3 mi";
    dress.size = "S";
    const auto content = closet::lentItemContent({makeItem(4, 7, "Other"), dress}, 1,
                                                 {makeUser(7, "Orla"), makeUser(123, "Wren")}, kToday);

    // The dress has no due date, so this is the fixed line and not a count.
    EXPECT_EQ(content.daysLeft, "10 days left");
    EXPECT_EQ(content.priceDisplay, "$12.5/day");
    EXPECT_EQ(content.distDisplay, "0.3 mi");
    EXPECT_EQ(content.sizeDetail, "S");
    EXPECT_EQ(content.itemDescrip, "Red Dress");
    EXPECT_EQ(content.imgDisplay, (PictureContent{"item1", true, false}));
    EXPECT_EQ(content.userName, "Orla");
    EXPECT_EQ(content.profPic, kOrlaPicture);
}

// The line counts to the shown item's own due date; a loan without one keeps the fixed line.
TEST(LentItemContent, DaysLeftCountsToTheItemsDueDate) {
    auto dress = makeItem(1, 7, "Red Dress");
    dress.borrowed = true;
    dress.borrowed_by = 123;
    dress.due = "2026-12-23";
    // From 16 to 23 December is 7 days. The empty user list leaves the owner unset but does not
    // affect this line.
    EXPECT_EQ(closet::lentItemContent({dress}, 1, {}, kToday).daysLeft, "7 days left");
    // Two days before kToday, which is worded as overdue instead of giving a negative count.
    dress.due = "2026-12-14";
    EXPECT_EQ(closet::lentItemContent({dress}, 1, {}, kToday).daysLeft, "Overdue by 2 days");
    // Text that is not a date is treated like a missing due date.
    dress.due = "whenever";
    EXPECT_EQ(closet::lentItemContent({dress}, 1, {}, kToday).daysLeft, "10 days left");
}

TEST(LentItemContent, WithoutAMatchOnlyTheDaysLeftLineIsSet) {
    // Covers an empty list and a list whose only item has another id.
    for (const auto& items : {std::vector<model::Item>{}, std::vector{makeItem(2, 7, "x")}}) {
        const auto content = closet::lentItemContent(items, 1, {makeUser(7, "Orla")}, kToday);
        EXPECT_EQ(content.daysLeft, "10 days left");
        EXPECT_FALSE(content.priceDisplay || content.distDisplay || content.sizeDetail ||
                     content.itemDescrip || content.imgDisplay || content.userName || content.profPic);
    }
}

TEST(LentItemContent, LaterMatchesWinAndAnUnknownOwnerKeepsTheEarlierOne) {
    auto first = makeItem(1, 7, "First");
    first.price = 5;
    auto second = makeItem(1, 55, "Second");  // its owner is nobody in users
    second.price = 7;
    auto sameIdOrla = makeUser(7, "Orla Again");
    sameIdOrla.profPic = "orla2";

    // Both items match id 1 and the later one supplies the item's fields. Owner 7 of the first
    // item matches two users, of whom the later, "Orla Again", wins. Owner 55 of the second
    // matches nobody, so that name and picture remain.
    const auto content = closet::lentItemContent({first, second}, 1, {makeUser(7, "Orla"), sameIdOrla}, kToday);

    EXPECT_EQ(content.itemDescrip, "Second");
    // A whole price still gets one decimal: 7 becomes "$7.0/day".
    EXPECT_EQ(content.priceDisplay, "$7.0/day");
    EXPECT_EQ(content.userName, "Orla Again");
    EXPECT_EQ(content.profPic, (PictureContent{"orla2", true, true}));
}

TEST(BorrowedItemContent, ShowsAvailabilityAndThePersonToShow) {
    auto atHome = makeItem(1, 123, "Coat");
    auto out = makeItem(1, 123, "Coat");
    out.borrowed = true;
    out.borrowed_by = 7;
    auto outToNobody = out;
    outToNobody.borrowed_by = 55;
    const std::vector users{makeUser(7, "Orla"), makeUser(123, "Wren")};

    // The borrowed flag decides whom to show. At home it is user 123, named as "Owned by you";
    // lent out it is the user in borrowed_by, so 7 gives Orla, while 55 is not in the list and
    // leaves name and picture unset.
    struct Case {
        const char* what;
        model::Item item;
        const char* status;
        std::optional<std::string> userName;
        std::optional<PictureContent> profPic;
    } cases[] = {
        {"at home", atHome, "Currently available", "Owned by you", PictureContent{"user123", true, true}},
        {"lent out", out, "Borrowed by", "Orla", kOrlaPicture},
        {"borrower unknown", outToNobody, "Borrowed by", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto content = closet::borrowedItemContent({c.item}, 1, users);
        EXPECT_EQ(content.distanceText, c.status);
        EXPECT_EQ(content.canMarkReturned, c.item.borrowed) << "only a lent-out item can be returned";
        EXPECT_EQ(content.userName, c.userName);
        EXPECT_EQ(content.profPic, c.profPic);
        EXPECT_EQ(content.priceDetail, "$5.0/day");
        EXPECT_EQ(content.sizeDetail, "M");
        EXPECT_EQ(content.itemDescrip, "Coat");
        EXPECT_EQ(content.itemImage, (PictureContent{"item1", true, false}));
    }
}

TEST(BorrowedItemContent, NoMatchChangesNothingAndTheLaterMatchWins) {
    const auto none = closet::borrowedItemContent({}, 0, {makeUser(123, "Wren")});
    EXPECT_FALSE(none.sizeDetail || none.priceDetail || none.userName || none.profPic ||
                 none.distanceText || none.itemImage || none.itemDescrip);

    auto lent = makeItem(3, 123, "Lent Coat");
    lent.borrowed = true;
    lent.borrowed_by = 7;
    // Both coats match id 3. The first alone would read "Currently available"; the lent one comes
    // later and replaces the status and the person.
    const auto content = closet::borrowedItemContent({makeItem(3, 123, "Coat"), lent}, 3,
                                                     {makeUser(7, "Orla"), makeUser(123, "Wren")});
    EXPECT_EQ(content.itemDescrip, "Lent Coat");
    EXPECT_EQ(content.distanceText, "Borrowed by");
    EXPECT_EQ(content.userName, "Orla");
}

}  // namespace
