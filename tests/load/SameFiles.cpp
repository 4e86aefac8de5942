/*
 * Compares two files or two directory trees and returns a sentence about the first difference
 * found, or nothing. A tree comparison checks the relative paths in both directions first, so the
 * byte comparison after it deals only with names listed on both sides.
 */
#include "SameFiles.h"

#include <fstream>
#include <iterator>
#include <set>

namespace loadtest {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<fs::path> regularFiles(const fs::path& root) {
    std::set<fs::path> files;
    std::error_code error;
    // A root that is missing or not a directory gives an empty set, the same as a directory
    // without regular files.
    if (!fs::is_directory(root, error)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root));
    }
    return files;
}

}  // namespace

std::optional<std::string> fileDifference(const fs::path& a, const fs::path& b) {
    const auto first = readAll(a);
    const auto second = readAll(b);
    // Names the second file only when the first could be read; if both failed, the first is named.
    if (!first || !second) return "cannot read " + (first ? b : a).string();
    if (*first == *second) return std::nullopt;
    // Counts from 0 and stops at the shorter file's end: "abc" and "abcd" differ from byte 3
    // (sizes 3 and 4).
    std::size_t at = 0;
    while (at < first->size() && at < second->size() && (*first)[at] == (*second)[at]) ++at;
    return a.string() + " and " + b.string() + " differ from byte " + std::to_string(at) + " (sizes " +
           std::to_string(first->size()) + " and " + std::to_string(second->size()) + ")";
}

std::optional<std::string> treeDifference(const fs::path& a, const fs::path& b) {
    const auto inA = regularFiles(a);
    const auto inB = regularFiles(b);
    for (const auto& file : inA) {
        if (!inB.count(file)) return (a / file).string() + " has no counterpart in " + b.string();
    }
    for (const auto& file : inB) {
        if (!inA.count(file)) return (b / file).string() + " has no counterpart in " + a.string();
    }
    for (const auto& file : inA) {
        if (auto difference = fileDifference(a / file, b / file)) return difference;
    }
    return std::nullopt;
}

}  // namespace loadtest
