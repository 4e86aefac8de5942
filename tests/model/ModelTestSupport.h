#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/Records.h"
#include "platform/Console.h"

namespace model_test {

// A fresh directory under the system's temporary directory, removed with everything inside.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("lendrobe-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The user and group a child process drops to, so that permission bits apply even when the
// tests run as root (as CI runs them).
inline constexpr uid_t kUnprivilegedUser = 65534;
inline constexpr gid_t kUnprivilegedGroup = 65534;

// Gives a path to the unprivileged user, so that it is that user's file or folder.
inline void giveToUnprivilegedUser(const std::filesystem::path& path) {
    if (::geteuid() == 0 && ::chown(path.c_str(), kUnprivilegedUser, kUnprivilegedGroup) != 0) {
        throw std::runtime_error("cannot chown " + path.string());
    }
}

// Runs `check` in a forked child that has dropped root (when it had it) and returns whether
// the child ran it to a true result. The child reports through its exit status only: it
// never returns into the test framework.
inline bool holdsForAnUnprivilegedUser(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kUnprivilegedGroup, kUnprivilegedGroup, kUnprivilegedGroup) != 0 ||
             ::setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0)) {
            ::_exit(2);
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Collects the console lines printed while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
        : guard_([this](std::string_view line) { lines_.emplace_back(line); }) {}
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    platform::ScopedConsoleSink guard_;
};

inline model::Item makeItem(std::int64_t id, std::int64_t owner, double price = 4.5) {
    model::Item item;
    item.item_id = id;
    item.name = "Item " + std::to_string(id);
    item.owner = owner;
    item.image = "shirt1";
    item.color = "blue";
    item.size = "M";
    item.price = price;
    item.category = "shirt";
    item.distance = "0.8 mi";
    return item;
}

inline model::a_User makeUser(std::int64_t id, std::string name, std::vector<model::Item> closet = {}) {
    model::a_User user;
    user.user_ID = id;
    user.profPic = "profile1";
    user.owner = std::move(name);
    user.distance = "0.5 mi";
    user.closet = std::move(closet);
    return user;
}

}  // namespace model_test
