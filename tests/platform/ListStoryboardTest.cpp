/*
 * Checks the storyboard keys for tables and grids. Each case is written to a file as a small
 * storyboard around the RowsScreen class and then loaded. The valid case is instantiated and its
 * settings are read back from the live views. The faulty ones must yield no storyboard and exactly
 * one console line that names the problem.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/foundation/Console.h"
#include "platform/ui/UICollectionView.h"
#include "platform/storyboard/UIStoryboard.h"
#include "platform/ui/UITableView.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// A screen that is a table's data source and delegate, but not a grid's.
class RowsScreen : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    UITableView* table = nullptr;
    // Typed as a plain UIView because the cases connect it to a grid in some storyboards and to a
    // simple view in others.
    UIView* list = nullptr;
    // The names given here are the ones the "outlet" keys in the JSON refer to. Each case connects
    // both.
    static void bind(ClassBinder<RowsScreen>& b) {
        b.outlet("table", &RowsScreen::table);
        b.outlet("list", &RowsScreen::list);
    }
    int tableViewNumberOfRowsInSection(UITableView*, int) override { return 0; }
    UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView*, const NSIndexPath&) override {
        return nullptr;
    }
};

std::shared_ptr<UIStoryboard> load(const std::string& name, const std::string& listView) {
    registerPlatformClasses();
    registerViewController<RowsScreen>("RowsScreen");
    const testsupport::TempDir dir("lists");
    const auto file = dir / (name + ".storyboard.json");
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before it is read below. listView is pasted into the subviews array, so it
    // may hold several objects separated by commas.
    std::ofstream(file) << R"({"initialScene": "rows", "scenes": [{"id": "rows", "class": "RowsScreen",
        "view": {"subviews": [)" << listView << R"(]}}]})";
    return UIStoryboard::storyboardWithFile(file);
}

TEST(ListStoryboard, ListKeysAreCheckedWhenTheStoryboardLoads) {
    struct Case {
        const char* name;
        const char* listView;
        const char* error;  // part of the console line, or nullptr when the load succeeds
    } cases[] = {
        {"table", R"({"class": "UITableView", "outlet": "table", "dataSource": "owner",
                      "delegate": "owner", "rowHeight": 60, "contentInset": [1, 2, 3, 4]},
                     {"class": "UICollectionView", "outlet": "list", "itemSize": [80, 104],
                      "minimumLineSpacing": 4, "sectionInset": [0, 5, 0, 5]})",
         nullptr},
        {"grid without data source", R"({"class": "UICollectionView", "outlet": "list",
                                        "dataSource": "owner"}, {"class": "UITableView", "outlet": "table"})",
         "the owner does not implement UICollectionViewDataSource"},
        {"bad row height", R"({"class": "UITableView", "outlet": "table", "rowHeight": -1},
                             {"class": "UIView", "outlet": "list"})",
         "rowHeight"},
        {"bad item size", R"({"class": "UICollectionView", "outlet": "list", "itemSize": [0, 10]},
                            {"class": "UITableView", "outlet": "table"})",
         "itemSize"},
        {"not the owner", R"({"class": "UITableView", "outlet": "table", "delegate": "someone"},
                            {"class": "UIView", "outlet": "list"})",
         "the only connection target is \"owner\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        // Declared after lines, which its callback writes to, so the sink is gone before the
        // vector is.
        ScopedConsoleSink sink([&](std::string_view line) { lines.emplace_back(line); });
        std::string fileName = c.name;
        // The case name doubles as file name, so "bad row height" becomes
        // "bad-row-height.storyboard.json".
        for (char& ch : fileName) if (ch == ' ') ch = '-';
        auto storyboard = load(fileName, c.listView);
        if (!c.error) {
            ASSERT_NE(storyboard, nullptr) << (lines.empty() ? "" : lines.front());
            auto screen = std::dynamic_pointer_cast<RowsScreen>(storyboard->instantiateInitialViewController());
            ASSERT_NE(screen, nullptr);
            // Asks for the view before the outlets are read, as they start out null.
            screen->view();
            EXPECT_EQ(screen->table->dataSource(), screen.get());
            EXPECT_EQ(screen->table->rowHeight(), 60);
            EXPECT_EQ(screen->table->contentInset(), (UIEdgeInsets{1, 2, 3, 4}));
            auto* grid = dynamic_cast<UICollectionView*>(screen->list);
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->collectionViewLayout()->itemSize(), (CGSize{80, 104}));
            EXPECT_EQ(grid->collectionViewLayout()->minimumLineSpacing(), 4);
            EXPECT_EQ(grid->collectionViewLayout()->sectionInset(), (UIEdgeInsets{0, 5, 0, 5}));
            continue;
        }
        EXPECT_EQ(storyboard, nullptr);
        // Has to be an ASSERT, since lines[0] is read next. More than one line is a failure too: a
        // single mistake must be reported once.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.error), std::string::npos) << lines[0];
    }
}

}  // namespace
