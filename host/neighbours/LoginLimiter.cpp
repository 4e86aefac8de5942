/*
 * Slows password guessing by keeping recent failures per person and per address. begin() marks the
 * attempt's records busy and returns the longest delay among them; the caller then reports the
 * result through finish(), or calls abandon() if nothing was tried. Until one of these runs with
 * the same names and address, further attempts on those keys are refused.
 */
#include "host/neighbours/LoginLimiter.h"

#include <algorithm>

#include "host/neighbours/SignUpRules.h"

namespace host::neighbours {

// Spellings that acceptedName() turns into one name share a record; text it rejects is still
// counted, under a key made from what was typed.
std::string LoginLimiter::personKey(const std::string& who) {
    std::string ignored;
    return emailKey(acceptedName(who, ignored).value_or(who));
}

std::chrono::steady_clock::duration LoginLimiter::delayFor(Record& record, GatewayClock::Time now) {
    while (!record.failures.empty() && now - record.failures.front() >= kWindow) record.failures.pop_front();
    // Nine failures in the window give over = 0 and 1 s, twelve give 8 s, fifteen give 64 s, cut
    // to 60. Capping the shift at 6 keeps a long run from overflowing.
    const auto over = static_cast<int>(record.failures.size()) - kFreeAttempts;
    if (over < 0) return {};
    const auto doubled = kFirstDelay * (1LL << std::min(over, 6));
    return std::min<std::chrono::steady_clock::duration>(doubled, kLongestDelay);
}

LoginLimiter::Admission LoginLimiter::begin(const std::string& who, const std::string& address) {
    return begin(std::vector<std::string>{who}, address);
}

LoginLimiter::Admission LoginLimiter::begin(const std::vector<std::string>& names, const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    std::vector<Record*> people;
    for (const std::string& name : names) people.push_back(&people_[personKey(name)]);
    Record& client = addresses_[address];
    // All records are tested before any is marked: a refusal leaves nothing newly held, and two
    // names with one key do not block each other.
    for (const Record* person : people) {
        if (person->busy) return {};
    }
    if (client.busy) return {};
    auto delay = delayFor(client, now);
    for (Record* person : people) {
        person->busy = true;
        delay = std::max(delay, delayFor(*person, now));
    }
    client.busy = true;
    return {true, delay};
}

void LoginLimiter::finish(const std::string& who, const std::string& address, bool succeeded) {
    finish(std::vector<std::string>{who}, address, succeeded);
}

void LoginLimiter::abandon(const std::vector<std::string>& names, const std::string& address) {
    std::lock_guard lock(mutex_);
    for (const std::string& name : names) people_[personKey(name)].busy = false;
    addresses_[address].busy = false;
}

void LoginLimiter::finish(const std::vector<std::string>& names, const std::string& address, bool succeeded) {
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    std::vector<Record*> people;
    for (const std::string& name : names) people.push_back(&people_[personKey(name)]);
    Record& client = addresses_[address];
    client.busy = false;
    for (Record* person : people) person->busy = false;
    if (succeeded) {
        // The address keeps its failures, so one successful log-in does not wipe out wrong guesses
        // made from there.
        for (Record* person : people) person->failures.clear();
    } else {
        // Two names of one person that are the same key count once.
        std::vector<Record*> counted;
        for (Record* person : people) {
            if (std::find(counted.begin(), counted.end(), person) != counted.end()) continue;
            counted.push_back(person);
            person->failures.push_back(now);
        }
        client.failures.push_back(now);
    }
    // Keys with nothing to remember go, so that guessing names does not grow the maps for good.
    const auto forget = [&](std::map<std::string, Record>& records) {
        for (auto it = records.begin(); it != records.end();) {
            // Called only to drop failures a minute old or more; the delay is ignored.
            delayFor(it->second, now);
            if (!it->second.busy && it->second.failures.empty()) it = records.erase(it);
            else ++it;
        }
    };
    forget(people_);
    forget(addresses_);
}

}  // namespace host::neighbours
