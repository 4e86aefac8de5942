// Platform speed: rendering a screen with a grid, scrolling a grid over many items, loading
// and binding a storyboard scene.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/RenderTree.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/storyboard/StoryboardDocument.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISearchBar.h"
#include "platform/storyboard/UIStoryboard.h"
#include "platform/ui/UIWindow.h"

namespace {

using namespace platform;

// Times the platform's UI layer with Google Benchmark: rendering and serialising a browse-like
// screen, scrolling its grid, and parsing and instantiating the storyboard behind it. The screen
// benchmarks build a Screen, which takes a controller from a storyboard kept for the whole
// process, puts it in a window, resizes the grid and lays it out before timing starts. The grid
// gets its tiles through the controller's data source methods. Classes are registered before the
// storyboard is loaded, and benchStoryboard keeps that order. Two peer benchmarks do comparable
// work by other means.
const std::filesystem::path kStoryboard = std::filesystem::path(LENDROBE_RESOURCES_DIR).parent_path() /
                                         "bench/platform/BrowseLike.storyboard.json";

class BenchTileCell : public UICollectionViewCell {
public:
    // Raw pointers that this class never deletes; they stay null until the binder fills them
    // through the names given in bind.
    UIImageView* productImage = nullptr;
    UILabel* productPrice = nullptr;
    UILabel* productDistance = nullptr;
    static void bind(ClassBinder<BenchTileCell>& b) {
        b.outlet("productImage", &BenchTileCell::productImage);
        b.outlet("productPrice", &BenchTileCell::productPrice);
        b.outlet("productDistance", &BenchTileCell::productDistance);
    }
};

// The browse screen's shape: fills each visible tile with a price and a distance.
class BenchBrowseViewController : public UIViewController,
                                  public UICollectionViewDataSource,
                                  public UICollectionViewDelegate {
public:
    UISearchBar* searchFieldText = nullptr;
    UIButton* categoryButton = nullptr;
    UIButton* filterButton = nullptr;
    UIButton* sortByButton = nullptr;
    UILabel* showingLabel = nullptr;
    UICollectionView* myCollectionView = nullptr;
    int itemCount = 60;

    // The strings are the names under which the binder knows these members, so they have to agree
    // with the storyboard's outlet and action names; renaming only the C++ member leaves the scene
    // valid.
    static void bind(ClassBinder<BenchBrowseViewController>& b) {
        b.outlet("searchFieldText", &BenchBrowseViewController::searchFieldText);
        b.outlet("categoryButton", &BenchBrowseViewController::categoryButton);
        b.outlet("filterButton", &BenchBrowseViewController::filterButton);
        b.outlet("sortByButton", &BenchBrowseViewController::sortByButton);
        b.outlet("showingLabel", &BenchBrowseViewController::showingLabel);
        b.outlet("myCollectionView", &BenchBrowseViewController::myCollectionView);
        b.action("buttonClicked", &BenchBrowseViewController::buttonClicked);
    }

    // Does nothing when called, but gives the action name registered in bind a method to point to.
    void buttonClicked(UIView*) {}

    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        auto layout = std::make_shared<UICollectionViewFlowLayout>();
        // Gives 184.5, so tiles are 184.5 by 239.85. Two tiles and the spacing of 1 take 370 of
        // the 375 points, while three would need 555.5, hence two columns.
        const double w = 375 * 0.5 - 3;
        layout->setItemSize({w, w * 1.3});
        layout->setMinimumInteritemSpacing(1);
        myCollectionView->setCollectionViewLayout(layout);
    }

    int collectionViewNumberOfItemsInSection(UICollectionView*, int) override { return itemCount; }
    UICollectionViewCellPtr collectionViewCellForItemAtIndexPath(UICollectionView* view,
                                                                 const NSIndexPath& path) override {
        // The cast is unchecked: the prototype registered under "cell" must be a BenchTileCell
        // with its price and distance outlets connected, because both are dereferenced below.
        auto cell = std::static_pointer_cast<BenchTileCell>(
            view->dequeueReusableCellWithReuseIdentifier("cell", path));
        // Prices repeat every 20 items: item 0 shows $3/day, item 19 shows $22/day and item 20
        // shows $3/day again.
        cell->productPrice->setText("$" + std::to_string(3 + path.item() % 20) + "/day");
        cell->productDistance->setText("1.2 mi");
        cell->setBackgroundColor(UIColor::whiteColor());
        return cell;
    }
};

// Reached both from benchStoryboard and directly from BM_ParseStoryboard; the static flag makes
// every call after the first return without registering again.
void registerBenchClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    registerPlatformClasses();
    registerView<BenchTileCell>("BenchTileCell");
    registerViewController<BenchBrowseViewController>("BenchBrowseViewController");
}

std::shared_ptr<UIStoryboard> benchStoryboard() {
    registerBenchClasses();
    // Loaded on the first call only. Google Benchmark may run a benchmark function several times
    // to settle its iteration count, and each new Screen then reuses this storyboard instead of
    // reading the file again.
    static auto storyboard = UIStoryboard::storyboardWithFile(kStoryboard);
    return storyboard;
}

// A window showing the browse-like screen; `gridHeight` decides how many tiles are on screen.
struct Screen {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect{0, 0, 375, 667});
    std::shared_ptr<BenchBrowseViewController> controller;

    explicit Screen(int itemCount, double gridHeight = 549) {
        // Another unchecked cast: the scene with this identifier has to name
        // BenchBrowseViewController as its class.
        controller = std::static_pointer_cast<BenchBrowseViewController>(
            benchStoryboard()->instantiateViewControllerWithIdentifier("BrowseViewController"));
        // Set ahead of the layout pass below, so that the data source answers with this count
        // rather than the default 60 when the grid is laid out.
        controller->itemCount = itemCount;
        window->setRootViewController(controller);
        auto* grid = controller->myCollectionView;
        CGRect frame = grid->frame();
        // Only the height changes; origin and width stay as the scene set them. A taller grid has
        // more rows in view, so more cells are requested and rendered.
        frame.size.height = gridHeight;
        grid->setFrame(frame);
        window->layoutIfNeeded();
    }
};

// No view is changed between iterations, so each one renders the same screen. Building the Screen
// happens before the loop and is not timed.
void BM_RenderGridScreen(benchmark::State& state) {
    Screen screen(60);
    std::size_t nodes = 0;
    for (auto _ : state) {
        screen.window->layoutIfNeeded();
        host::RenderTree tree = host::renderWindow(*screen.window);
        benchmark::DoNotOptimize(tree);
        nodes = tree.window.children.size();
    }
    state.counters["cellsOnScreen"] = double(screen.controller->myCollectionView->visibleRows().size());
    (void)nodes;
}
BENCHMARK(BM_RenderGridScreen)->Unit(benchmark::kMicrosecond);

// Every one of the 60 tiles on screen at once (a grid 30 rows tall): the worst case.
void BM_RenderGridScreenAllSixtyTilesShown(benchmark::State& state) {
    // 249.85 is the 239.85 tile height plus 10 between rows, so the grid is 7495.5 points tall,
    // enough for 30 rows of two. Changing the tile size in viewDidLoad means changing this number
    // too.
    Screen screen(60, 30 * 249.85);
    for (auto _ : state) {
        screen.window->layoutIfNeeded();
        host::RenderTree tree = host::renderWindow(*screen.window);
        benchmark::DoNotOptimize(tree);
    }
    state.counters["cellsOnScreen"] = double(screen.controller->myCollectionView->visibleRows().size());
}
BENCHMARK(BM_RenderGridScreenAllSixtyTilesShown)->Unit(benchmark::kMicrosecond);

void BM_RenderGridScreenToJson(benchmark::State& state) {
    Screen screen(60);
    std::size_t bytes = 0;
    for (auto _ : state) {
        screen.window->layoutIfNeeded();
        // Rendering is timed along with writing; the cost of the writer alone is roughly this
        // result less that of BM_RenderGridScreen.
        std::string json = host::toJson(host::renderWindow(*screen.window));
        bytes = json.size();
        benchmark::DoNotOptimize(json);
    }
    state.counters["jsonBytes"] = double(bytes);
}
BENCHMARK(BM_RenderGridScreenToJson)->Unit(benchmark::kMicrosecond);

// One scroll step (a third of a screen) plus the layout pass that recycles and asks for cells,
// over grids of 1k to 1M items: the cost must not grow with the item count.
void BM_ScrollGrid(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    Screen screen(items);
    auto* grid = screen.controller->myCollectionView;
    // The largest offset that still fills the grid with content; it is read after the Screen's
    // layout pass, and the loop relies on it staying fixed.
    const double maxOffset = grid->contentSize().height - grid->bounds().height();
    double offset = 0;
    for (auto _ : state) {
        offset += 183;
        // Going back to the top keeps the offset in range however many iterations run. With 1,000
        // items, 500 rows of about 250 points, that happens after roughly 680 steps.
        if (offset > maxOffset) offset = 0;
        grid->setContentOffset({-1, offset});
        grid->layoutIfNeeded();
    }
    state.counters["items"] = items;
}
BENCHMARK(BM_ScrollGrid)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Unit(benchmark::kMicrosecond);

// Peer: the same scroll steps when the visible items are found by testing every item's frame,
// as a layout that keeps per-item attributes would.
void BM_ScrollGridNaivePeer(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    UICollectionViewFlowLayout layout;
    const double w = 375 * 0.5 - 3;
    layout.setItemSize({w, w * 1.3});
    layout.setMinimumInteritemSpacing(1);
    const FlowLayoutGeometry geometry = layout.geometry(375, {1, 1, 1, 1}, items);
    const double maxOffset = geometry.contentSize.height - 549;
    double offset = 0;
    std::vector<int> visible;
    for (auto _ : state) {
        offset += 183;
        if (offset > maxOffset) offset = 0;
        // Same origin and step as BM_ScrollGrid. At offset 183 the rectangle spans 183 to 732;
        // with rows 249.85 apart starting at 1, it meets the first three rows, so six items are
        // collected.
        const CGRect rect{-1, offset, 375, 549};
        // Clearing keeps the vector's capacity, so after the first few steps the loop measures the
        // frame tests and not allocation.
        visible.clear();
        for (int i = 0; i < items; ++i) {
            if (geometry.frameForItem(i).intersects(rect)) visible.push_back(i);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["items"] = items;
}
BENCHMARK(BM_ScrollGridNaivePeer)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Unit(benchmark::kMicrosecond);

// Peer: the same render tree written with nlohmann::json instead of our escaping writer.
nlohmann::json nodeToNlohmann(const RenderNode& node) {
    // nlohmann reads a braced list as an object only when every element is a pair starting with a
    // string. The outer list therefore becomes an object, and the four frame numbers become an
    // array.
    nlohmann::json out = {{"id", node.id}, {"class", node.className},
                          {"frame", {node.frame.minX(), node.frame.minY(), node.frame.width(), node.frame.height()}}};
    if (!node.outlet.empty()) out["outlet"] = node.outlet;
    if (!node.text.empty()) out["text"] = node.text;
    if (!node.backgroundColor.empty()) out["backgroundColor"] = node.backgroundColor;
    if (!node.textColor.empty()) out["textColor"] = node.textColor;
    if (!node.fontName.empty()) out["fontName"] = node.fontName;
    if (node.fontSize != 0) out["fontSize"] = node.fontSize;
    if (!node.imageId.empty()) out["imageId"] = node.imageId;
    if (!node.reuseIdentifier.empty()) out["reuseIdentifier"] = node.reuseIdentifier;
    // Row 0 is a real row, so only negative values count as absent, unlike the font size and
    // border width, where 0 is left out.
    if (node.row >= 0) out["row"] = node.row;
    if (node.borderWidth != 0) out["borderWidth"] = node.borderWidth;
    if (!node.children.empty()) {
        // The reference points into out, which gains no other key while the loop appends. Each
        // child is converted recursively, so call depth follows the nesting of the views.
        auto& children = out["children"] = nlohmann::json::array();
        for (const auto& child : node.children) children.push_back(nodeToNlohmann(child));
    }
    return out;
}

void BM_RenderGridScreenToJsonNlohmannPeer(benchmark::State& state) {
    Screen screen(60);
    std::size_t bytes = 0;
    for (auto _ : state) {
        screen.window->layoutIfNeeded();
        // The temporary render tree lives until the end of this full expression, so the reference
        // to its window node stays valid through dump.
        std::string json = nodeToNlohmann(host::renderWindow(*screen.window).window).dump();
        bytes = json.size();
        benchmark::DoNotOptimize(json);
    }
    state.counters["jsonBytes"] = double(bytes);
}
BENCHMARK(BM_RenderGridScreenToJsonNlohmannPeer)->Unit(benchmark::kMicrosecond);

// Reading and checking the storyboard text (every scene built once against its classes is
// done by UIStoryboard on top of this; the parse is the part that grows with the file).
void BM_ParseStoryboard(benchmark::State& state) {
    registerBenchClasses();
    std::ifstream in(kStoryboard);
    std::stringstream text;
    text << in.rdbuf();
    // Read once before the loop, so disk access is not part of the parse time.
    const std::string json = text.str();
    for (auto _ : state) {
        auto document = parseStoryboard(json, "BrowseLike", kStoryboard);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_ParseStoryboard)->Unit(benchmark::kMicrosecond);

// A screen made from its scene and its view loaded: views built by class name, properties
// applied, outlets, actions, delegates and the cell prototype bound, viewDidLoad run.
void BM_InstantiateAndBindScene(benchmark::State& state) {
    auto storyboard = benchStoryboard();
    for (auto _ : state) {
        auto controller = storyboard->instantiateViewControllerWithIdentifier("BrowseViewController");
        // Asking for the view is what gets it loaded, so dropping this call would leave that work
        // out. The local controller handle is released inside the timed loop as well.
        benchmark::DoNotOptimize(controller->view());
    }
}
BENCHMARK(BM_InstantiateAndBindScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
