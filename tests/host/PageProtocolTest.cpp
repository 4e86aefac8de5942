/*
 * Checks the JSON that the host sends to its web page, by writing it and parsing it back. One test
 * renders a real window to see views described by kind, one fills a render tree by hand to reach
 * values a plain window would not give, and the last covers the envelopes around a tree:
 * snapshots, answers to events, errors and picture addresses. Comparing parsed values keeps key
 * order and spacing out of the checks.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "host/PageProtocol.h"
#include "host/RenderTree.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"

namespace {

using nlohmann::json;
using namespace platform;

// An app's own label class, registered under its own name: it is still a label to draw.
class PriceTag : public UILabel {
public:
    // Overrides only the name, so the test can tell the reported class from the kind of view
    // underneath.
    std::string className() const override { return "PriceTag"; }
};

// Searches depth first, testing a child before its descendants; the starting node itself is not
// tested. The result points into the JSON passed in, which must stay alive.
const json* childOfClass(const json& node, const std::string& className) {
    if (!node.contains("children")) return nullptr;
    for (const auto& child : node["children"]) {
        if (child["class"] == className) return &child;
        if (const json* found = childOfClass(child, className)) return found;
    }
    return nullptr;
}

TEST(PageProtocol, EveryNodeSaysWhatKindOfViewItIs) {
    UIWindow window(CGRect{0, 0, 375, 667});
    auto tag = std::make_shared<PriceTag>();
    tag->setText("$12/day");
    window.addSubview(tag);
    window.addSubview(std::make_shared<UIButton>());
    auto table = std::make_shared<UITableView>(CGRect{0, 100, 375, 300});
    table->setContentSize({375, 900});
    table->setContentOffset({0, 250});
    // The order is top, left, bottom, right; the unequal 10 and 20 would show up a swap of the
    // two.
    table->setContentInset({10, 0, 20, 0});
    window.addSubview(table);

    const json tree = json::parse(host::page::treeJson(host::renderWindow(window)));
    EXPECT_EQ(tree["window"]["kind"], "window");
    const json* label = childOfClass(tree["window"], "PriceTag");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["kind"], "label");
    EXPECT_EQ((*label)["text"], "$12/day");
    EXPECT_EQ((*childOfClass(tree["window"], "UIButton"))["kind"], "button");

    const json& list = *childOfClass(tree["window"], "UITableView");
    EXPECT_EQ(list["kind"], "tableView");
    EXPECT_EQ(list["frame"], json({{"x", 0}, {"y", 100}, {"width", 375}, {"height", 300}}));
    EXPECT_EQ(list["scroll"]["offset"], json({{"x", 0}, {"y", 250}}));
    EXPECT_EQ(list["scroll"]["contentSize"], json({{"width", 375}, {"height", 900}}));
    EXPECT_EQ(list["scroll"]["inset"], json({{"top", 10}, {"left", 0}, {"bottom", 20}, {"right", 0}}));
    // A bare window has no controllers presented or pushed, so both counts are 0.
    EXPECT_EQ(tree["stack"], json({{"presented", 0}, {"pushed", 0}}));
}

TEST(PageProtocol, EnumerationsTravelAsWordsAndNumbersStayJson) {
    host::RenderTree tree;
    // JSON has no infinity, and a negative zero would print with a sign, so both need care from
    // the writer.
    tree.screen = {std::numeric_limits<double>::infinity(), -0.0};
    tree.alert = host::AlertOverlay{"Import Image", "", UIAlertControllerStyleActionSheet,
                                    {{"Camera", UIAlertActionStyleDefault, true},
                                     {"Delete", UIAlertActionStyleDestructive, true},
                                     {"Cancel", UIAlertActionStyleCancel, false}}};
    tree.picker = host::PickerOverlay{UIImagePickerControllerSourceTypeCamera, false};
    const json written = json::parse(host::page::treeJson(tree));
    EXPECT_TRUE(written["screen"]["width"].is_null()) << "not a number is null, never 0";
    // Searches the whole text, which works because nothing else in this tree is negative.
    EXPECT_EQ(host::page::treeJson(tree).find("-0"), std::string::npos);
    EXPECT_EQ(written["alert"]["style"], "actionSheet");
    EXPECT_EQ(written["alert"]["actions"][0]["style"], "default");
    EXPECT_EQ(written["alert"]["actions"][1]["style"], "destructive");
    EXPECT_EQ(written["alert"]["actions"][2]["style"], "cancel");
    EXPECT_EQ(written["alert"]["actions"][2]["enabled"], false);
    EXPECT_EQ(written["picker"]["source"], "camera");
}

TEST(PageProtocol, SnapshotsCarryTheLimitsAndPicturesTheirAddress) {
    // The second argument is already JSON text. It must be embedded as an object, not quoted as a
    // string, which the is_object check below confirms.
    const json snapshot = json::parse(host::page::snapshotJson(7, R"({"screen":{}})"));
    EXPECT_EQ(snapshot["version"], 7);
    EXPECT_EQ(snapshot["limits"]["textLength"], host::page::kTextLengthLimit);
    EXPECT_EQ(snapshot["limits"]["photoBytes"], host::page::kPhotoByteLimit);
    EXPECT_TRUE(snapshot["tree"].is_object());

    struct Case {
        const char* id;
        const char* url;
    } cases[] = {
        {"asset:logo", "/image?id=asset%3Alogo"},
        {"asset:a b&c=d", "/image?id=asset%3Aa%20b%26c%3Dd"},
        {"px:00ff", "/image?id=px%3A00ff&format=jpeg"},
    };
    // Ids are percent-encoded, so a space or an ampersand can't break the query. The px: id also
    // asks for a JPEG, while asset: ids name no format.
    for (const auto& c : cases) EXPECT_EQ(host::page::pictureUrl(c.id), c.url);

    // The snapshot travels as text again and has to come out as a nested object under "render".
    const json answer = json::parse(host::page::eventAnswerJson(false, 3, "no \"view\"", snapshot.dump()));
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["sequence"], 3);
    EXPECT_EQ(answer["error"], "no \"view\"");
    EXPECT_EQ(answer["render"]["version"], 7);
    // Comparing whole objects also proves that no "reason" key is written when none is given.
    EXPECT_EQ(json::parse(host::page::errorJson("<b>")), (json{{"ok", false}, {"error", "<b>"}}));
    EXPECT_EQ(json::parse(host::page::errorJson("Too big.", "tooLarge"))["reason"], "tooLarge");
}

}  // namespace
