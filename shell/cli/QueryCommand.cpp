/*
 * Runs one catalogue search from the command line and prints each item found as its id, a tab and
 * its name. addQueryCommand binds the options to the fields of a shared QueryOptions, validators
 * turn down bad text during parsing, and the callback hands the filled options to runQuery. That
 * function copies them into the app-wide browse state, loads the document, lets the browse engine
 * build the list and prints it. The state lives outside runQuery, so the reset has to come before
 * any option is stored. Failures go to standard error with exit code 1.
 */
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "browse/CatalogueQuery.h"
#include "browse/FilterInputs.h"
#include "model/AppState.h"
#include "platform/foundation/Console.h"
#include "shell/cli/Commands.h"

namespace shell::cli {
namespace {

// The initial values are what runQuery uses for options left out, and some of them are also shown
// as defaults in the help.
struct QueryOptions {
    std::string document;
    std::int64_t user = 123;
    std::optional<std::string> search;
    int category = browse::kAllCategoriesIndex;
    int size = browse::kAllSizesIndex;
    int sort = browse::kPriceLowToHigh;
    std::vector<std::string> colors;
    // Kept as text because runQuery parses it with browse::readPriceCeiling, which supplies the
    // wording of the error.
    std::string maxPrice;
    std::string within = "any";
    bool saved = false;
};

// A field of the tab-separated output: tabs, line breaks and other control characters are
// escaped (and so is the backslash) so that every item stays on its own line.
std::string outputField(std::string_view text) {
    std::string field;
    for (char c : text) {
        switch (c) {
            case '\\': field += "\\\\"; break;
            case '\t': field += "\\t"; break;
            case '\n': field += "\\n"; break;
            case '\r': field += "\\r"; break;
            default:
                // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there,
                // pass as below 0x20 and be escaped. With it, bytes from 0x80 up are copied
                // unchanged. Escape (0x1B) becomes \x1b, from the high half 1 and the low half 11.
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    field += "\\x";
                    field += hex[(c >> 4) & 0xf];
                    field += hex[c & 0xf];
                } else {
                    field += c;
                }
        }
    }
    return field;
}

// Runs the browse engine as the browse screen would: the same state, the same console lines.
int runQuery(const QueryOptions& options) {
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined is reported like a
    // missing one.
    if (!std::filesystem::exists(options.document, error)) {
        std::cerr << "lendrobe query: no such file: " << options.document << "\n";
        return 1;
    }

    browse::resetBrowseState();
    browse::fillKeyLists();
    model::currentUser().user_ID = options.user;
    browse::sortIndex() = options.sort;
    // Index 0 is also a real category (shirt), so the flag, not the index, tells "all items" from
    // "shirt". Category 2 gives on and 2; the all-categories index gives off and 0.
    browse::categoryFilterOn() = options.category != browse::kAllCategoriesIndex;
    browse::categoryIndex() = browse::categoryFilterOn() ? options.category : 0;
    browse::sizeIndex() = options.size;
    browse::colorFilter() = options.colors;
    const browse::PriceCeilingReading price = browse::readPriceCeiling(options.maxPrice);
    if (!price.ok()) {
        std::cerr << "lendrobe query: --max-price " << options.maxPrice << ": " << price.problem << "\n";
        return 1;
    }
    browse::maxPriceFilter() = price.ceiling;
    // The option's check has already turned down other words, negative numbers and infinities.
    // With "any" the filter stays as the reset left it.
    if (options.within != "any") browse::maxDistanceFilter() = std::stod(options.within);

    browse::CatalogueLoad load = browse::loadCatalogueFrom(options.document);
    if (!load.loaded) {
        std::cerr << "lendrobe query: " << load.problem << "\n";
        return 1;
    }
    // The saved-only filter goes on after the ids are stored, and the list is then built again
    // below with both in place.
    if (options.saved) {
        // The saved ids are the signed-in user's, as the document holds them.
        browse::updateShownItems();
        browse::savedItemIDs() = browse::savedIDsIn(browse::currentUserEntry());
        browse::savedOnlyFilter() = true;
    }
    if (options.search) {
        browse::updateSearchWords(*options.search);
    } else {
        browse::updateShownItems();
    }

    // The app's console lines (the search words) come out first, as they were printed.
    platform::flushConsole();
    for (const platform::JsonValue& item : browse::shownItems()) {
        std::optional<std::int64_t> id = item["item_id"].integerValue();
        // An item without an integer id leaves the first column empty; the tab is still printed,
        // so the name stays in the second.
        if (id) std::cout << *id;
        std::cout << '\t' << outputField(item["name"].textValue().value_or("")) << '\n';
    }
    std::cout.flush();
    return 0;
}

// The number conversion alone would clamp a number beyond 64 bits to the nearest end and go
// on with a user nobody asked for.
const CLI::Validator wholeInt64(
    [](std::string& text) -> std::string {
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // An empty result means the text is accepted. from_chars stops at the first character it
        // can't use, so the end must be compared too: "12x" yields 12 but stops at the x and is
        // refused. A number beyond 64 bits sets the error.
        if (error == std::errc() && end == text.data() + text.size()) return {};
        return "a user_ID is a whole number from -9223372036854775808 to 9223372036854775807, not " +
               text;
    },
    "INT64");

const CLI::Validator milesOrAny(
    [](std::string& text) -> std::string {
        if (text == "any") return {};
        double miles = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), miles);
        // from_chars also reads "inf" and "nan" as numbers, which is why finiteness is tested
        // separately.
        if (error == std::errc() && end == text.data() + text.size() && std::isfinite(miles) && miles >= 0) return {};
        return "a distance is a number of miles, 0 or more, or any; not " + text;
    },
    "MILES|any");

}  // namespace

void addQueryCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand("query", "List the items the browse screen would show");
    // The options are bound by reference and filled during parsing, after this function has
    // returned. The callback's copy of the pointer keeps them alive until then.
    auto options = std::make_shared<QueryOptions>();
    command->add_option("DOCUMENT", options->document, "the user document")->required();
    command->add_option("--user", options->user, "the signed-in user's user_ID")
        ->check(wholeInt64)
        ->capture_default_str();
    command->add_option("--search", options->search, "the search bar's text");
    command->add_option("--category", options->category,
                        "0 shirt, 1 pant, 2 skirt, 3 shorts, 4 dress, 5 all items")
        ->check(CLI::Range(0, 5))
        ->capture_default_str();
    command->add_option("--size", options->size, "0 XS, 1 S, 2 M, 3 L, 4 XL, 5 all sizes")
        ->check(CLI::Range(0, 5))
        ->capture_default_str();
    command->add_option("--sort", options->sort,
                        "0 price low to high, 1 price high to low, 2 distance low to high")
        ->check(CLI::Range(0, 2))
        ->capture_default_str();
    // The delimiter splits one argument, so red,blue becomes the two entries "red" and "blue".
    command->add_option("--color", options->colors, "list only items of these colours (several: red,blue)")
        ->delimiter(',');
    command->add_option("--max-price", options->maxPrice, "the highest price per day, in dollars");
    command->add_option("--within", options->within, "the largest distance in miles, or any")
        ->check(milesOrAny)
        ->capture_default_str();
    command->add_flag("--saved", options->saved, "list only the items the user has saved");
    // exitCode is held by reference and must outlive the parse that runs this callback.
    command->callback([options, &exitCode] { exitCode = runQuery(*options); });
}

}  // namespace shell::cli
