/*
 * Checks that lists of JSON values stay independent once copied or shown. The tests fill a
 * SharedValues with small whole numbers, take a copy or a ShownItems from it, change the source,
 * and compare both sides as plain integers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browse/BrowseState.h"
#include "browse/SharedValues.h"
#include "platform/json/JsonValue.h"

namespace {

using browse::SharedValues;
using platform::JsonValue;

JsonValue number(std::int64_t n) { return *JsonValue::parse(std::to_string(n)).value; }

// Dereferences each integer without a check, so it suits only lists of whole numbers.
std::vector<std::int64_t> numbersOf(const SharedValues& values) {
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < values.size(); ++i) out.push_back(*values[i].integerValue());
    return out;
}

// The default changed index matches no position, giving plain 0 to count - 1; expectedNumbers(4,
// 1, -1) gives 0, -1, 2, 3.
std::vector<std::int64_t> expectedNumbers(std::size_t count, std::size_t changed = SIZE_MAX, std::int64_t to = 0) {
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(i == changed ? to : static_cast<std::int64_t>(i));
    return out;
}

// A copy (as a shown list keeps) never sees a change made to the list it was copied from,
// whichever block the change falls in, and the list sees its own changes.
TEST(SharedValues, ACopyKeepsItsValuesWhateverChangesAfter) {
    // Two full blocks and a third holding three values, so the push_back below lands in a partly
    // filled block that the copy also covers.
    const std::size_t count = SharedValues::kBlockSize * 2 + 3;
    // Both sides of the first block boundary, and the two ends of the list.
    for (std::size_t changed : {std::size_t{0}, SharedValues::kBlockSize - 1, SharedValues::kBlockSize, count - 1}) {
        SharedValues values;
        for (std::size_t i = 0; i < count; ++i) values.push_back(number(static_cast<std::int64_t>(i)));
        const SharedValues copy = values;
        values.set(changed, number(-1));
        values.push_back(number(static_cast<std::int64_t>(count)));
        EXPECT_EQ(numbersOf(copy), expectedNumbers(count)) << changed;
        std::vector<std::int64_t> now = expectedNumbers(count + 1, changed, -1);
        EXPECT_EQ(numbersOf(values), now) << changed;
    }
}

// Rows 3, 0, 2 pick 13, 10, 12: the order is that of the rows, and row 1 is left out.
TEST(ShownItems, ListsTheRowsItWasGiven) {
    SharedValues values;
    for (std::int64_t n : {10, 11, 12, 13}) values.push_back(number(n));
    std::vector<std::uint32_t> rows = {3, 0, 2};
    browse::ShownItems shown;
    shown.replace(values, rows);
    ASSERT_EQ(shown.size(), 3u);
    std::vector<std::int64_t> listed;
    for (const JsonValue& item : shown) listed.push_back(*item.integerValue());
    EXPECT_EQ(listed, (std::vector<std::int64_t>{13, 10, 12}));
    // Row 3 is the one shown first, so a list that read through to the source would now give 99.
    values.set(3, number(99));
    EXPECT_EQ(shown.front().integerValue(), 13);
    shown.clear();
    EXPECT_TRUE(shown.empty());
}

}  // namespace
