#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class JsonElement;
class JsonValue;
struct JsonParseResult;

// A read-only JSON value: an object, a list, a text, a number, a boolean or null.
//
// Every value holds a share of the parsed document it belongs to, so a member taken out of a
// tree stays valid after the tree itself has been replaced or dropped. Copies are cheap (one
// shared pointer and one reference into the document).
//
// A lookup never fails: a missing member, or a member of something that is not an object, is
// a null value. A default-constructed value is null.
class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, Text, List, Object };

    JsonValue() = default;

    // Parses a whole document. Refuses anything that is not exactly one valid JSON value
    // (invalid UTF-8 included) and documents nested deeper than the reader's depth limit; the
    // error then says what is wrong and at which line and column. A leading UTF-8 byte-order
    // mark is skipped. An integer too large for 64 bits is read as the nearest double.
    static JsonParseResult parse(std::string_view bytes);
    // The same for bytes followed by at least 64 readable bytes of spare capacity (as the
    // document readers leave them): read in place, by a parser that keeps its working memory
    // between calls (up to a size), instead of a fresh copy and a fresh parser each time.
    static JsonParseResult parsePadded(std::string_view bytes);
    // parsePadded's straight reading alone: nothing for the rare documents that need more
    // (a byte-order mark, an integer beyond 64 bits) and for anything that is not valid JSON.
    // With `structure`, also gives where the reader found each structural character of the
    // bytes, in order: every { } [ ] : , and the first byte of every text, number and literal.
    // From those a caller finds where any value lies without reading the bytes again.
    static std::optional<JsonValue> parsePaddedStraight(std::string_view bytes,
                                                        std::vector<std::uint32_t>* structure = nullptr);

    // The value {} (shared, parsed once).
    static JsonValue emptyObject();

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }

    // The member under `key` (the first one when an object repeats a key), or null.
    JsonValue operator[](std::string_view key) const;

    // The integer view:
    //   a JSON integer within the signed 64-bit range gives itself;
    //   a fractional number truncates toward zero (12.5 -> 12, -12.5 -> -12) when the result
    //   fits in a signed 64-bit integer;
    //   true and false give 1 and 0;
    //   anything else has no integer view: integers above INT64_MAX, fractional numbers out of
    //   range, texts, lists, objects and null.
    std::optional<std::int64_t> integerValue() const;

    // The value of a JSON number as a double (large integers round to the nearest double);
    // nothing for every other kind, booleans included.
    std::optional<double> numberValue() const;

    // true or false for a JSON boolean; nothing for every other kind.
    std::optional<bool> booleanValue() const;

    // The text of a JSON text; nothing for every other kind. The view stays valid as long as
    // any value of the same document lives.
    std::optional<std::string_view> textValue() const;

    // Members of an object or elements of a list, in document order; nothing for any other
    // kind. Object members are given as their values.
    class MemberIterator;
    class Members;
    Members members() const;

    // Whole-value equality. Numbers compare by value, exactly, whatever their representation
    // (12 == 12.0, 2^63 as an integer == 9223372036854775808.0, but 2^53 + 1 != 2^53 as a
    // double). Texts compare by Unicode characters: canonically equivalent forms (a
    // precomposed "é" and "e" with a combining accent) are equal. Keys compare byte for byte,
    // as lookups find them. Lists compare element by element in order. Objects compare by
    // their keys and members, in any order; when an object repeats a key only the first
    // occurrence counts, as for lookups.
    friend bool operator==(const JsonValue& a, const JsonValue& b);

    // A hash consistent with ==: equal values hash equally.
    std::size_t hash() const;

    // True when both are the very same node of the same parsed document (a cheap identity
    // test, used to recognise a tree that has not been replaced).
    bool sharesNodeWith(const JsonValue& other) const;

    // The parsed document every value of one parse shares (defined with the reader).
    struct Document;

    // A reference into a parsed document, kept as plain bytes so that this header does not
    // pull in the reader's own (very large) header. Only JsonValue.cpp looks inside.
    struct alignas(alignof(void*)) NodeBytes {
        unsigned char bytes[2 * sizeof(void*)] = {};
    };

private:
    friend JsonElement elementOf(const JsonValue& value);  // JsonDom.h

    JsonValue(std::shared_ptr<const Document> document, NodeBytes node)
        : document_(std::move(document)), node_(node) {}

    std::shared_ptr<const Document> document_;  // null for a missing member
    NodeBytes node_;
};

struct JsonParseResult {
    std::optional<JsonValue> value;  // set on success
    std::string error;               // set on failure
};

class JsonValue::MemberIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = JsonValue;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = JsonValue;

    MemberIterator() = default;
    JsonValue operator*() const;
    MemberIterator& operator++();
    MemberIterator operator++(int) {
        MemberIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const MemberIterator& a, const MemberIterator& b);

private:
    friend class JsonValue;
    std::shared_ptr<const Document> document_;
    bool isObject_ = false;
    NodeBytes position_;  // a list or an object position, as isObject_ says
};

class JsonValue::Members {
public:
    MemberIterator begin() const { return begin_; }
    MemberIterator end() const { return end_; }
    bool empty() const { return begin_ == end_; }

private:
    friend class JsonValue;
    MemberIterator begin_;
    MemberIterator end_;
};

}  // namespace platform

template <>
struct std::hash<platform::JsonValue> {
    std::size_t operator()(const platform::JsonValue& value) const { return value.hash(); }
};
