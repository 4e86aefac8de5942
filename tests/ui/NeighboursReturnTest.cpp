// "I've returned it" in a person's app of neighbours mode, with the test as the host: the app
// tells the host of the claim, and when nobody can ever confirm it (its owner was removed, or
// never had an account) the host ends the loan and the app says so in plain words.

#include "NeighboursFixture.h"

#include "closet/DetailContent.h"

namespace shelltest {
namespace {

class NeighboursReturnTest : public NeighboursAppTest {
protected:
    // Wren (the starter) on the screen of Maya's dress (1001), which she has borrowed.
    void openWrensDress() {
        bootPerson(123);
        pressTab(1);
        expectOk(app().selectSegment("tabPicker", 1));
        ASSERT_EQ(renderedCells("borrowingCell").size(), 3u);
        expectOk(app().tapCell("viewOfItems", 0));
        ASSERT_EQ(visibleScreenClass(), "LentItemViewController");
    }
    // The loan's end as the host writes it: the dress is at home with Maya, Wren's copy gone.
    void endTheDressLoanInTheDocument() {
        json doc = document();
        for (auto& user : doc) {
            for (auto& item : user["closet"]) {
                if (item["item_id"] == 1001) item["borrowed"] = false, item["borrowed_by"] = 0, item.erase("return_claimed");
            }
            auto& borrowed = user["borrowed"];
            for (auto it = borrowed.begin(); it != borrowed.end();) {
                it = (*it)["item_id"] == 1001 ? borrowed.erase(it) : it + 1;
            }
        }
        writeText(documentFile(), doc.dump(2));
    }
    std::string claimNote() {
        auto* label = app().outlet<platform::UILabel>("claimNote", "LentItemViewController");
        return label && !label->isHidden() ? label->text() : std::string("(hidden)");
    }
};

TEST_F(NeighboursReturnTest, AClaimNobodyCanConfirmEndsTheLoanAndTheScreenSaysWhy) {
    openWrensDress();
    expectOk(app().tap("returnedButton"));
    const json request = gateway().nextRequest();
    EXPECT_EQ(request["claimed"], (json{{"item_id", 1001}})) << request.dump();
    EXPECT_EQ(claimNote(), "Waiting for Maya R. to confirm it's back.") << "until the host answers";

    endTheDressLoanInTheDocument();
    gateway().answer({{"id", request["id"]}, {"loanEnded", {{"item_id", 1001}}}});
    ASSERT_TRUE(runUntil([&] { return app().render().alert.has_value(); }));
    EXPECT_EQ(alertTitle(), closet::kLoanEndedTitle);
    EXPECT_EQ(app().render().alert->message,
              "Maya R. no longer uses this Lendrobe, so nobody can confirm it: your word ends the loan.");
    expectOk(app().tapAlertAction("Ok"));
    // Back on the closet, among the tabs.
    ASSERT_TRUE(runUntil([&] { return visibleScreenClass() == "MainViewController"; })) << visibleScreenClass();
    EXPECT_EQ(renderedCells("borrowingCell").size(), 2u) << "the dress has gone from what Wren borrows";
}

// An owner who can confirm: the screen stays as the claim left it; a refusal is told.
TEST_F(NeighboursReturnTest, AClaimThatWaitsForItsOwnerLeavesTheScreenAsItWas) {
    openWrensDress();
    expectOk(app().tap("returnedButton"));
    json request = gateway().nextRequest();
    gateway().answer({{"id", request["id"]}, {"waiting", json::object()}});
    for (int turn = 0; turn < 20; ++turn) app().device().runLoopOnce(0.01);
    EXPECT_FALSE(app().render().alert.has_value());
    EXPECT_EQ(visibleScreenClass(), "LentItemViewController");
    EXPECT_EQ(claimNote(), "Waiting for Maya R. to confirm it's back.");
}

TEST_F(NeighboursReturnTest, AHostThatCannotEndTheLoanSaysWhyAndTheClaimStands) {
    openWrensDress();
    expectOk(app().tap("returnedButton"));
    const json request = gateway().nextRequest();
    gateway().answer({{"id", request["id"]}, {"refused", "The change could not be saved on this computer. Please try again."}});
    ASSERT_TRUE(runUntil([&] { return app().render().alert.has_value(); }));
    EXPECT_EQ(alertTitle(), "The change could not be saved on this computer. Please try again.");
    expectOk(app().tapAlertAction("Ok"));
    EXPECT_EQ(claimNote(), "Waiting for Maya R. to confirm it's back.");
}

}  // namespace
}  // namespace shelltest
