// One person's app for the change drills: a real process that changes the shared document
// through the app's own operations (borrow, "Mark returned", a new item, an edited item, a
// deleted item), each of which takes the document's lock.
//
//   change_driver script BUNDLE DOCUMENTS PERSON
//       reads one command a line on standard input and answers each with one line:
//       "made <alert>", "refused <alert>" or "failed <alert>" (see perform below).
//   change_driver random BUNDLE DOCUMENTS PERSON SEED COUNT LOG
//       makes COUNT random changes chosen from what this app last knew of the document (so,
//       often, from stale records) and appends each change that took the lock to LOG, while
//       the lock is still held: "<person> <command> => made|refused|notSaved". That order is
//       the order the lock was granted in. Prints "changes N locked L" at the end.
//   change_driver replay BUNDLE DOCUMENTS LOG
//       makes the changes of LOG one at a time, each as its person, and prints each line whose
//       outcome differs from the one logged ("differs: <line> => <outcome>"), then
//       "replayed N".
//
// Commands: "load" (read the document), "borrow ID DAYS", "return ID",
// "add NAME PRICE CATEGORY SIZE", "edit ID NAME PRICE CATEGORY SIZE", "delete ID".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "browse/Borrowing.h"
#include "closet/AddItemState.h"
#include "closet/ItemEditing.h"
#include "closet/NewItem.h"
#include "model/Returning.h"
#include "model/AppState.h"
#include "model/store/DocumentChange.h"
#include "model/store/DocumentStore.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"

namespace {

struct Outcome {
    const char* status;  // "made", "refused", "failed"
    std::string text;
};

Outcome fromSaved(closet::NewItemStatus status) {
    if (status == closet::NewItemStatus::Saved) return {"made", "saved"};
    const auto message = closet::messageFor(status);
    return {status == closet::NewItemStatus::SaveFailed ? "failed" : "refused",
            std::string(message.value_or("details missing"))};
}

void choose(const std::string& category, const std::string& size) {
    closet::chosenCategory() = category;
    closet::chosenSize() = size;
    // A photo from the mock camera is a catalogue name: no file to write, the same in every run.
    closet::fromCamera() = true;
}

Outcome perform(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "load") {
        model::loadUserDocument();
        model::selectCurrentUser();
        return {"made", "loaded"};
    }
    if (command == "borrow") {
        std::int64_t id = 0;
        int days = 0;
        words >> id >> days;
        const browse::BorrowOutcome outcome = browse::borrowSelectedItem(id, days);
        const char* status = outcome == browse::BorrowOutcome::Borrowed     ? "made"
                             : outcome == browse::BorrowOutcome::SaveFailed ? "failed"
                                                                            : "refused";
        return {status, std::string(browse::alertTitleFor(outcome))};
    }
    if (command == "return") {
        std::int64_t id = 0;
        words >> id;
        switch (model::markReturned(id)) {
            case model::ReturnOutcome::Returned: return {"made", "returned"};
            case model::ReturnOutcome::NotLent: return {"refused", std::string(model::kNotLentAlertTitle)};
            case model::ReturnOutcome::SaveFailed:
                return {"failed", std::string(model::kReturnSaveFailedAlertTitle)};
        }
    }
    if (command == "add") {
        std::string name, price, category, size;
        words >> name >> price >> category >> size;
        choose(category, size);
        return fromSaved(closet::saveNewItem(name, price, category, size).status);
    }
    if (command == "edit") {
        std::int64_t id = 0;
        std::string name, price, category, size;
        words >> id >> name >> price >> category >> size;
        choose(category, size);
        return fromSaved(closet::saveEditedItem(id, name, price, category, size).status);
    }
    if (command == "delete") {
        std::int64_t id = 0;
        words >> id;
        switch (closet::deleteItem(id)) {
            case closet::DeleteOutcome::Deleted: return {"made", "deleted"};
            case closet::DeleteOutcome::NotFound: return {"refused", std::string(closet::kDeleteNotFoundTitle)};
            case closet::DeleteOutcome::LentOut: return {"refused", std::string(closet::kDeleteLentOutNote)};
            case closet::DeleteOutcome::BorrowedMeanwhile:
                return {"refused", std::string(closet::kDeleteBorrowedMeanwhileTitle)};
            case closet::DeleteOutcome::SaveFailed: return {"failed", std::string(closet::kDeleteSaveFailedTitle)};
        }
    }
    return {"failed", "unknown command: " + line};
}

void becomePerson(std::int64_t person) {
    model::currentUserID() = person;
    model::currentUser() = model::initialCurrentUser();
    model::selectCurrentUser();
}

void answer(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) std::_Exit(3);
}

// The next random change, chosen from what this app knows of the document now.
std::string nextChange(std::mt19937_64& random, std::int64_t person, std::uint64_t number) {
    std::vector<std::int64_t> free, ownLent, ownHome, own;
    for (const model::a_User& user : model::users()) {
        for (const model::Item& item : user.closet) {
            if (user.user_ID == person) {
                own.push_back(item.item_id);
                (item.borrowed ? ownLent : ownHome).push_back(item.item_id);
            } else if (!item.borrowed) {
                free.push_back(item.item_id);
            }
        }
    }
    auto pick = [&](const std::vector<std::int64_t>& ids) { return ids[random() % ids.size()]; };
    const std::string category(closet::kCategoryChoices[random() % closet::kCategoryChoices.size()]);
    const std::string size(closet::kSizeChoices[random() % closet::kSizeChoices.size()]);
    const std::string name = "P" + std::to_string(person) + "-" + std::to_string(number);
    const std::string price = std::to_string(1 + random() % 40) + "." + std::to_string(random() % 10);
    const std::string details = name + " " + price + " " + category + " " + size;
    const unsigned kind = random() % 100;
    if (kind < 35 && !free.empty()) return "borrow " + std::to_string(pick(free)) + " " + std::to_string(1 + random() % 14);
    if (kind < 55 && !ownLent.empty()) return "return " + std::to_string(pick(ownLent));
    if (kind < 70 && !ownHome.empty()) return "delete " + std::to_string(pick(ownHome));
    if (kind < 85 && !own.empty()) return "edit " + std::to_string(pick(own)) + " " + details;
    return "add " + details;
}

std::string statusName(model::ChangeStatus status) {
    switch (status) {
        case model::ChangeStatus::made: return "made";
        case model::ChangeStatus::refused: return "refused";
        case model::ChangeStatus::notSaved: return "notSaved";
        case model::ChangeStatus::notTried: return "notTried";
    }
    return "?";
}

int runScript(std::int64_t person) {
    becomePerson(person);
    for (std::string line; std::getline(std::cin, line);) {
        const Outcome outcome = perform(line);
        answer(std::string(outcome.status) + " " + outcome.text);
    }
    return 0;
}

int runRandom(std::int64_t person, std::uint64_t seed, std::uint64_t count, const char* logPath) {
    const int log = ::open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log < 0) {
        std::perror(logPath);
        return 2;
    }
    std::string pending;
    std::uint64_t locked = 0;
    model::setDocumentChangeWitness([&](model::ChangeStatus status) {
        ++locked;
        // One write of one line: lines of several processes never mix, and each is in the log
        // before the lock is let go.
        const std::string line = std::to_string(person) + " " + pending + " => " + statusName(status) + "\n";
        if (::write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(4);
    });
    becomePerson(person);
    model::loadUserDocument();
    model::selectCurrentUser();
    std::mt19937_64 random(seed);
    for (std::uint64_t n = 0; n < count; ++n) {
        pending = nextChange(random, person, n);
        if (std::string_view(perform(pending).status) == "failed") {
            std::fprintf(stderr, "change_driver %lld: %s failed\n", static_cast<long long>(person), pending.c_str());
            return 1;
        }
    }
    ::close(log);
    answer("changes " + std::to_string(count) + " locked " + std::to_string(locked));
    return 0;
}

int runReplay(const char* logPath) {
    std::ifstream log(logPath);
    model::loadUserDocument();
    std::uint64_t replayed = 0;
    for (std::string line; std::getline(log, line);) {
        const auto arrow = line.rfind(" => ");
        const auto space = line.find(' ');
        if (arrow == std::string::npos || space == std::string::npos || space > arrow) {
            answer("differs: unreadable line " + line);
            continue;
        }
        becomePerson(std::stoll(line.substr(0, space)));
        const Outcome outcome = perform(line.substr(space + 1, arrow - space - 1));
        if (line.substr(arrow + 4) != outcome.status) answer("differs: " + line + " => " + outcome.status);
        ++replayed;
    }
    answer("replayed " + std::to_string(replayed));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    const std::string mode = argc > 1 ? argv[1] : "";
    const int needed = mode == "script" ? 5 : mode == "random" ? 8 : mode == "replay" ? 5 : -1;
    if (argc != needed) {
        std::fprintf(stderr,
                     "usage: change_driver script BUNDLE DOCUMENTS PERSON\n"
                     "       change_driver random BUNDLE DOCUMENTS PERSON SEED COUNT LOG\n"
                     "       change_driver replay BUNDLE DOCUMENTS LOG\n");
        return 64;
    }
    platform::NSBundle::setMainBundleDirectory(argv[2]);
    platform::NSFileManager::defaultManager().setDocumentsDirectory(argv[3]);
    // What the app prints for each change is the other tests' business; here it would only fill
    // the pipe.
    platform::setConsoleSink([](std::string_view) {});
    // A drill's processes queue for the lock for as long as the others take: none gives up.
    model::setDocumentLockWait(std::chrono::minutes(10));
    if (mode == "script") return runScript(std::stoll(argv[4]));
    if (mode == "random") {
        return runRandom(std::stoll(argv[4]), std::stoull(argv[5]), std::stoull(argv[6]), argv[7]);
    }
    return runReplay(argv[4]);
}
