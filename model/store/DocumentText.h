#pragma once

// The store's face for the other readers of the user document (the browse catalogue): the
// document's text as the store holds it, its version and the file's identity, the users
// changed since a version, the document's bytes read whole, and work done ahead on the
// document that is handed over only while the file is what the work read. Everything else in
// model/store/ is the store's own (tests/layout/StoreFaceTest.cpp).

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/store/FileBytes.h"
#include "model/store/FileIdentity.h"
#include "platform/foundation/BackgroundThreads.h"

namespace model {

// A document text that never changes while it is shared: the store makes a new one rather than
// change one a reader holds.
using SharedText = std::shared_ptr<const std::string>;

// The bytes of the file at `path` when they are the text the store last wrote there and the
// file still has that identity, so a reader may parse them instead of reading the file. The
// text keeps kReadSlackBytes of spare capacity. Empty (null text) otherwise.
struct TextInFile {
    SharedText text;
    std::uint64_t version = 0;  // changes whenever the store's text does
    FileIdentity identity;
};
TextInFile textInFileOf(const std::filesystem::path& path);
// The same for a file the store read rather than wrote: when it holds, byte for byte, the
// text the store encoded from what it decoded (a document the app's own encoder wrote; a few
// bytes of white space after it allowed, which no JSON reader sees), it is
// known from then on (to textInFileOf; a save still writes it as before). The first call
// compares the whole file;
// a file found to differ is not compared again until the store's text or the file changes.
TextInFile adoptTextInFile(const std::filesystem::path& path);

// What changed in the store's text since `version`: the users whose objects were replaced, in
// order, each with its object's text in the current text (valid while `text` lives). A reader
// that parsed the text of `version` gets the current document by replacing those members.
// Nothing when the store got here otherwise (a fresh encoding, or too many steps ago); an empty
// list when `version` is the current one.
struct UsersChangedSince {
    struct User {
        std::size_t index = 0;
        std::string_view text;
    };
    std::vector<User> users;
    SharedText text;
    std::uint64_t version = 0;
};
std::optional<UsersChangedSince> usersChangedSince(std::uint64_t version);

// Where each user's object lies in the store's text of `version`, when that is its current
// text: user i's object is text[start[i], end[i]).
struct UserPlaces {
    std::vector<std::size_t> start;
    std::vector<std::size_t> end;
};
std::optional<UserPlaces> userPlacesIn(std::uint64_t version);

// The document at `path` read whole into `into` (whose buffer is kept and reused), as the store
// reads it: a document larger than the store reads is refused with its one line.
void readDocument(const std::filesystem::path& path, FileBytes& into);
// The same, only when the file's modification time was already too old, before and after the
// read, to hide a later write of the same size: work done ahead leaves a recent file to its
// later reader.
std::optional<FileBytes> readSettledDocument(const std::filesystem::path& path);

// Work on the document done ahead on a worker thread, for the main thread to take later: a
// result is handed over once, and only while the document still has the identity the worker
// read it with (the result's `identity`). Main thread only, apart from the work itself.
template <typename Result>
class WorkAhead {
public:
    // Started since the last forget(), whether or not taken since.
    bool started() const { return document_.has_value(); }
    // Started and not taken yet.
    bool waiting() const { return result_.valid(); }

    // Runs `work(arguments...)` on a thread of its own, for `document` (one that
    // platform::stopBackgroundThreads joins before the program ends).
    template <typename Work, typename... Arguments>
    void start(const std::filesystem::path& document, Work work, Arguments&&... arguments) {
        document_ = document.string();
        result_ = platform::startBackgroundWork(std::move(work), std::forward<Arguments>(arguments)...);
    }

    // The result (waiting for the work to finish), when the work was for `document`, made one,
    // and the file still has the identity the result was made from. Let go of either way.
    std::optional<Result> take(const std::filesystem::path& document) {
        if (!result_.valid()) return std::nullopt;
        std::optional<Result> result = result_.get();
        if (!result || *document_ != document.string()) return std::nullopt;
        const std::optional<FileIdentity> now = identityOf(document);
        if (!now || !(*now == result->identity)) return std::nullopt;
        return result;
    }

    // Waits until the work is done; its result stays, to be taken.
    void wait() const {
        if (result_.valid()) result_.wait();
    }

    // Waits for the work and drops its result.
    void forget() {
        wait();
        result_ = {};
        document_.reset();
    }

private:
    std::optional<std::string> document_;
    std::future<std::optional<Result>> result_;
};

}  // namespace model
