#pragma once

// A person's app of neighbours mode on the whole app, with the test as the host of neighbours
// mode: the other end of the app's channel, read and written by the test itself.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "ShellAppFixture.h"
#include "host/web/PersonChannel.h"
#include "model/NeighbourLink.h"

namespace shelltest {

// The host's end of the channel, as the test plays it.
class FakeGateway {
public:
    FakeGateway() {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) throw std::runtime_error("socketpair");
        appEnd_ = ends[0];
        ours_ = ends[1];
    }
    ~FakeGateway() { close(); }

    int takeAppEnd() { return std::exchange(appEnd_, -1); }
    void close() {
        if (ours_ >= 0) ::close(ours_);
        ours_ = -1;
        if (appEnd_ >= 0) ::close(appEnd_);
        appEnd_ = -1;
    }

    // True when the app has written something that is not read yet. Requests are written in the
    // action that makes them, so right after a tap this is the whole truth.
    bool hasUnread() const {
        pollfd watched{ours_, POLLIN, 0};
        return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN);
    }

    // The app's next line (waits for it: a failing test ends here instead of hanging forever).
    nlohmann::json nextRequest() {
        for (std::size_t end; (end = pending_.find('\n')) == std::string::npos;) {
            pollfd watched{ours_, POLLIN, 0};
            if (::poll(&watched, 1, 20'000) != 1) throw std::runtime_error("the app sent no line");
            char chunk[4096];
            const ssize_t got = ::read(ours_, chunk, sizeof chunk);
            if (got <= 0) throw std::runtime_error("the app closed the channel");
            pending_.append(chunk, static_cast<std::size_t>(got));
        }
        const std::size_t end = pending_.find('\n');
        nlohmann::json line = nlohmann::json::parse(pending_.substr(0, end));
        pending_.erase(0, end + 1);
        return line;
    }

    void answer(const nlohmann::json& line) { send(line.dump() + "\n"); }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(ours_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

private:
    int appEnd_ = -1;
    int ours_ = -1;
    std::string pending_;
};

class NeighboursAppTest : public ShellAppTest {
protected:
    void TearDown() override {
        if (channel_) channel_->stop();
        channel_.reset();
        ShellAppTest::TearDown();
    }

    // Boots the app on a fresh channel: a guest's (with an invitation when `maySignUp`), or with
    // `person` the app of that signed-in user. Who it serves is settled before the app launches,
    // as `lendrobe --person` does.
    void bootPerson(std::optional<std::int64_t> person, bool maySignUp = false) {
        if (channel_) channel_->stop();
        gateway_ = std::make_unique<FakeGateway>();
        boot({375, 667}, [&] {
            channel_ = std::make_shared<host::web::PersonChannel>(gateway_->takeAppEnd(), [this] { hostGone_ = true; });
            std::string error;
            ASSERT_TRUE(channel_->start(error)) << error;
            if (!person) return model::startAsGuest(channel_, maySignUp);
            model::neighboursMode() = model::NeighboursMode{channel_, false, false};
            model::signInAs(*person);
        });
    }
    FakeGateway& gateway() { return *gateway_; }

    // Runs the main loop until `done` holds: answers arrive through it, as in the real app.
    bool runUntil(const std::function<bool()>& done) {
        for (int turn = 0; turn < 2000 && !done(); ++turn) app().device().runLoopOnce(0.01);
        return done();
    }

    std::string alertTitle() {
        const host::RenderTree shown = app().render();
        return shown.alert ? shown.alert->title : std::string("(no alert)");
    }

    std::unique_ptr<FakeGateway> gateway_;
    std::shared_ptr<host::web::PersonChannel> channel_;
    std::atomic<bool> hostGone_{false};
};

}  // namespace shelltest
