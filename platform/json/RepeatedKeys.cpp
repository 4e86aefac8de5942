#include "platform/json/RepeatedKeys.h"

#include <simdjson.h>

#include <cstdint>
#include <unordered_set>

namespace platform {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Keys of one object, looked up as they come. Most objects are an item's dozen keys: two
// marks per key (from its length and its bytes) in two 64-bit masks tell a new key apart
// without keeping or comparing texts, except when both marks meet an earlier key's (about one
// object in fifty); only then are the earlier keys read again. Objects of more keys than a
// mask tells apart well take a set.
class KeysSeen {
public:
    explicit KeysSeen(simdjson::dom::object object) : object_(object), few_(object.size() <= kFewKeys) {}

    // False when `key`, the object's key number `index`, is one of the keys before it.
    bool insert(std::string_view key, std::size_t index) {
        if (!few_) return many_.insert(key).second;
        const std::size_t size = key.size();
        const unsigned first = size ? static_cast<unsigned char>(key[0]) : 0u;
        const unsigned last = size ? static_cast<unsigned char>(key[size - 1]) : 0u;
        const std::uint64_t a = std::uint64_t{1} << ((size * 7 + last) & 63u);
        const std::uint64_t b = std::uint64_t{1} << ((size * 13 + first * 5 + last * 3) & 63u);
        const bool maybeSeen = (marksA_ & a) && (marksB_ & b);
        marksA_ |= a;
        marksB_ |= b;
        if (!maybeSeen) return true;
        std::size_t earlier = 0;
        for (auto field : object_) {
            if (earlier++ == index) break;
            if (field.key == key) return false;
        }
        return true;
    }

private:
    static constexpr std::size_t kFewKeys = 32;
    simdjson::dom::object object_;
    bool few_;
    std::uint64_t marksA_ = 0;
    std::uint64_t marksB_ = 0;
    std::unordered_set<std::string_view> many_;
};

bool isContainer(element value) {
    const element_type type = value.type();
    return type == element_type::OBJECT || type == element_type::ARRAY;
}

// Document order: an object's keys one by one, each value walked before the next key is seen.
bool findIn(element value, std::vector<JsonPathStep>& path, std::string& key) {
    if (value.type() == element_type::OBJECT) {
        const simdjson::dom::object object = value.get_object().value_unsafe();
        KeysSeen seen(object);
        std::size_t index = 0;
        for (auto field : object) {
            if (!seen.insert(field.key, index++)) {
                key.assign(field.key);
                return true;
            }
            if (!isContainer(field.value)) continue;
            JsonPathStep step;
            step.key.assign(field.key);
            path.push_back(std::move(step));
            if (findIn(field.value, path, key)) return true;
            path.pop_back();
        }
        return false;
    }
    std::size_t index = 0;
    const simdjson::dom::array array = value.get_array().value_unsafe();
    for (element entry : array) {
        if (isContainer(entry)) {
            JsonPathStep step;
            step.isIndex = true;
            step.index = index;
            path.push_back(std::move(step));
            if (findIn(entry, path, key)) return true;
            path.pop_back();
        }
        ++index;
    }
    return false;
}

}  // namespace

std::optional<RepeatedKey> firstRepeatedKey(JsonElement of) {
    const element value = of.libraryElement();
    if (!isContainer(value)) return std::nullopt;
    RepeatedKey repeated;
    if (!findIn(value, repeated.path, repeated.key)) return std::nullopt;
    return repeated;
}

std::optional<std::string> repeatedKeyLineAndColumn(std::string_view bytes, std::string_view key) {
    const JsonScan scan = scanJson(bytes);
    const auto& place = scan.firstRepeatedKey;
    if (!place || place->path.empty() || place->path.back().key != key) return std::nullopt;
    return place->lineAndColumn();
}

}  // namespace platform
