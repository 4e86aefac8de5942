#include "browse/CatalogueRefresh.h"

#include <optional>
#include <string>
#include <vector>

#include "browse/BrowseState.h"
#include "browse/PreparedCatalogue.h"
#include "model/store/DocumentStore.h"
#include "model/store/DocumentText.h"

namespace browse {
namespace {

// The store text version that catalogueTree's prepared catalogue describes.
struct CatalogueFollow {
    std::string path;
    std::uint64_t version = 0;
    platform::JsonValue tree;
};

std::optional<CatalogueFollow>& catalogueFollow() {
    static std::optional<CatalogueFollow> follow;
    return follow;
}

// Brings the prepared catalogue to the store's current text by replacing the users the store
// re-encoded since the followed version. False when that is not known to give what a full
// read would: the caller then reads in full.
bool catchUp(const std::filesystem::path& document) {
    std::optional<CatalogueFollow>& follow = catalogueFollow();
    if (!follow || follow->path != document.string() || !catalogueTree().sharesNodeWith(follow->tree) ||
        !hasPreparedCatalogue(follow->tree)) {
        return false;
    }
    // Null when the file is no longer exactly the store's text (changed behind the app's back).
    const model::TextInFile known = model::textInFileOf(document);
    if (!known.text) return false;
    if (known.version == follow->version) return true;
    const std::optional<model::UsersChangedSince> spliced = model::usersChangedSince(follow->version);
    if (!spliced || spliced->version != known.version) return false;
    std::vector<ReplacedUser> replaced;
    replaced.reserve(spliced->users.size());
    for (const model::UsersChangedSince::User& user : spliced->users) {
        platform::JsonParseResult parsed = platform::JsonValue::parse(user.text);
        if (!parsed.value) return false;
        replaced.push_back({user.index, std::move(*parsed.value)});
    }
    if (!replacePreparedUsers(follow->tree, replaced)) return false;
    follow->version = known.version;
    return true;
}

}  // namespace

void refreshCatalogue() {
    std::optional<std::filesystem::path> document = model::userDocumentLocation();
    if (!document) return;
    refreshCatalogueFrom(*document);
}

CatalogueLoad refreshCatalogueFrom(const std::filesystem::path& document) {
    // Another person's app on the same document changes a few users at a time: the store catches
    // up with those, and the catalogue follows the store's text (or is prepared from it afresh).
    model::catchUpWithUserDocument(document);
    if (catchUp(document)) return {true, {}};
    catalogueFollow().reset();
    CatalogueLoad load = loadCatalogueFrom(document);
    if (!load.loaded) return load;
    // What was loaded is the store's text of this version when the file holds that text now:
    // the load parses that text whenever the file holds it.
    // A file the store only read may hold its very text too (the app's own encoder wrote it).
    const model::TextInFile known = model::adoptTextInFile(document);
    if (known.text) catalogueFollow() = CatalogueFollow{document.string(), known.version, catalogueTree()};
    return load;
}

void forgetCatalogueFollow() { catalogueFollow().reset(); }

}  // namespace browse
