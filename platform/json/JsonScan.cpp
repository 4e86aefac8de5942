/*
 * Walks JSON bytes once, from left to right, to say where and why they stop being valid, and notes
 * oversized integers and the first repeated key on the way. The walk keeps its own stack of open
 * containers, so deep nesting does not use the call stack. Reading functions return false as soon
 * as fail() has recorded a place, and their callers pass that straight up, so the first fault ends
 * the scan. The offsets it collects can then be used to widen the oversized integers in the same
 * bytes.
 */
#include "platform/json/JsonScan.h"

#include <charconv>
#include <string>
#include <system_error>
#include <unordered_set>

namespace platform {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the valid UTF-8 sequence that starts at `at` (first byte 0x80 or above), or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;  // the allowed range of the second byte
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII.
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        if (first == 0xe0) low = 0xa0;   // no overlong forms
        if (first == 0xed) high = 0x9f;  // no surrogates
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        if (first == 0xf0) low = 0x90;
        if (first == 0xf4) high = 0x8f;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end on a sequence that
    // is cut off.
    if (at + length > text.size()) return 0;
    // The narrowed range applies to the second byte only: E0 80 AF fails here because 80 is below
    // A0.
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
    }
    return length;
}

// Good for one run, which moves the result out. open_ and path_ grow and shrink together, and
// keysOfOpenObjects_ has one set for each '{' in open_.
class Scanner {
public:
    Scanner(std::string_view bytes, std::size_t maxDepth) : text_(bytes), maxDepth_(maxDepth) {}

    JsonScan run() {
        if (walk()) {
            skipSpace();
            // Checked only after a successful walk, so it cannot replace a fault already recorded.
            if (at_ < text_.size()) fail("unexpected text after the end of the document");
        }
        return std::move(scan_);
    }

private:
    // The whole document, without recursion: `open_` holds the lists and objects around the
    // current place, `path_` the step into each of them.
    bool walk() {
        // For [1,2] the first value() opens the list, the next reads 1 under justOpened_, the
        // comma moves the index to 1 and reads 2, and the bracket empties open_ and ends the loop.
        skipSpace();
        if (!value()) return false;
        while (!open_.empty()) {
            skipSpace();
            const bool inList = open_.back() == '[';
            const char close = inList ? ']' : '}';
            if (justOpened_) {
                // Cleared before value(), which sets it again if the first element is itself a
                // list or an object.
                justOpened_ = false;
                // An empty container closes here. After a comma no closing bracket is looked for,
                // so [1,] fails in value() at the bracket.
                if (peek() == close) {
                    closeContainer();
                    continue;
                }
                if (!inList && !memberKey()) return false;
                if (!value()) return false;
                continue;
            }
            if (peek() == ',') {
                ++at_;
                if (inList) {
                    ++path_.back().index;
                } else if (!memberKey()) {
                    return false;
                }
                if (!value()) return false;
                continue;
            }
            if (peek() == close) {
                closeContainer();
                continue;
            }
            if (at_ >= text_.size()) return fail("the document ends inside a list or an object");
            return fail(inList ? "expected ',' or ']'" : "expected ',' or '}'");
        }
        return true;
    }

    // The end reads as '\0', but so does a real zero byte; callers compare at_ with the size to
    // tell the two apart.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    void closeContainer() {
        ++at_;
        // The kind must be read before open_ is popped, since only objects own a key set.
        if (open_.back() == '{') keysOfOpenObjects_.pop_back();
        open_.pop_back();
        path_.pop_back();
        keyRead_ = true;  // an enclosing object is back at the member whose key it read
    }

    JsonPlace placeAt(std::size_t offset, std::string problem) const {
        JsonPlace place;
        place.offset = offset;
        place.problem = std::move(problem);
        place.path = path_;
        // An object whose next key has not been read yet has no step to show.
        if (!place.path.empty() && !place.path.back().isIndex && !keyRead_) place.path.pop_back();
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++place.line;
                lineStart = i + 1;
            }
        }
        for (std::size_t i = lineStart; i < offset && i < text_.size(); ++i) {
            // Bytes of the form 10xxxxxx continue a character and are not counted, so "é" moves
            // the column by one.
            if ((static_cast<unsigned char>(text_[i]) & 0xc0) != 0x80) ++place.column;
        }
        return place;
    }

    bool fail(std::string problem) {
        scan_.fault = placeAt(at_, std::move(problem));
        return false;
    }

    bool memberKey() {
        skipSpace();
        // Until the new key is read, the step still holds the previous key or none, and placeAt()
        // leaves it out.
        keyRead_ = false;
        if (peek() != '"') {
            return fail(at_ >= text_.size() ? "the document ends inside an object" : "expected a key in quotes");
        }
        const std::size_t start = at_ + 1;
        if (!text()) return false;
        // text() stops just past the closing quote. With the opening quote at 4, "ab" gives start
        // 5 and at_ 8, so the length is 8 - 1 - 5 = 2.
        path_.back().key.assign(text_.substr(start, at_ - 1 - start));
        // Set before the repeat check, so that the reported path ends in the repeated key.
        keyRead_ = true;
        if (!keysOfOpenObjects_.back().insert(path_.back().key).second && !scan_.firstRepeatedKey) {
            scan_.firstRepeatedKey = placeAt(start - 1, "the key appears twice in its object");
        }
        skipSpace();
        if (peek() != ':') return fail("expected ':' after the key");
        ++at_;
        return true;
    }

    // One value: a scalar is read whole; a list or object is opened and left to walk().
    bool value() {
        skipSpace();
        const char c = peek();
        if (c == '[' || c == '{') {
            // Tested before opening: with a limit of 2, [[[ fails at the third bracket, when open_
            // already holds two.
            if (open_.size() >= maxDepth_) {
                return fail("lists and objects nested deeper than " + std::to_string(maxDepth_) + " levels");
            }
            ++at_;
            open_.push_back(c);
            if (c == '{') keysOfOpenObjects_.emplace_back();
            JsonPathStep step;
            step.isIndex = c == '[';
            path_.push_back(std::move(step));
            keyRead_ = false;
            justOpened_ = true;
            return true;
        }
        if (c == '"') return text();
        if (c == '-' || isDigit(c)) return number();
        for (std::string_view word : {"true", "false", "null"}) {
            // Only the prefix is compared. In [truex] the word is accepted here and walk() then
            // refuses the x, where it wants a comma or a bracket.
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return true;
            }
        }
        if (at_ >= text_.size()) return fail("the document ends where a value should be");
        return fail("expected a value");
    }

    // Reads keys as well as values. It checks escapes without resolving them, and leaves at_ past
    // the closing quote.
    bool text() {
        const std::size_t start = at_;
        ++at_;  // the opening quote
        while (true) {
            if (at_ >= text_.size()) {
                // Points at the opening quote, as the end of the document would not show which
                // text was left open.
                at_ = start;
                return fail("a text without its closing quote");
            }
            // Unsigned, so that bytes from 0x80 up are not taken for control characters below.
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                const char escaped = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
                if (escaped == 'u') {
                    const std::optional<unsigned> unit = hexUnit(at_);
                    if (!unit) return fail("\\u without four hexadecimal digits");
                    if (*unit >= 0xdc00 && *unit <= 0xdfff) return fail("\\u escape of a lone low surrogate");
                    if (*unit >= 0xd800 && *unit <= 0xdbff) {
                        // A high surrogate stands only with a low one escaped right after it.
                        const std::optional<unsigned> low = hexUnit(at_ + 6);
                        if (!low || *low < 0xdc00 || *low > 0xdfff) {
                            return fail("\\u escape of a high surrogate without its low surrogate");
                        }
                        at_ += 6;
                    }
                    at_ += 6;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos || escaped == '\0') {
                    return fail("invalid escape in a text");
                }
                at_ += 2;
                continue;
            }
            if (c < 0x20) return fail("a control character inside a text (write it as an escape)");
            if (c >= 0x80) {
                const std::size_t length = utf8SequenceLength(text_, at_);
                if (length == 0) return fail("invalid UTF-8");
                at_ += length;
                continue;
            }
            ++at_;
        }
    }

    // The code unit of the escape "\\uXXXX" at `from`, or nothing.
    std::optional<unsigned> hexUnit(std::size_t from) const {
        // The length is tested first, which keeps every index below inside the text.
        if (from + 6 > text_.size() || text_[from] != '\\' || text_[from + 1] != 'u') return std::nullopt;
        unsigned unit = 0;
        for (std::size_t i = from + 2; i < from + 6; ++i) {
            const char c = text_[i];
            if (!isHexDigit(c)) return std::nullopt;
            // Setting bit 0x20 turns A-F into a-f: 'B' becomes 'b', which gives 1 + 10 = 11. Over
            // the four digits, 00e9 builds up to 0, 0, 14, 233.
            unit = unit * 16 + static_cast<unsigned>(isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return unit;
    }

    bool number() {
        const std::size_t start = at_;
        const bool negative = peek() == '-';
        if (negative) ++at_;
        const std::size_t digitsStart = at_;
        // A leading zero stands alone: in [012] the number ends after the 0, and walk() refuses
        // the 1.
        if (peek() == '0') {
            ++at_;
        } else if (isDigit(peek())) {
            while (isDigit(peek())) ++at_;
        } else {
            return fail("invalid number");
        }
        const std::size_t digitsEnd = at_;
        bool whole = true;
        if (peek() == '.') {
            whole = false;
            ++at_;
            if (!isDigit(peek())) return fail("invalid number: a digit must follow the '.'");
            while (isDigit(peek())) ++at_;
        }
        bool negativeExponent = false;
        if (peek() == 'e' || peek() == 'E') {
            whole = false;
            ++at_;
            if (peek() == '+' || peek() == '-') negativeExponent = text_[at_++] == '-';
            if (!isDigit(peek())) return fail("invalid number: a digit must follow the exponent");
            while (isDigit(peek())) ++at_;
        }
        if (whole) {
            // An oversized integer is noted but is not a fault, so the scan goes on. Numbers with
            // a fraction or an exponent skip this check.
            if (!fitsIn64Bits(text_.substr(digitsStart, digitsEnd - digitsStart), negative)) {
                // The scan only moves forward, so these offsets are in ascending order, which
                // withBigIntegersAsDoubles() relies on.
                scan_.bigIntegerEnds.push_back(at_);
                if (!scan_.firstBigInteger) {
                    scan_.firstBigInteger = placeAt(start, std::string(text_.substr(start, at_ - start)) +
                                                               " does not fit in 64 bits");
                }
            }
            return true;
        }
        double ignored = 0;
        // from_chars gives the same range error at both extremes, so the exponent's sign tells
        // them apart: 1e400 is refused and 1e-400 passes.
        const auto result = std::from_chars(text_.data() + start, text_.data() + at_, ignored);
        // Too small for a double reads as zero; too large has no value at all.
        if (result.ec == std::errc::result_out_of_range && !negativeExponent) {
            at_ = start;
            return fail("number too large for a double");
        }
        return true;
    }

    // The limits are 2^63 and 2^64 - 1. number() lets no leading zeros through, so the shorter
    // number is the smaller one, and at equal length comparing as text is comparing by value:
    // 9223372036854775809 fits without a minus but not with one.
    static bool fitsIn64Bits(std::string_view digits, bool negative) {
        const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
        if (digits.size() != limit.size()) return digits.size() < limit.size();
        return digits <= limit;
    }

    // A view, so the caller's bytes must stay alive until run() returns.
    std::string_view text_;
    std::size_t maxDepth_;
    std::size_t at_ = 0;
    std::vector<char> open_;
    std::vector<JsonPathStep> path_;
    // The keys each open object has named so far, innermost last.
    std::vector<std::unordered_set<std::string>> keysOfOpenObjects_;
    // Whether the innermost object's step in path_ names the member being read; it has no bearing
    // on a list's step.
    bool keyRead_ = false;
    bool justOpened_ = false;
    JsonScan scan_;
};

}  // namespace

std::string JsonPlace::lineAndColumn() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

JsonScan scanJson(std::string_view bytes, std::size_t maxDepth) { return Scanner(bytes, maxDepth).run(); }

// The offsets must be ascending and come from a scan of these same bytes. For
// [18446744073709551616] the one end is 21, so ".0" goes in just before the bracket.
std::string withBigIntegersAsDoubles(std::string_view bytes, const std::vector<std::size_t>& bigIntegerEnds) {
    std::string widened;
    // Two more bytes for each ".0", so the appends need no further allocation.
    widened.reserve(bytes.size() + 2 * bigIntegerEnds.size());
    std::size_t copied = 0;
    for (std::size_t end : bigIntegerEnds) {
        widened.append(bytes.substr(copied, end - copied));
        widened.append(".0");
        copied = end;
    }
    // Copies what follows the last such integer, or the whole input when there are none.
    widened.append(bytes.substr(copied));
    return widened;
}

std::string_view withoutByteOrderMark(std::string_view bytes) {
    // To be done before scanning, because the scanner refuses the mark as "expected a value".
    // Offsets found afterwards count from the shortened view.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

}  // namespace platform
