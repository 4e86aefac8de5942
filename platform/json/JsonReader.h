#pragma once

// The fast reader for code that walks a whole document itself (the user document decoder, the
// benchmarks' floor): a reusable parser, and views of the values it read. Every view is a
// position in the reader's working memory, read through inline calls, so walking a document
// through them costs what walking the JSON library's own elements costs. The calls a walk
// makes per value are always inlined: left to the compiler, the extra layer tipped it into
// calling the library's accessors out of line in the decoder's loops (bench/README.md). This header is the
// one place outside platform/json/'s sources that the library's header is included from; code
// elsewhere names only the types below.

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class JsonValue;

// Readable bytes the reader may look at past the end of its input: bytes read in place
// (JsonReader::readPadded) have at least this much spare capacity after them.
inline constexpr std::size_t kJsonPadding = simdjson::SIMDJSON_PADDING;

class JsonFields;
class JsonElements;

// One value of a document a JsonReader read (or of a parsed JsonValue, see JsonDom.h). Valid
// while its reader keeps that document: until the reader reads again or goes. A default one
// stands for no value and must not be read. Each `as...` reads the value as the kind that
// kind() gave; asked for another kind, it gives a zero value.
class JsonElement {
public:
    // The values are the library's own tags, so kind() is a plain read of the tape.
    enum class Kind : char {
        Object = '{',
        List = '[',
        Text = '"',
        Int64 = 'l',   // an integer within the signed 64-bit range
        UInt64 = 'u',  // an integer above that range, within the unsigned one
        Double = 'd',  // a number written with a fraction or an exponent, or beyond 64 bits
        Boolean = 't',
        Null = 'n',
    };

    JsonElement() = default;

    [[gnu::always_inline]] Kind kind() const { return static_cast<Kind>(element_.type()); }
    [[gnu::always_inline]] std::int64_t asInt64() const { return element_.get_int64().value_unsafe(); }
    [[gnu::always_inline]] std::uint64_t asUInt64() const { return element_.get_uint64().value_unsafe(); }
    [[gnu::always_inline]] double asDouble() const { return element_.get_double().value_unsafe(); }
    [[gnu::always_inline]] bool asBoolean() const { return element_.get_bool().value_unsafe(); }
    // The text's bytes, escapes resolved; the view lives as long as the element.
    [[gnu::always_inline]] std::string_view asText() const { return element_.get_string().value_unsafe(); }

    // An object's members in document order (a repeated key each time it appears).
    JsonFields fields() const;
    // The first member of an object under `key`; nothing when it has none.
    [[gnu::always_inline]] std::optional<JsonElement> member(std::string_view key) const {
        simdjson::dom::element value;
        if (element_.get_object().value_unsafe()[key].get(value) != simdjson::SUCCESS) return std::nullopt;
        return JsonElement(value);
    }
    // A list's elements in order, and how many there are.
    JsonElements elements() const;
    [[gnu::always_inline]] std::size_t elementCount() const { return element_.get_array().value_unsafe().size(); }

    // The value written without spaces, as the reader holds it.
    std::string minified() const { return simdjson::minify(element_); }

    // For platform/json/'s own code, which reads the library's elements directly.
    [[gnu::always_inline]] explicit JsonElement(simdjson::dom::element element) : element_(element) {}
    simdjson::dom::element libraryElement() const { return element_; }

private:
    simdjson::dom::element element_;
};

static_assert(static_cast<char>(simdjson::dom::element_type::OBJECT) == static_cast<char>(JsonElement::Kind::Object));
static_assert(static_cast<char>(simdjson::dom::element_type::ARRAY) == static_cast<char>(JsonElement::Kind::List));
static_assert(static_cast<char>(simdjson::dom::element_type::STRING) == static_cast<char>(JsonElement::Kind::Text));
static_assert(static_cast<char>(simdjson::dom::element_type::INT64) == static_cast<char>(JsonElement::Kind::Int64));
static_assert(static_cast<char>(simdjson::dom::element_type::UINT64) == static_cast<char>(JsonElement::Kind::UInt64));
static_assert(static_cast<char>(simdjson::dom::element_type::DOUBLE) == static_cast<char>(JsonElement::Kind::Double));
static_assert(static_cast<char>(simdjson::dom::element_type::BOOL) == static_cast<char>(JsonElement::Kind::Boolean));
static_assert(static_cast<char>(simdjson::dom::element_type::NULL_VALUE) == static_cast<char>(JsonElement::Kind::Null));

// One member of an object: its key (escapes resolved) and its value.
struct JsonField {
    std::string_view key;
    JsonElement value;
};

class JsonFields {
public:
    class Iterator {
    public:
        [[gnu::always_inline]] explicit Iterator(simdjson::dom::object::iterator at) : at_(at) {}
        [[gnu::always_inline]] JsonField operator*() const { return {at_.key(), JsonElement(at_.value())}; }
        [[gnu::always_inline]] Iterator& operator++() {
            ++at_;
            return *this;
        }
        [[gnu::always_inline]] bool operator==(const Iterator& other) const { return at_ == other.at_; }
        [[gnu::always_inline]] bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        simdjson::dom::object::iterator at_;
    };

    [[gnu::always_inline]] explicit JsonFields(simdjson::dom::object object) : object_(object) {}
    [[gnu::always_inline]] Iterator begin() const { return Iterator(object_.begin()); }
    [[gnu::always_inline]] Iterator end() const { return Iterator(object_.end()); }

private:
    simdjson::dom::object object_;
};

class JsonElements {
public:
    class Iterator {
    public:
        [[gnu::always_inline]] explicit Iterator(simdjson::dom::array::iterator at) : at_(at) {}
        [[gnu::always_inline]] JsonElement operator*() const { return JsonElement(*at_); }
        [[gnu::always_inline]] Iterator& operator++() {
            ++at_;
            return *this;
        }
        [[gnu::always_inline]] bool operator==(const Iterator& other) const { return at_ == other.at_; }
        [[gnu::always_inline]] bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        simdjson::dom::array::iterator at_;
    };

    [[gnu::always_inline]] explicit JsonElements(simdjson::dom::array array) : array_(array) {}
    [[gnu::always_inline]] Iterator begin() const { return Iterator(array_.begin()); }
    [[gnu::always_inline]] Iterator end() const { return Iterator(array_.end()); }

private:
    simdjson::dom::array array_;
};

[[gnu::always_inline]] inline JsonFields JsonElement::fields() const { return JsonFields(element_.get_object().value_unsafe()); }
[[gnu::always_inline]] inline JsonElements JsonElement::elements() const { return JsonElements(element_.get_array().value_unsafe()); }

// What one reading gave: the top value, or why the bytes were refused.
class JsonReading {
public:
    [[gnu::always_inline]] bool ok() const { return error_ == simdjson::SUCCESS; }
    [[gnu::always_inline]] JsonElement root() const { return JsonElement(root_); }
    // The reader's own short reason ("The JSON document has an improper structure..."); it
    // names no place (platform/json/JsonScan.h finds that).
    const char* reason() const { return simdjson::error_message(error_); }

private:
    friend class JsonReader;
    simdjson::dom::element root_;
    simdjson::error_code error_ = simdjson::SUCCESS;
};

// A parser that keeps its working memory from one reading to the next. Refuses anything that
// is not exactly one valid JSON value (invalid UTF-8 included), documents nested deeper than
// its depth limit and integers beyond 64 bits. What a reading gives lives until the next one.
class JsonReader {
public:
    static constexpr std::size_t kDefaultMaxDepth = simdjson::DEFAULT_MAX_DEPTH;

    // Reads `length` bytes followed by at least kJsonPadding readable bytes, in place.
    [[gnu::always_inline]] JsonReading readPadded(const char* bytes, std::size_t length) {
        JsonReading reading;
        reading.error_ = parser_.parse(bytes, length, false).get(reading.root_);
        return reading;
    }
    // Reads bytes with no spare after them: they are copied into a padded buffer first.
    JsonReading read(std::string_view bytes) {
        JsonReading reading;
        reading.error_ = parser_.parse(bytes.data(), bytes.size(), true).get(reading.root_);
        return reading;
    }

    // The longest input the working memory holds now, and the deepest nesting it reads.
    std::size_t capacity() const { return parser_.capacity(); }
    std::size_t maxDepth() const { return parser_.max_depth(); }
    // Reads at most `depth` nested lists and objects from now on (the working memory is made
    // again when the limit changes). False when that memory cannot be had.
    bool limitDepthTo(std::size_t depth) {
        if (parser_.max_depth() == depth) return true;
        return parser_.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, depth) == simdjson::SUCCESS;
    }
    // Makes the working memory for `length` bytes now, its large buffers backed by huge pages
    // (platform/system/HugePages.h), instead of letting the reading fill it in 4 KiB pages.
    // Nothing happens when it is large enough already or cannot be had (the reading will say).
    void prepareFor(std::size_t length);

    // Shares the repeated short texts of the document last read (JsonTextSharing.h); every
    // value reads as before. Returns the bytes of its text buffer still in use.
    std::size_t shareRepeatedTexts();

private:
    simdjson::dom::parser parser_;
};

}  // namespace platform
