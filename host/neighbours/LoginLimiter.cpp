#include "host/neighbours/LoginLimiter.h"

#include <algorithm>

#include "host/neighbours/SignUpRules.h"

namespace host::neighbours {

std::string LoginLimiter::personKey(const std::string& who) {
    std::string ignored;
    return emailKey(acceptedName(who, ignored).value_or(who));
}

std::chrono::steady_clock::duration LoginLimiter::delayFor(Record& record, GatewayClock::Time now) {
    while (!record.failures.empty() && now - record.failures.front() >= kWindow) record.failures.pop_front();
    const auto over = static_cast<int>(record.failures.size()) - kFreeAttempts;
    if (over < 0) return {};
    const auto doubled = kFirstDelay * (1LL << std::min(over, 6));
    return std::min<std::chrono::steady_clock::duration>(doubled, kLongestDelay);
}

LoginLimiter::Admission LoginLimiter::begin(const std::string& who, const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    Record& person = people_[personKey(who)];
    Record& client = addresses_[address];
    if (person.busy || client.busy) return {};
    person.busy = client.busy = true;
    return {true, std::max(delayFor(person, now), delayFor(client, now))};
}

void LoginLimiter::finish(const std::string& who, const std::string& address, bool succeeded) {
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    Record& person = people_[personKey(who)];
    Record& client = addresses_[address];
    person.busy = client.busy = false;
    if (succeeded) {
        person.failures.clear();
    } else {
        person.failures.push_back(now);
        client.failures.push_back(now);
    }
    // Keys with nothing to remember go, so that guessing names does not grow the maps for good.
    const auto forget = [&](std::map<std::string, Record>& records) {
        for (auto it = records.begin(); it != records.end();) {
            delayFor(it->second, now);
            if (!it->second.busy && it->second.failures.empty()) it = records.erase(it);
            else ++it;
        }
    };
    forget(people_);
    forget(addresses_);
}

}  // namespace host::neighbours
