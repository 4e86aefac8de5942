// The catalogue loader against the public JSON parsing cases, through a file as the browse
// screen reads it: a valid document (a list or an object at the top) replaces the tree,
// anything else prints "Error reading json file" once and keeps the tree that was there. (The tree reader's own verdicts are covered
// beside it in tests/browse; this is the loader's keep-what-you-had rule.)
#include <gtest/gtest.h>

#include "ConformanceSupport.h"
#include "browse/BrowseState.h"
#include "browse/CatalogueQuery.h"
#include "platform/json/JsonValue.h"

namespace {

using conformance::ConsoleLines;
using conformance::ScratchBundle;
using platform::JsonValue;

TEST(CatalogueConformance, JsonParsingSuiteKeepsTheTreeOnRefusal) {
    browse::resetBrowseState();
    ScratchBundle bundle("catalogue");
    const auto cases = conformance::suiteCases();
    ASSERT_GT(cases.size(), 300u) << "the suite is missing at " << conformance::suiteDirectory();
    const JsonValue before = *JsonValue::parse(R"([{"user_ID": 1, "closet": []}])").value;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bundle.write("search.json", c.bytes);
        browse::catalogueTree() = before;
        ConsoleLines console;
        const browse::CatalogueLoad load = browse::loadCatalogueFrom(bundle.path() / "search.json");
        if (load.loaded) {
            EXPECT_FALSE(c.name.starts_with("n_"));
            EXPECT_EQ(console.lines(), std::vector<std::string>{});
            const auto reparsed = JsonValue::parse(c.bytes);
            ASSERT_TRUE(reparsed.value);
            EXPECT_EQ(browse::catalogueTree(), *reparsed.value);
        } else {
            const auto parsed = JsonValue::parse(c.bytes);
            if (parsed.value) {
                // Valid JSON is refused only when its top level is neither a list nor an
                // object: a lone number, text, boolean or null is no document.
                const JsonValue::Kind top = parsed.value->kind();
                EXPECT_TRUE(top != JsonValue::Kind::List && top != JsonValue::Kind::Object) << load.problem;
            } else {
                EXPECT_FALSE(c.name.starts_with("y_")) << load.problem;
                EXPECT_NE(load.problem.find(" at line "), std::string::npos) << "the refusal points: " << load.problem;
            }
            EXPECT_EQ(console.lines(), std::vector<std::string>{"Error reading json file"});
            EXPECT_TRUE(browse::catalogueTree().sharesNodeWith(before));
            EXPECT_EQ(load.problem.find('\n'), std::string::npos);
        }
    }
    browse::resetBrowseState();
}

}  // namespace
