// The gateway with the real app behind it: each person's app is `lendrobe --person ...`, driven
// through the gateway as the page drives it (the screen's render tree and its events).

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "host/neighbours/Gateway.h"
#include "model/AppState.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/TempDir.h"

namespace host::neighbours {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// The first shown node whose `key` is `value` (and whose outletIndex is `index`, when given).
const json* findNode(const json& node, const std::string& key, const std::string& value, int index = -1) {
    // Searches depth first, a node before its children. A hidden node ends the search of its whole
    // branch, so whatever lies under it counts as not shown. The result points into the tree
    // passed in and is dead once that tree is replaced, as render() and send() do with a phone's
    // screen.
    if (!node.is_object() || (node.contains("hidden") && node["hidden"] == true)) return nullptr;
    const auto member = node.find(key);
    const bool matches = member != node.end() && member->is_string() && *member == value;
    const auto outletIndex = node.find("outletIndex");
    // A negative index accepts a node with or without an outletIndex; otherwise the node must
    // carry that number.
    const bool atIndex = index < 0 || (outletIndex != node.end() && outletIndex->is_number() &&
                                       outletIndex->get<double>() == index);
    if (matches && atIndex) return &node;
    const auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return nullptr;
    for (const json& child : *children) {
        if (const json* found = findNode(child, key, value, index)) return found;
    }
    return nullptr;
}

// Runs a real gateway over a copy of the app's resources, with one Phone for each visitor. Phones
// share the gateway, its clock and its accounts, and differ only in cookie and last screen, so
// what one phone sees that another does not comes from its session.
class RealAppsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle_ = folder_ / "Bundle";
        // A copy for each test: the accounts file is opened inside it, so people who sign up never
        // reach the source resources or the next test.
        fs::copy(LENDROBE_RESOURCES_DIR, bundle_, fs::copy_options::recursive);
        fs::create_directories(folder_ / "Documents");
        platform::NSBundle::setMainBundleDirectory(bundle_);
        model::resetAppState();
        std::string error;
        auto accounts = Accounts::open(bundle_ / kAccountsFileName, PasswordCost::smallest(), error);
        ASSERT_TRUE(accounts) << error;
        GatewayOptions options;
        // Port 0 lets the system pick a free one, so the phones must ask gateway_->port() for it
        // after start().
        options.port = 0;
        options.bundle = bundle_;
        options.documents = folder_ / "Documents";
        options.appProgram = fs::path(LENDROBE_BINARY_DIR) / "lendrobe";
        options.clock = &clock_;
        options.passwordCost = PasswordCost::smallest();
        options.housekeepingEvery = 0ms;
        // The accounts move into the gateway here, so later changes to them go through it.
        gateway_ = std::make_unique<Gateway>(options, std::move(*accounts));
        ASSERT_TRUE(gateway_->start(error)) << error;
    }
    void TearDown() override { gateway_->stop(); }

    // One phone: its session, its screen.
    struct Phone {
        RealAppsTest& test;
        std::string cookie;
        json screen;

        httplib::Headers headers() const {
            httplib::Headers headers{{"Host", test.gateway_->sessionHost() + ":" + std::to_string(test.gateway_->port())}};
            if (!cookie.empty()) headers.emplace("Cookie", "lendrobe_" + std::to_string(test.gateway_->port()) + "=" + cookie);
            return headers;
        }
        httplib::Result open(const std::string& target) {
            httplib::Client client("127.0.0.1", test.gateway_->port());
            auto result = client.Get(target, headers());
            if (result && result->has_header("Set-Cookie")) {
                const std::string value = result->get_header_value("Set-Cookie");
                // Keeps what lies between the first '=' and the first ';'. From
                // "lendrobe_8123=abc; Path=/" they are at 13 and 17, so 3 characters from 14 give
                // "abc".
                cookie = value.substr(value.find('=') + 1, value.find(';') - value.find('=') - 1);
            }
            return result;
        }
        // Returns the HTTP status, or 0 when no answer came. Anything but a 200 leaves the
        // previous screen in place.
        int render() {
            httplib::Client client("127.0.0.1", test.gateway_->port());
            auto result = client.Get("/api/render", headers());
            if (!result) return 0;
            if (result->status == 200) screen = json::parse(result->body);
            return result->status;
        }
        void send(const json& event) {
            httplib::Client client("127.0.0.1", test.gateway_->port());
            client.set_read_timeout(30, 0);
            auto result = client.Post("/api/event", headers(), event.dump(), "application/json");
            ASSERT_TRUE(result);
            // Parsing without exceptions turns a body that is not JSON into a discarded value,
            // which contains nothing, so the old screen stays.
            const json answer = json::parse(result->body, nullptr, false);
            if (answer.contains("render")) screen = answer["render"];
        }
        // Waits (a minute at most: the app may be at work) for a shown node.
        std::uint64_t node(const std::string& key, const std::string& value, int index = -1) {
            // 1200 tries with 50 ms between them make the minute. The current screen is searched
            // before any request, so a node already shown costs none. On a phone that has not
            // rendered yet the lookup yields null, which findNode() treats as no match.
            for (int attempt = 0; attempt < 1200; ++attempt) {
                if (const json* found = findNode(screen["tree"]["window"], key, value, index)) {
                    return static_cast<std::uint64_t>((*found)["id"].get<double>());
                }
                std::this_thread::sleep_for(50ms);
                render();
            }
            ADD_FAILURE() << "no " << key << " " << value << " on " << screen.dump().substr(0, 400);
            return 0;
        }
        std::string alertTitle() {
            for (int attempt = 0; attempt < 1200 && !screen["tree"].contains("alert"); ++attempt) {
                std::this_thread::sleep_for(50ms);
                render();
            }
            return screen["tree"]["alert"].value("title", "");
        }
        // The shown alert's action with this title.
        void answerAlert(const std::string& title) {
            // Called only for its wait, so that the alert is on the screen before its actions are
            // read.
            alertTitle();
            const json actions = screen["tree"]["alert"].value("actions", json::array());
            for (std::size_t i = 0; i < actions.size(); ++i) {
                // The app is told the action's position in the list, not its title.
                if (actions[i].value("title", "") == title) return send({{"type", "alertAction"}, {"index", i}});
            }
            ADD_FAILURE() << "no alert action " << title << " on " << screen["tree"].value("alert", json()).dump();
        }
        // Events name a view by its id, so node() first waits until the view is shown and then
        // supplies the id from that screen.
        void tap(const std::string& action) { send({{"type", "tap"}, {"view", node("action", action)}}); }
        void type(const std::string& outlet, const std::string& text) {
            send({{"type", "typeText"}, {"view", node("outlet", outlet)}, {"text", text}});
        }
        std::string text(const std::string& outlet) {
            // Waits for the outlet; the search below then finds the same node, because both take
            // the first match in the same order.
            node("outlet", outlet);
            return (*findNode(screen["tree"]["window"], "outlet", outlet)).value("text", "");
        }
        // The start screens, as far as the sign-up form.
        void toTheForm() {
            ASSERT_EQ(render(), 200);
            tap("continueButton");
            answerAlert("OK");
            tap("signUpClicked");
        }
        void waitForTabs() { node("outlet", "buttons", 1); }
    };

    Phone starter() {
        Phone phone{*this, {}, {}};
        const std::string start = gateway_->startAddress();
        // open() connects by itself and needs only the target, so the address is cut down to its
        // part from "/?token=" on.
        EXPECT_EQ(phone.open(start.substr(start.find("/?token=")))->status, 200);
        EXPECT_EQ(phone.render(), 200);
        // Signed in: the starter's app opens on the tabs.
        phone.waitForTabs();
        EXPECT_EQ(findNode(phone.screen["tree"]["window"], "action", "continueButton"), nullptr);
        return phone;
    }
    // Signs up a newcomer with a fresh invitation and returns once the tabs show. Every such
    // account has the password "correct horse", which the log-in test relies on.
    Phone signedUp(const std::string& name, const std::string& email) {
        const std::string link = gateway_->newInvitationLink();
        Phone phone{*this, {}, {}};
        EXPECT_EQ(phone.open(link.substr(link.find("/join"))
                      )->status, 200);
        phone.toTheForm();
        phone.type("usernameField", name);
        phone.type("emailField", email);
        phone.type("passwordField", "correct horse");
        phone.tap("signUpButton");
        phone.waitForTabs();
        return phone;
    }

    testsupport::TempDir folder_{"real-apps"};
    fs::path bundle_;
    // The gateway gets a pointer to this clock, so it stands before gateway_: members are
    // destroyed in reverse order, and the clock outlives its user.
    ManualClock clock_;
    std::unique_ptr<Gateway> gateway_;
};

TEST_F(RealAppsTest, ThreePeopleEachSeeTheirOwnClosetAndOnlyThroughTheirOwnSession) {
    Phone wren = starter();
    Phone sam = signedUp("Sam Green", "sam@example.org");
    Phone ada = signedUp("Ada Lee", "ada@example.org");
    EXPECT_EQ(wren.text("profileName"), "Wren A.");
    EXPECT_EQ(sam.text("profileName"), "Sam Green");
    EXPECT_EQ(ada.text("profileName"), "Ada Lee");
    // Wren's closet has her things; the newcomers' are empty and say so.
    EXPECT_EQ(findNode(wren.screen["tree"]["window"], "outlet", "emptyLabel"), nullptr);
    EXPECT_NE(findNode(sam.screen["tree"]["window"], "outlet", "emptyLabel"), nullptr);
    // One app for each person signed in.
    EXPECT_EQ(gateway_->runningApps(), 3u);

    // Each session is its own person's still, after the others came.
    ASSERT_EQ(wren.render(), 200);
    EXPECT_EQ(wren.text("profileName"), "Wren A.");
    // Another session's cookie changed by a character, or a made-up one, reaches nobody.
    for (std::string forged : {sam.cookie.substr(0, 63) + (sam.cookie.back() == '0' ? "1" : "0"), std::string(64, 'f')}) {
        // The first forged cookie keeps the real one's leading 63 characters, so a nearly right
        // value must be refused like an invented one.
        Phone stranger{*this, forged, {}};
        EXPECT_EQ(stranger.render(), 403);
    }
}

TEST_F(RealAppsTest, InvitationsRefusedWhenUsedOrExpiredAndTheTenthWrongLogInWaits) {
    Phone sam = signedUp("Sam Green", "sam@example.org");
    // signedUp() keeps its link to itself, so this sign-up is written out by hand to have the link
    // for a second opening.
    const std::string used = gateway_->newInvitationLink();
    Phone first{*this, {}, {}};
    first.open(used.substr(used.find("/join")));
    first.toTheForm();
    first.type("usernameField", "Ada Lee");
    first.type("emailField", "ada@example.org");
    first.type("passwordField", "battery staple");
    first.tap("signUpButton");
    first.waitForTabs();
    Phone second{*this, {}, {}};
    EXPECT_EQ(second.open(used.substr(used.find("/join")))->status, 403);
    // Issued before the clock moves and opened at the end, when kFirstDelay + kInvitationLife have
    // passed.
    const std::string later = gateway_->newInvitationLink();

    // Back on another phone without an invitation: wrong passwords, then the tenth waits.
    Phone phone{*this, {}, {}};
    ASSERT_EQ(phone.open("/")->status, 200);
    phone.toTheForm();
    phone.type("emailField", "sam@example.org");
    for (int attempt = 1; attempt <= LoginLimiter::kFreeAttempts; ++attempt) {
        phone.type("passwordField", "wrong " + std::to_string(attempt));
        phone.tap("loginButton");
        ASSERT_EQ(phone.alertTitle(), "The name, e-mail or password is not right.") << attempt;
        // The alert has to go before the next try, or alertTitle() could return this one again.
        phone.answerAlert("OK");
    }
    // The password is right this time, but the wait depends on the earlier failures, so the log-in
    // is held all the same.
    phone.type("passwordField", "correct horse");
    phone.tap("loginButton");
    for (int attempt = 0; attempt < 1200 && gateway_->delayedLogIns() == 0; ++attempt) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(gateway_->delayedLogIns(), 1u);
    // The clock has not moved, so this round of housekeeping must leave the log-in waiting; the
    // one after advance() lets it through.
    gateway_->housekeep();
    ASSERT_EQ(phone.render(), 200);
    EXPECT_EQ(findNode(phone.screen["tree"]["window"], "outlet", "buttons", 1), nullptr) << "in before its delay";
    clock_.advance(LoginLimiter::kFirstDelay);
    gateway_->housekeep();
    phone.waitForTabs();
    EXPECT_EQ(phone.text("profileName"), "Sam Green") << "the session moved to Sam's running app";

    clock_.advance(kInvitationLife);
    auto expired = Phone{*this, {}, {}}.open(later.substr(later.find("/join")));
    EXPECT_EQ(expired->status, 403);
    EXPECT_EQ(expired->body, "This invitation has expired. Ask for a new one.\n");
}

}  // namespace
}  // namespace host::neighbours
