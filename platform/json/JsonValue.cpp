#include "platform/json/JsonValue.h"

#include <simdjson.h>

#include "platform/json/CanonicalText.h"
#include "platform/json/JsonDom.h"
#include "platform/system/HugePages.h"
#include "platform/json/JsonScan.h"
#include "platform/json/JsonTextSharing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

namespace dom = simdjson::dom;

// The parsed document. The parser is only needed while parsing; the document keeps the tape
// and the string buffer that every element points into.
struct JsonValue::Document {
    dom::document parsed;
};

namespace {

// simdjson's elements and iterators are a (document, tape position) pair: trivially copyable,
// so they round-trip through NodeBytes unchanged.
template <typename T>
constexpr bool fitsNodeBytes = std::is_trivially_copyable_v<T> &&
                               sizeof(T) == sizeof(JsonValue::NodeBytes) &&
                               alignof(T) <= alignof(JsonValue::NodeBytes);
static_assert(fitsNodeBytes<dom::element>);
static_assert(fitsNodeBytes<dom::array::iterator>);
static_assert(fitsNodeBytes<dom::object::iterator>);

template <typename T>
JsonValue::NodeBytes toBytes(const T& node) {
    JsonValue::NodeBytes bytes;
    std::memcpy(bytes.bytes, &node, sizeof(T));
    return bytes;
}

template <typename T>
T fromBytes(const JsonValue::NodeBytes& bytes) {
    T node;
    std::memcpy(&node, bytes.bytes, sizeof(T));
    return node;
}

// Reads an element as the type its kind says it is (the caller has checked the kind).
template <typename T>
T as(dom::element element) {
    T value{};
    simdjson::error_code error = element.get<T>().get(value);
    (void)error;
    return value;
}

bool sameBytes(const JsonValue::NodeBytes& a, const JsonValue::NodeBytes& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
}

// ---- numbers ---------------------------------------------------------------------------

constexpr double kTwoToThe63 = 9223372036854775808.0;
constexpr double kTwoToThe64 = 18446744073709551616.0;

bool isNumber(dom::element_type type) {
    return type == dom::element_type::INT64 || type == dom::element_type::UINT64 ||
           type == dom::element_type::DOUBLE;
}

// A JSON number in the one form that makes exact comparison easy: a signed integer when the
// value is whole and fits, else an unsigned one when it is whole and fits, else the double.
struct NormalNumber {
    enum class Form { Signed, Unsigned, Fraction } form;
    std::int64_t whole = 0;
    std::uint64_t wholeUnsigned = 0;
    double fraction = 0.0;

    friend bool operator==(const NormalNumber&, const NormalNumber&) = default;
};

NormalNumber normalNumber(dom::element element) {
    switch (element.type()) {
        case dom::element_type::INT64:
            return {NormalNumber::Form::Signed, as<std::int64_t>(element), 0, 0.0};
        case dom::element_type::UINT64: {
            // The reader only uses this form above INT64_MAX, but stay exact regardless.
            std::uint64_t value = as<std::uint64_t>(element);
            if (value <= static_cast<std::uint64_t>(INT64_MAX)) {
                return {NormalNumber::Form::Signed, static_cast<std::int64_t>(value), 0, 0.0};
            }
            return {NormalNumber::Form::Unsigned, 0, value, 0.0};
        }
        default: {
            double value = as<double>(element);
            if (std::isfinite(value) && std::trunc(value) == value) {
                if (value >= -kTwoToThe63 && value < kTwoToThe63) {
                    return {NormalNumber::Form::Signed, static_cast<std::int64_t>(value), 0, 0.0};
                }
                if (value >= 0 && value < kTwoToThe64) {
                    return {NormalNumber::Form::Unsigned, 0, static_cast<std::uint64_t>(value),
                            0.0};
                }
            }
            // Zero is whole, so -0.0 never reaches here: it is the integer 0 above.
            return {NormalNumber::Form::Fraction, 0, 0, value};
        }
    }
}

// ---- objects ---------------------------------------------------------------------------

struct KeyedMember {
    std::string_view key;
    dom::element value;
};

// The members of an object sorted by key, each key once (its first occurrence).
std::vector<KeyedMember> distinctMembers(dom::object object) {
    std::vector<KeyedMember> members;
    members.reserve(object.size());
    for (dom::key_value_pair pair : object) members.push_back({pair.key, pair.value});
    std::stable_sort(members.begin(), members.end(),
                     [](const KeyedMember& a, const KeyedMember& b) { return a.key < b.key; });
    auto last = std::unique(members.begin(), members.end(),
                            [](const KeyedMember& a, const KeyedMember& b) { return a.key == b.key; });
    members.erase(last, members.end());
    return members;
}

// ---- equality and hashing --------------------------------------------------------------
// The reader refuses documents nested deeper than its depth limit, so these recursions are
// bounded by that limit.

bool equalElements(dom::element a, dom::element b) {
    dom::element_type typeA = a.type();
    dom::element_type typeB = b.type();
    if (isNumber(typeA) && isNumber(typeB)) return normalNumber(a) == normalNumber(b);
    if (typeA != typeB) return false;
    switch (typeA) {
        case dom::element_type::NULL_VALUE:
            return true;
        case dom::element_type::BOOL:
            return as<bool>(a) == as<bool>(b);
        case dom::element_type::STRING:
            return canonicallyEqual(as<std::string_view>(a), as<std::string_view>(b));
        case dom::element_type::ARRAY: {
            dom::array listA = as<dom::array>(a);
            dom::array listB = as<dom::array>(b);
            auto itA = listA.begin();
            auto itB = listB.begin();
            for (; itA != listA.end() && itB != listB.end(); ++itA, ++itB) {
                if (!equalElements(*itA, *itB)) return false;
            }
            return itA == listA.end() && itB == listB.end();
        }
        case dom::element_type::OBJECT: {
            std::vector<KeyedMember> membersA = distinctMembers(as<dom::object>(a));
            std::vector<KeyedMember> membersB = distinctMembers(as<dom::object>(b));
            if (membersA.size() != membersB.size()) return false;
            for (std::size_t i = 0; i < membersA.size(); ++i) {
                if (membersA[i].key != membersB[i].key) return false;
                if (!equalElements(membersA[i].value, membersB[i].value)) return false;
            }
            return true;
        }
        default:
            return false;  // numbers were handled above
    }
}

std::uint64_t mix(std::uint64_t x) {
    // splitmix64's finaliser: spreads every input bit over the whole word.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t hashText(std::string_view text) { return mix(std::hash<std::string_view>{}(text)); }

std::uint64_t hashElement(dom::element element) {
    dom::element_type type = element.type();
    if (isNumber(type)) {
        NormalNumber number = normalNumber(element);
        switch (number.form) {
            case NormalNumber::Form::Signed:
                return mix(0x4e0000 ^ static_cast<std::uint64_t>(number.whole));
            case NormalNumber::Form::Unsigned:
                return mix(mix(0x4e0001) ^ number.wholeUnsigned);
            case NormalNumber::Form::Fraction: {
                std::uint64_t bits;
                std::memcpy(&bits, &number.fraction, sizeof bits);
                return mix(mix(0x4e0002) ^ bits);
            }
        }
    }
    switch (type) {
        case dom::element_type::NULL_VALUE:
            return mix(0x6e);
        case dom::element_type::BOOL:
            return mix(as<bool>(element) ? 0x74 : 0x66);
        case dom::element_type::STRING: {
            // Canonically equivalent texts are equal, so they must hash alike.
            std::string_view text = as<std::string_view>(element);
            return (isAsciiText(text) ? hashText(text) : hashText(canonicalText(text))) ^ 0x22;
        }
        case dom::element_type::ARRAY: {
            std::uint64_t hash = mix(0x5b);
            for (dom::element member : as<dom::array>(element)) {
                hash = mix(hash ^ hashElement(member));
            }
            return hash;
        }
        case dom::element_type::OBJECT: {
            // Members may come in any order: combine them with a sum, which ignores order.
            std::uint64_t sum = 0;
            for (const KeyedMember& member : distinctMembers(as<dom::object>(element))) {
                sum += mix(hashText(member.key) ^ mix(hashElement(member.value)));
            }
            return mix(sum ^ 0x7b);
        }
        default:
            return 0;
    }
}

}  // namespace

// ---- JsonValue -------------------------------------------------------------------------

JsonParseResult JsonValue::parse(std::string_view bytes) {
    if (bytes.data() == nullptr) bytes = std::string_view("", 0);  // never hand the reader a null pointer
    bytes = withoutByteOrderMark(bytes);
    auto document = std::make_shared<Document>();
    dom::parser parser;
    dom::element root;
    simdjson::error_code error =
        parser.parse_into_document(document->parsed, bytes.data(), bytes.size()).get(root);
    if (error == simdjson::SUCCESS) return {JsonValue(std::move(document), toBytes(root)), {}};

    // The reader says only that it refused; the scan says where. An integer beyond 64 bits is
    // still valid JSON: it is read as the nearest double rather than losing the whole document.
    JsonScan scan = scanJson(bytes, parser.max_depth());
    if (!scan.fault && !scan.bigIntegerEnds.empty()) {
        const std::string widened = withBigIntegersAsDoubles(bytes, scan.bigIntegerEnds);
        error = parser.parse_into_document(document->parsed, widened.data(), widened.size()).get(root);
        if (error == simdjson::SUCCESS) return {JsonValue(std::move(document), toBytes(root)), {}};
    }
    std::string reason = simdjson::error_message(error);
    if (scan.fault) reason = scan.fault->problem + " at " + scan.fault->lineAndColumn();
    return {std::nullopt, std::move(reason)};
}

JsonParseResult JsonValue::parsePadded(std::string_view bytes) {
    if (std::optional<JsonValue> straight = parsePaddedStraight(bytes)) return {std::move(*straight), {}};
    // The rare documents that need more than one straight reading (a byte-order mark, an
    // integer beyond 64 bits, a fault to place) take the careful path.
    return parse(bytes);
}

std::optional<JsonValue> JsonValue::parsePaddedStraight(std::string_view bytes, std::vector<std::uint32_t>* structure) {
    if (bytes.data() == nullptr || withoutByteOrderMark(bytes).size() != bytes.size()) return std::nullopt;
    // Working memory above this is let go after each parse: a huge document would otherwise
    // keep it for the life of the process.
    constexpr std::size_t kKeepParserUpTo = 64u << 20;
    thread_local std::unique_ptr<dom::parser> parser;
    if (!parser) parser = std::make_unique<dom::parser>();
    auto document = std::make_shared<Document>();
    // The tape and text buffers are fresh for every document: backed by huge pages, a large
    // one is not filled 4 KiB page fault by page fault.
    if (bytes.size() >= (4u << 20) && document->parsed.allocate(bytes.size()) == simdjson::SUCCESS) {
        preferHugePages(document->parsed.tape.get(), bytes.size() * sizeof(std::uint64_t));
        preferHugePages(document->parsed.string_buf.get(), 5 * bytes.size() / 3);
    }
    dom::element root;
    simdjson::error_code error =
        parser->parse_into_document(document->parsed, bytes.data(), bytes.size(), false).get(root);
    if (error == simdjson::SUCCESS && structure) {
        const std::uint32_t* found = parser->implementation->structural_indexes.get();
        structure->assign(found, found + parser->implementation->n_structural_indexes);
    }
    if (parser->capacity() > kKeepParserUpTo) parser.reset();
    if (error != simdjson::SUCCESS) return std::nullopt;
    if (bytes.size() >= kShareTextsFrom) shareRepeatedTexts(document->parsed);
    return JsonValue(std::move(document), toBytes(root));
}

JsonElement elementOf(const JsonValue& value) {
    if (!value.document_) return {};
    return JsonElement(fromBytes<dom::element>(value.node_));
}

JsonValue JsonValue::emptyObject() {
    static const JsonValue value = *parse("{}").value;
    return value;
}

JsonValue::Kind JsonValue::kind() const {
    if (!document_) return Kind::Null;
    switch (fromBytes<dom::element>(node_).type()) {
        case dom::element_type::ARRAY:
            return Kind::List;
        case dom::element_type::OBJECT:
            return Kind::Object;
        case dom::element_type::INT64:
        case dom::element_type::UINT64:
        case dom::element_type::DOUBLE:
            return Kind::Number;
        case dom::element_type::STRING:
            return Kind::Text;
        case dom::element_type::BOOL:
            return Kind::Boolean;
        case dom::element_type::NULL_VALUE:
            return Kind::Null;
    }
    return Kind::Null;
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!document_) return {};
    dom::object object;
    if (fromBytes<dom::element>(node_).get_object().get(object) != simdjson::SUCCESS) return {};
    // Walks the members in order, so the first of repeated keys wins.
    dom::element member;
    if (object.at_key(key).get(member) != simdjson::SUCCESS) return {};
    return JsonValue(document_, toBytes(member));
}

std::optional<std::int64_t> JsonValue::integerValue() const {
    if (!document_) return std::nullopt;
    dom::element element = fromBytes<dom::element>(node_);
    switch (element.type()) {
        case dom::element_type::INT64:
            return as<std::int64_t>(element);
        case dom::element_type::UINT64: {
            std::uint64_t value = as<std::uint64_t>(element);
            if (value <= static_cast<std::uint64_t>(INT64_MAX)) {
                return static_cast<std::int64_t>(value);
            }
            return std::nullopt;
        }
        case dom::element_type::DOUBLE: {
            double value = std::trunc(as<double>(element));
            // NaN fails both comparisons; the bounds keep the conversion defined.
            if (value >= -kTwoToThe63 && value < kTwoToThe63) {
                return static_cast<std::int64_t>(value);
            }
            return std::nullopt;
        }
        case dom::element_type::BOOL:
            return as<bool>(element) ? 1 : 0;
        default:
            return std::nullopt;
    }
}

std::optional<double> JsonValue::numberValue() const {
    if (!document_) return std::nullopt;
    dom::element element = fromBytes<dom::element>(node_);
    switch (element.type()) {
        case dom::element_type::INT64: return static_cast<double>(as<std::int64_t>(element));
        case dom::element_type::UINT64: return static_cast<double>(as<std::uint64_t>(element));
        case dom::element_type::DOUBLE: return as<double>(element);
        default: return std::nullopt;
    }
}

std::optional<bool> JsonValue::booleanValue() const {
    if (!document_) return std::nullopt;
    dom::element element = fromBytes<dom::element>(node_);
    if (element.type() != dom::element_type::BOOL) return std::nullopt;
    return as<bool>(element);
}

std::optional<std::string_view> JsonValue::textValue() const {
    if (!document_) return std::nullopt;
    std::string_view text;
    if (fromBytes<dom::element>(node_).get_string().get(text) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return text;
}

JsonValue::Members JsonValue::members() const {
    Members range;
    if (!document_) return range;
    dom::element element = fromBytes<dom::element>(node_);
    dom::array list;
    dom::object object;
    if (element.get_array().get(list) == simdjson::SUCCESS) {
        range.begin_.position_ = toBytes(list.begin());
        range.end_.position_ = toBytes(list.end());
    } else if (element.get_object().get(object) == simdjson::SUCCESS) {
        range.begin_.isObject_ = range.end_.isObject_ = true;
        range.begin_.position_ = toBytes(object.begin());
        range.end_.position_ = toBytes(object.end());
    } else {
        return range;
    }
    range.begin_.document_ = document_;
    range.end_.document_ = document_;
    return range;
}

JsonValue JsonValue::MemberIterator::operator*() const {
    if (isObject_) {
        auto position = fromBytes<dom::object::iterator>(position_);
        return JsonValue(document_, toBytes(position.value()));
    }
    auto position = fromBytes<dom::array::iterator>(position_);
    return JsonValue(document_, toBytes(*position));
}

JsonValue::MemberIterator& JsonValue::MemberIterator::operator++() {
    if (isObject_) {
        auto position = fromBytes<dom::object::iterator>(position_);
        ++position;
        position_ = toBytes(position);
    } else {
        auto position = fromBytes<dom::array::iterator>(position_);
        ++position;
        position_ = toBytes(position);
    }
    return *this;
}

bool operator==(const JsonValue::MemberIterator& a, const JsonValue::MemberIterator& b) {
    return a.isObject_ == b.isObject_ && sameBytes(a.position_, b.position_);
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.sharesNodeWith(b)) return true;
    if (!a.document_ || !b.document_) return a.isNull() && b.isNull();
    return equalElements(fromBytes<dom::element>(a.node_), fromBytes<dom::element>(b.node_));
}

std::size_t JsonValue::hash() const {
    if (!document_) return static_cast<std::size_t>(mix(0x6e));  // as a JSON null
    return static_cast<std::size_t>(hashElement(fromBytes<dom::element>(node_)));
}

bool JsonValue::sharesNodeWith(const JsonValue& other) const {
    return document_ == other.document_ && sameBytes(node_, other.node_);
}

}  // namespace platform
