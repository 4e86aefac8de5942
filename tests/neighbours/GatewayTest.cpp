// The gateway with stand-in apps (fake/FakePersonApp.cpp): sessions, invitations, accounts,
// log-in limits and the life of each person's app process, through HTTP as a browser sees it.

#include "host/neighbours/Gateway.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <sstream>

#include "host/neighbours/NeighbourDocument.h"
#include "model/AppState.h"
#include "model/UserCodec.h"
#include "platform/foundation/NSBundle.h"
#include "platform/json/JsonValue.h"
#include "tests/support/TempDir.h"

namespace host::neighbours {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Measured on the manual clock, so the idle test crosses it in two steps, 9 minutes 59 seconds and
// then 1 second, without really waiting.
constexpr std::chrono::minutes kIdleForTests{10};

// Reads the file in binary so that two readings can be compared byte for byte. A file that cannot
// be opened gives an empty string, not a failure.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Text that does not parse is recorded as a failure, but the test goes on with a default value, so
// the checks that follow it are reported as well.
platform::JsonValue json(const std::string& text) {
    auto parsed = platform::JsonValue::parse(text);
    EXPECT_TRUE(parsed.value) << text;
    return parsed.value.value_or(platform::JsonValue());
}

// The person is sent as text: "123" for the starter, "guest" for somebody not signed in. An answer
// without that text becomes "?", which fails the comparison instead of throwing.
std::string whoIs(const platform::JsonValue& whoami) { return std::string(whoami["person"].textValue().value_or("?")); }

class GatewayTest : public ::testing::Test {
protected:
    // The order matters: the document has to be in the bundle folder, and that folder set as the
    // main bundle, before the gateway starts and reads them.
    void SetUp() override {
        bundle_ = folder_ / "Bundle";
        fs::create_directories(bundle_);
        fs::create_directories(folder_ / "Documents");
        // Each test changes its own copy of the document. In it Wren, the starter, is person 123,
        // so the first sign-up of a test becomes 124 and the second 125; the tests rely on these
        // numbers.
        fs::copy_file(fs::path(LENDROBE_RESOURCES_DIR) / "search.json", bundle_ / "search.json");
        platform::NSBundle::setMainBundleDirectory(bundle_);
        // The gateway's records are this process's: another test's gateway left its own.
        model::resetAppState();
        startGateway();
    }
    // The pointer is null when opening the accounts failed in startGateway(). After a test that
    // stopped the gateway itself, this calls stop() a second time, so stopping twice has to stay
    // possible.
    void TearDown() override {
        if (gateway_) gateway_->stop();
    }

    // Also called in the middle of a test to play a restart: the folder is kept, so the new
    // gateway finds the accounts and the document the last one left. A failed ASSERT leaves only
    // this function, not the test that called it.
    void startGateway() {
        std::string error;
        auto accounts = Accounts::open(bundle_ / kAccountsFileName, PasswordCost::smallest(), error);
        ASSERT_TRUE(accounts) << error;
        GatewayOptions options;
        // Port 0 lets the system choose a free port, so gateways of tests running side by side do
        // not collide. The real number comes from gateway_->port() once start() has succeeded.
        options.port = 0;
        options.bundle = bundle_;
        options.documents = folder_ / "Documents";
        options.appProgram = FAKE_PERSON_APP;
        // The gateway keeps a pointer to the fixture's clock. Log-in delays, the life of
        // invitations and idle time therefore pass only when a test calls advance().
        options.clock = &clock_;
        // The same cost as the accounts were opened with above; the smallest one keeps the many
        // log-ins of these tests quick.
        options.passwordCost = PasswordCost::smallest();
        // The tests call housekeep() themselves after moving the clock, so that what has fallen
        // due happens at a point they know.
        options.housekeepingEvery = 0ms;
        options.idleLimit = kIdleForTests;
        // On a restart the new gateway is built first and the assignment then destroys the old
        // one, which the test has stopped by then. Only after that does start() run.
        gateway_ = std::make_unique<Gateway>(options, std::move(*accounts));
        ASSERT_TRUE(gateway_->start(error)) << error;
    }

    // One browser: its cookie, and requests as it sends them to the launch's own name.
    struct Browser {
        // Refers to the fixture for the port and the cookie's name, so a browser must not outlive
        // its test. It also makes a Browser copyable but not assignable.
        GatewayTest& test;
        std::string cookie;

        httplib::Headers headers() const {
            httplib::Headers headers{{"Host", test.gateway_->sessionHost() + ":" + std::to_string(test.gateway_->port())}};
            if (!cookie.empty()) headers.emplace("Cookie", test.cookieName() + "=" + cookie);
            return headers;
        }
        // Only this method takes over a cookie from the answer. That is how a browser gets its
        // first session, and a fresh one when it loads "/" after logging out.
        httplib::Result get(const std::string& target) {
            httplib::Client client("127.0.0.1", test.gateway_->port());
            auto result = client.Get(target, headers());
            keepCookie(result);
            return result;
        }
        // Does not look for a new cookie: signing up and logging in keep the browser's cookie and
        // change who the session belongs to. It also means that posts leave the Browser unchanged,
        // so a test can send one from a second thread while it sends another itself.
        httplib::Result post(const std::string& target, const std::string& body) {
            httplib::Client client("127.0.0.1", test.gateway_->port());
            // A delayed log-in is answered only after the test has moved the clock and called
            // housekeep(). The client must not give up before that.
            client.set_read_timeout(600, 0);
            return client.Post(target, headers(), body, "application/json");
        }
        void keepCookie(const httplib::Result& result) {
            if (!result || !result->has_header("Set-Cookie")) return;
            const std::string value = result->get_header_value("Set-Cookie");
            // Takes what lies between the first "=" and the first ";": "lendrobe_4000=abc; Path=/"
            // gives "abc". Without a ";" the count becomes huge and substr() takes the rest of the
            // text.
            const auto start = value.find('=') + 1;
            cookie = value.substr(start, value.find(';') - start);
        }
        // More than a question: the request counts as use of the person's app and starts the app
        // again if it had stopped. Tests about idle or crashed apps depend on both, so an extra
        // call here can change their result.
        platform::JsonValue whoami() {
            auto result = get("/whoami");
            EXPECT_TRUE(result && result->status == 200) << (result ? result->body : "no answer");
            return json(result ? result->body : "{}");
        }
        // A channel message sent by this browser's app; the gateway's answer.
        platform::JsonValue ask(const std::string& message) {
            // A refusal also comes with status 200; the sentence is in the body under "refused". A
            // request that may be cut off without an answer has to use post() instead, since this
            // one would record a failure.
            auto result = post("/api/event", message);
            EXPECT_TRUE(result && result->status == 200) << (result ? result->body : "no answer");
            return json(result ? result->body : "{}");
        }
        // The answer holds either "signedIn" with the new user_ID or "refused" with a sentence.
        // The values go through quoted(), so that names with control characters still make valid
        // JSON and reach the gateway's own checks.
        platform::JsonValue signUp(const std::string& name, const std::string& email, const std::string& password) {
            return ask("{\"signUp\":{\"name\":" + quoted(name) + ",\"email\":" + quoted(email) + ",\"password\":" +
                       quoted(password) + "}}");
        }
        // The person can be given by name or by e-mail address; the tests use both for the same
        // account.
        platform::JsonValue logIn(const std::string& who, const std::string& password) {
            return ask("{\"logIn\":{\"who\":" + quoted(who) + ",\"password\":" + quoted(password) + "}}");
        }
        platform::JsonValue changePassword(const std::string& current, const std::string& next) {
            return ask("{\"changePassword\":{\"current\":" + quoted(current) + ",\"new\":" + quoted(next) + "}}");
        }
        static std::string quoted(const std::string& text);
    };

    // Browsers do not keep cookies apart by port, so the port in the name separates the sessions
    // of two gateways on one host. It can be asked for only once the gateway has its port.
    std::string cookieName() const { return "lendrobe_" + std::to_string(gateway_->port()); }

    // The starter: the printed address, on the launch's own name.
    Browser starter() {
        Browser browser{*this, {}};
        const std::string start = gateway_->startAddress();
        auto result = browser.get(start.substr(start.find("/?token=")));
        EXPECT_TRUE(result && result->status == 200 && !browser.cookie.empty());
        return browser;
    }
    std::string invitationToken() {
        const std::string link = gateway_->newInvitationLink();
        // 7 is the length of "invite=", so the token alone remains.
        return link.substr(link.find("invite=") + 7);
    }
    // Opening the link gives a guest session that may sign up. It does not use up the invitation,
    // so several browsers can open the same one.
    Browser invited(const std::string& token) {
        Browser browser{*this, {}};
        auto result = browser.get("/join?invite=" + token);
        EXPECT_TRUE(result && result->status == 200) << (result ? result->body : "no answer");
        return browser;
    }
    // Makes a new invitation each time, because one serves a single sign-up. Only the presence of
    // a user_ID is checked here; the number follows from the order of the sign-ups in the test.
    Browser signedUp(const std::string& name, const std::string& email, const std::string& password) {
        Browser browser = invited(invitationToken());
        const auto answer = browser.signUp(name, email, password);
        EXPECT_TRUE(answer["signedIn"]["user_ID"].integerValue()) << name;
        return browser;
    }
    // Decodes the file on disk at every call, so a test sees what the gateway or an app has
    // written up to now and not a copy held in memory.
    std::vector<model::a_User> documentUsers() {
        return model::decodeUsers(contentOf(bundle_ / "search.json")).users;
    }

    testsupport::TempDir folder_{"gateway"};
    fs::path bundle_;
    // Declared before the gateway and so destroyed after it, as is the folder: the gateway holds a
    // pointer to this clock and works on files in that folder.
    ManualClock clock_;
    std::unique_ptr<Gateway> gateway_;
};

std::string GatewayTest::Browser::quoted(const std::string& text) {
    std::string out = "\"";
    // The cast below matters where char is signed: a byte of a UTF-8 letter, such as 0xC3, would
    // be negative, compare as less than 0x20 and be escaped as a control character.
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else out += c;
    }
    return out + "\"";
}

TEST_F(GatewayTest, ThreePeopleInThreeSessionsEachReachTheirOwnAppAlone) {
    Browser wren = starter();
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    Browser ada = signedUp("Ada", "ada@example.org", "battery staple");
    EXPECT_EQ(whoIs(wren.whoami()), "123");
    EXPECT_EQ(whoIs(sam.whoami()), "124");
    EXPECT_EQ(whoIs(ada.whoami()), "125");
    // Different process numbers show that the two people are served by separate apps, not by one
    // app that tells them apart.
    EXPECT_NE(sam.whoami()["pid"].integerValue(), ada.whoami()["pid"].integerValue());
    EXPECT_EQ(gateway_->runningApps(), 3u);

    // Each became a user of the document with the next free id, an empty closet and borrowed.
    const auto users = documentUsers();
    // Stops the test here if there are too few users, since size() - 2 is unsigned and would wrap
    // around to a huge index.
    ASSERT_GE(users.size(), 2u);
    // New people are added at the end in the order of signing up, so Sam is the last but one and
    // Ada the last.
    EXPECT_EQ(users[users.size() - 2].user_ID, 124);
    EXPECT_EQ(users[users.size() - 2].owner, "Sam");
    EXPECT_TRUE(users.back().closet.empty() && users.back().borrowed.empty());
    EXPECT_EQ(users.back().distance, model::kDefaultDistance);

    // The app's own token and port never reach the browser.
    auto page = sam.get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Set-Cookie"), "");
    EXPECT_EQ(page->body.find("token"), std::string::npos);
}

TEST_F(GatewayTest, WithoutAKnownSessionNothingIsReached) {
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    // Coming with nothing gives 401, coming with a token or cookie the gateway does not know gives
    // 403. The last row keeps 63 characters of Sam's real cookie and changes the 64th, so nearly
    // right is treated just like wrong.
    struct Row {
        std::string cookie;
        std::string target;
        int status;
    } rows[] = {
        {"", "/whoami", 401},
        {"", "/api/stream", 401},
        {"", "/?token=" + std::string(64, '0'), 403},
        {std::string(64, 'a'), "/whoami", 403},
        // A session cookie changed by one character is nobody's.
        {sam.cookie.substr(0, 63) + (sam.cookie.back() == 'a' ? "b" : "a"), "/whoami", 403},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target + " with " + row.cookie);
        Browser stranger{*this, row.cookie};
        auto result = stranger.get(row.target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, row.status) << result->body;
        // 124 is Sam's number: a refusal must not tell a stranger anything about the person whose
        // cookie was nearly guessed.
        EXPECT_EQ(result->body.find("124"), std::string::npos);
    }
    // Another site's page, and another name for this server, are refused before any session.
    httplib::Client client("127.0.0.1", gateway_->port());
    // Sam's cookie and the right Host are kept and only Origin is added, so the 403 can come from
    // nothing but the foreign origin. The request after it does the same for the Host.
    auto headers = sam.headers();
    headers.emplace("Origin", "http://elsewhere.example");
    EXPECT_EQ(client.Get("/whoami", headers)->status, 403);
    EXPECT_EQ(client.Get("/whoami", {{"Host", "elsewhere.example"}, {"Cookie", cookieName() + "=" + sam.cookie}})->status,
              403);
}

TEST_F(GatewayTest, AnInvitationIsForOneSignUpWithinADay) {
    const std::string token = invitationToken();
    std::string changed = token;
    // Replaces one hex digit by another that is sure to differ: "f" becomes "e", anything else
    // becomes "f". The token keeps its length and alphabet, so it is refused for being unknown and
    // not for its form.
    changed[10] = changed[10] == 'f' ? 'e' : 'f';
    Browser stranger{*this, {}};
    auto wrong = stranger.get("/join?invite=" + changed);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 403);
    EXPECT_EQ(wrong->body, "This is not a valid invitation. Check the link, or ask for a new one.\n");
    EXPECT_TRUE(stranger.cookie.empty());

    // Two browsers open the same link; the first to sign up uses it.
    Browser first = invited(token);
    Browser second = invited(token);
    EXPECT_EQ(first.whoami()["maySignUp"].booleanValue(), true);
    EXPECT_TRUE(first.signUp("Sam", "sam@example.org", "correct horse")["signedIn"]["user_ID"].integerValue());
    // The second browser got its session while the invitation was still unused, so the gateway has
    // to check it again at the sign-up itself and not only when the link is opened.
    EXPECT_EQ(second.signUp("Ada", "ada@example.org", "battery staple")["refused"].textValue(),
              "This invitation has already been used. Ask for a new one.");
    auto reused = Browser{*this, {}}.get("/join?invite=" + token);
    EXPECT_EQ(reused->status, 403);

    const std::string later = invitationToken();
    // Moves the clock by exactly the invitation's life: at that very moment it counts as expired.
    clock_.advance(kInvitationLife);
    auto expired = Browser{*this, {}}.get("/join?invite=" + later);
    EXPECT_EQ(expired->status, 403);
    EXPECT_EQ(expired->body, "This invitation has expired. Ask for a new one.\n");
    EXPECT_EQ(documentUsers().back().owner, "Sam") << "only the one sign-up joined";
}

TEST_F(GatewayTest, ABadSignUpIsToldInASentenceAndChangesNothing) {
    Browser existing = signedUp("Sam", "sam@example.org", "correct horse");
    // Both files are kept as bytes before the refused attempts; comparing them afterwards shows
    // that not even the formatting was rewritten.
    const std::string document = contentOf(bundle_ / "search.json");
    const std::string accounts = contentOf(bundle_ / kAccountsFileName);
    const std::string token = invitationToken();
    Browser guest = invited(token);
    struct Row {
        std::string name, email, password, refusal;
    } rows[] = {
        {std::string(10000, 'n'), "a@example.org", "long enough", "The name can have at most 64 characters."},
        {"    ", "a@example.org", "long enough", "Please enter your name."},
        {"Ada\x01\x02", "a@example.org", "long enough", "The name cannot hold control characters such as line breaks or tabs."},
        {"Ada", "ada.example.org", "long enough", "The e-mail address needs one \"@\" with something on both sides, like sam@example.org."},
        {"Ada", "a@example.org", "x", "The password needs at least 8 characters."},
        {"Ada", "SAM@example.org", "long enough", "This e-mail address already has an account: log in instead."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.refusal);
        EXPECT_EQ(guest.signUp(row.name, row.email, row.password)["refused"].textValue(), row.refusal);
    }
    EXPECT_EQ(contentOf(bundle_ / "search.json"), document);
    EXPECT_EQ(contentOf(bundle_ / kAccountsFileName), accounts);
    // The invitation is still good after all that, and a shared name is fine.
    EXPECT_EQ(guest.signUp("Sam", "other.sam@example.org", "long enough")["signedIn"]["user_ID"].integerValue(), 125);
    EXPECT_EQ(whoIs(guest.whoami()), "125");
    EXPECT_EQ(whoIs(existing.whoami()), "124");
}

TEST_F(GatewayTest, LogInWithoutAnInvitationAndTheTenthWrongAttemptWaits) {
    { signedUp("Sam", "sam@example.org", "correct horse"); }
    Browser phone{*this, {}};
    // Loading the page gives the phone a guest session. This has to come first, since the messages
    // below are posts, which need a cookie but do not pick one up.
    ASSERT_EQ(phone.get("/")->status, 200);
    EXPECT_EQ(phone.whoami()["maySignUp"].booleanValue(), false);
    EXPECT_EQ(phone.signUp("Ada", "ada@example.org", "long enough")["refused"].textValue(),
              "Joining needs an invitation: ask someone who uses this Lendrobe for a link.");

    // These attempts are answered at once with the ordinary refusal. They name the person by name
    // and the delayed one uses the e-mail address, so changing the way of naming the account does
    // not avoid the wait.
    for (int attempt = 1; attempt <= LoginLimiter::kFreeAttempts; ++attempt) {
        EXPECT_EQ(phone.logIn("Sam", "wrong " + std::to_string(attempt))["refused"].textValue(),
                  "The name, e-mail or password is not right.");
    }
    // The tenth is answered only once its delay has passed on the gateway's clock.
    auto tenth = std::async(std::launch::async, [&] { return phone.logIn("sam@example.org", "correct horse"); });
    while (gateway_->delayedLogIns() == 0) std::this_thread::sleep_for(1ms);
    // The log-in runs on its own thread because it blocks until it is answered. The loop above
    // waits until the gateway holds it; moving the clock earlier could let the delay begin after
    // the move and never end. Housekeeping without any time passed must leave it held.
    gateway_->housekeep();
    EXPECT_EQ(gateway_->delayedLogIns(), 1u) << "answered before its delay";
    clock_.advance(LoginLimiter::kFirstDelay);
    // Moving the clock alone answers nothing; this pass finds the log-in due and lets it go on.
    gateway_->housekeep();
    EXPECT_EQ(tenth.get()["signedIn"]["user_ID"].integerValue(), 124);
    EXPECT_EQ(whoIs(phone.whoami()), "124");
}

// A neighbour changes their password with the current one: the old one opens nothing after, the
// new one does, the file keeps only hashes, and their other phone stays signed in.
TEST_F(GatewayTest, ANeighbourChangesTheirPasswordWithTheCurrentOne) {
    Browser laptop = signedUp("Sam", "sam@example.org", "correct horse");
    Browser phone{*this, {}};
    ASSERT_EQ(phone.get("/")->status, 200);
    ASSERT_TRUE(phone.logIn("Sam", "correct horse")["signedIn"]["user_ID"].integerValue());
    gateway_->housekeep();
    // Taken after the sign-up and the phone's log-in, so that only the refused changes below could
    // make a difference.
    const std::string accounts = contentOf(bundle_ / kAccountsFileName);

    struct Refused {
        std::string current, next, sentence;
    } refusals[] = {
        {"wrong horse", "battery staple", "Your current password is not right."},
        {"", "battery staple", "Your current password is not right."},
        {"correct horse", "short", "The password needs at least 8 characters."},
        {"correct horse", std::string(2000, 'x'), "The password can have at most 1024 characters."},
    };
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.sentence);
        // Two of the rows have a wrong current password, an empty one among them, and both count
        // towards the log-in limit. Further rows of that kind could push the later attempts of
        // this test into a delay.
        EXPECT_EQ(laptop.changePassword(row.current, row.next)["refused"].textValue(), row.sentence);
    }
    EXPECT_EQ(contentOf(bundle_ / kAccountsFileName), accounts) << "nothing refused is written";
    EXPECT_EQ(starter().changePassword("anything", "battery staple")["refused"].textValue(),
              "There is no password to change for this account.");

    // Success is an object under "passwordChanged", so its kind is checked and not a text or
    // number.
    EXPECT_TRUE(laptop.changePassword("correct horse", "battery staple")["passwordChanged"].kind() ==
                platform::JsonValue::Kind::Object);
    struct stat info {};
    ASSERT_EQ(::stat((bundle_ / kAccountsFileName).c_str(), &info), 0);
    // Read and write for the owner and nothing for anybody else. It is checked after a change
    // because that is when the file has been written anew.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string written = contentOf(bundle_ / kAccountsFileName);
    for (const char* plain : {"correct horse", "battery staple"}) EXPECT_EQ(written.find(plain), std::string::npos);
    EXPECT_NE(written.find("$argon2id$"), std::string::npos);

    // Both phones stay signed in: the change ends no session.
    EXPECT_EQ(whoIs(laptop.whoami()), "124");
    EXPECT_EQ(whoIs(phone.whoami()), "124");
    // The laptop and the phone are still signed in, so trying the old and the new password takes a
    // browser with a session of its own.
    Browser later{*this, {}};
    ASSERT_EQ(later.get("/")->status, 200);
    EXPECT_EQ(later.logIn("sam@example.org", "correct horse")["refused"].textValue(),
              "The name, e-mail or password is not right.");
    EXPECT_EQ(later.logIn("Sam", "battery staple")["signedIn"]["user_ID"].integerValue(), 124);
}

// A wrong current password is a wrong log-in for that person and address: the tenth in a minute
// waits, as a log-in would, and so does a log-in after them.
TEST_F(GatewayTest, WrongCurrentPasswordsCountAsWrongLogIns) {
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    // Uses up the attempts that are answered at once, this time through password changes only. The
    // log-in below then has to wait although it is the first one made.
    for (int attempt = 1; attempt <= LoginLimiter::kFreeAttempts; ++attempt) {
        EXPECT_EQ(sam.changePassword("wrong " + std::to_string(attempt), "battery staple")["refused"].textValue(),
                  "Your current password is not right.");
    }
    Browser phone{*this, {}};
    ASSERT_EQ(phone.get("/")->status, 200);
    auto logIn = std::async(std::launch::async, [&] { return phone.logIn("sam@example.org", "correct horse"); });
    while (gateway_->delayedLogIns() == 0) std::this_thread::sleep_for(1ms);
    gateway_->housekeep();
    EXPECT_EQ(gateway_->delayedLogIns(), 1u) << "the log-in after them waits its delay";
    clock_.advance(LoginLimiter::kFirstDelay);
    gateway_->housekeep();
    EXPECT_EQ(logIn.get()["signedIn"]["user_ID"].integerValue(), 124);

    // The person's count is cleared, the address's is not: the next change waits too.
    auto change = std::async(std::launch::async, [&] { return sam.changePassword("correct horse", "battery staple"); });
    while (gateway_->delayedLogIns() == 0) std::this_thread::sleep_for(1ms);
    gateway_->housekeep();
    EXPECT_EQ(gateway_->delayedLogIns(), 1u) << "answered before its delay";
    // By now the count for the address may ask for more than the first delay. Moving on by the
    // longest one makes the change due whatever step it has reached.
    clock_.advance(LoginLimiter::kLongestDelay);
    gateway_->housekeep();
    EXPECT_EQ(change.get()["passwordChanged"].kind(), platform::JsonValue::Kind::Object);
}

// A delayed change whose app is gone before it is due (the person logged out meanwhile) lets go of
// the person's and the address's keys: they can log in again, instead of hearing "Too many
// attempts at once" until the gateway restarts.
TEST_F(GatewayTest, ADelayedChangeWhoseAppIsGoneFreesTheLimitsKeys) {
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    for (int attempt = 1; attempt <= LoginLimiter::kFreeAttempts; ++attempt) {
        ASSERT_TRUE(sam.changePassword("wrong " + std::to_string(attempt), "battery staple")["refused"].textValue());
    }
    // Sent with post() and not changePassword(), because this request ends without a proper answer
    // and ask() would count that as a failure.
    auto change = std::async(std::launch::async, [&] {
        return sam.post("/api/event", "{\"changePassword\":{\"current\":\"correct horse\",\"new\":\"battery staple\"}}");
    });
    while (gateway_->delayedLogIns() == 0) std::this_thread::sleep_for(1ms);
    // Logs out through the same session while the change is still being held, so the app that sent
    // the change stops before the change is due.
    ASSERT_TRUE(sam.ask("{\"logOut\":{}}")["loggedOut"].kind() == platform::JsonValue::Kind::Object);
    gateway_->housekeep();
    change.wait();  // cut off with the app
    gateway_->housekeep();
    // Goes past the window in which wrong attempts are counted. The log-in below is then answered
    // at once, unless the abandoned change still holds on to the keys.
    clock_.advance(LoginLimiter::kWindow);
    gateway_->housekeep();
    EXPECT_EQ(gateway_->delayedLogIns(), 0u);

    Browser phone{*this, {}};
    ASSERT_EQ(phone.get("/")->status, 200);
    EXPECT_EQ(phone.logIn("sam@example.org", "correct horse")["signedIn"]["user_ID"].integerValue(), 124)
        << "the old password still holds: the change was never made";
}

TEST_F(GatewayTest, LoggingInWhereThePersonsAppRunsMovesTheSessionThere) {
    Browser laptop = signedUp("Sam", "sam@example.org", "correct horse");
    const auto laptopApp = laptop.whoami()["pid"].integerValue();
    Browser phone{*this, {}};
    ASSERT_EQ(phone.get("/")->status, 200);
    const auto guestApp = phone.whoami()["pid"].integerValue();
    // The address is written with other capitals than at the sign-up and still finds the account.
    EXPECT_EQ(phone.logIn("Sam@Example.org", "correct horse")["signedIn"]["user_ID"].integerValue(), 124);
    gateway_->housekeep();
    EXPECT_EQ(phone.whoami()["pid"].integerValue(), laptopApp);
    // Signal 0 sends nothing and only asks whether the process exists; -1 means that it is gone.
    EXPECT_EQ(::kill(static_cast<pid_t>(*guestApp), 0), -1) << "the guest's app is stopped";
    // One app now serves both the laptop and the phone, since an app belongs to a person and not
    // to a session.
    EXPECT_EQ(gateway_->runningApps(), 1u);
}

TEST_F(GatewayTest, IdleAppsStopAndCrashedOnesStartAgainOnTheNextRequest) {
    Browser wren = starter();
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    const auto wrenApp = wren.whoami()["pid"].integerValue();
    const auto samApp = sam.whoami()["pid"].integerValue();

    // A crash: cut off mid-answer, started again on the next request, the other app untouched.
    auto crash = sam.post("/crash", "");
    // Depending on when the app dies, the browser sees either a broken connection or the gateway's
    // 502; both are accepted.
    EXPECT_TRUE(!crash || crash->status == 502);
    // The next tap comes once the gateway has heard the app end (its channel closed).
    while (gateway_->runningApps() != 1) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(whoIs(sam.whoami()), "124");
    // A new process number shows that the app was really started again, while Wren's unchanged
    // number shows that the crash stayed within Sam's app.
    EXPECT_NE(sam.whoami()["pid"].integerValue(), samApp);
    EXPECT_EQ(wren.whoami()["pid"].integerValue(), wrenApp);

    // Wren's request comes at 9 minutes 59 seconds. One second later Sam's app has been idle for
    // the full 10 minutes and stops, while Wren's has been idle for 1 second and stays.
    clock_.advance(kIdleForTests - 1s);
    wren.whoami();
    clock_.advance(1s);
    gateway_->housekeep();
    EXPECT_EQ(gateway_->runningApps(), 1u) << "Sam's app was idle ten minutes; Wren's was used";
    EXPECT_EQ(whoIs(sam.whoami()), "124") << "the session outlives its app";
    EXPECT_EQ(gateway_->runningApps(), 2u);
}

TEST_F(GatewayTest, TheStreamOfASessionIsItsOwnAppsStream) {
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    Browser wren = starter();
    for (Browser* browser : {&sam, &wren}) {
        httplib::Client client("127.0.0.1", gateway_->port());
        std::string received;
        // The stream stays open by itself, so the receiver ends it: a blank line closes an event,
        // and returning false then cuts the request off. The client reports that as an error,
        // which is why its result is not looked at.
        client.Get("/api/stream", browser->headers(), [&](const char* data, std::size_t size) {
            received.append(data, size);
            return received.find("\n\n") == std::string::npos;
        });
        EXPECT_NE(received.find("event: render"), std::string::npos) << received;
        EXPECT_NE(received.find(browser == &sam ? "\"person\":\"124\"" : "\"person\":\"123\""), std::string::npos)
            << received;
    }
}

TEST_F(GatewayTest, TheStarterRemovesAPersonWhoseAppIsOpen) {
    Browser wren = starter();
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    const auto samApp = sam.whoami()["pid"].integerValue();
    // Sam has a scarf at home and a coat lent to Wren.
    {
        auto users = documentUsers();
        for (auto& user : users) {
            if (user.user_ID != 124) continue;
            model::Item scarf;
            scarf.item_id = 9001;
            scarf.name = "Wool scarf";
            scarf.owner = 124;
            // Copied from the scarf, so the coat has the same owner; only its number, name and
            // loan differ.
            model::Item coat = scarf;
            coat.item_id = 9002;
            coat.name = "Rain coat";
            coat.borrowed = true;
            coat.borrowed_by = 123;
            user.closet = {scarf, coat};
        }
        // Writes the document while the gateway runs, so the removal below has to work from the
        // file as it is now. The temporary stream closes at the end of this statement, and the
        // file is complete before the next request.
        std::ofstream(bundle_ / "search.json") << *model::encodeUsers(users);
    }
    EXPECT_EQ(sam.ask("{\"remove\":{\"user_ID\":123}}")["refused"].textValue(),
              "Only the person who started this Lendrobe can do that.");
    EXPECT_EQ(sam.ask("{\"people\":{}}")["refused"].textValue(), "Only the person who started this Lendrobe can do that.");
    const auto people = wren.ask("{\"people\":{}}")["people"];
    EXPECT_EQ((*people.members().begin())["email"].textValue(), "sam@example.org");

    EXPECT_EQ(wren.ask("{\"remove\":{\"user_ID\":124}}")["removed"]["user_ID"].integerValue(), 124);
    EXPECT_EQ(::kill(static_cast<pid_t>(*samApp), 0), -1) << "Sam's app is stopped";
    auto after = sam.get("/whoami");
    EXPECT_EQ(after->status, 403);
    // A removed person's cookie gets its own sentence, so that they learn why it stopped working.
    EXPECT_EQ(after->body, "The person who runs this Lendrobe has removed your account.\n");
    Browser phone{*this, {}};
    phone.get("/");
    EXPECT_TRUE(phone.logIn("sam@example.org", "correct horse")["refused"].textValue());

    for (const auto& user : documentUsers()) {
        if (user.user_ID != 124) continue;
        ASSERT_EQ(user.closet.size(), 1u) << "the lent-out coat stays until it comes back";
        EXPECT_EQ(user.closet[0].name, "Rain coat");
    }
    // Person 124 is still in the document because of the coat, but no longer has an account.
    // Removal goes by accounts, so a second one finds nobody.
    EXPECT_EQ(wren.ask("{\"remove\":{\"user_ID\":124}}")["refused"].textValue(), "Nobody with this number has joined.");
    EXPECT_EQ(wren.ask("{\"remove\":{\"user_ID\":123}}")["refused"].textValue(),
              "The person who started this Lendrobe cannot be removed.");
}

// A claim that the item is back needs its owner's confirmation, unless nobody can ever log in
// as the owner: then the borrower's word ends the loan. Sam (removed) and Maya (101, a person of
// the document without an account) cannot confirm; Ada (an account) and Wren (the starter) can.
TEST_F(GatewayTest, AClaimEndsTheLoanAtOnceWhenNobodyCanConfirmIt) {
    Browser wren = starter();
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    Browser ada = signedUp("Ada", "ada@example.org", "battery staple");
    // Writes a loan as the document keeps it: one copy of the item in the owner's closet and one
    // in the borrower's list. The owner is a reference into the same vector of users, so this may
    // add items to people but must not add people, which could move them all.
    const auto lend = [](model::a_User& owner, std::vector<model::a_User>& users, std::int64_t itemId,
                         std::int64_t borrowerId, bool claimed) {
        model::Item item;
        item.item_id = itemId;
        item.name = "Item " + std::to_string(itemId);
        item.owner = owner.user_ID;
        item.borrowed = true;
        item.borrowed_by = borrowerId;
        if (claimed) item.return_claimed = true;
        owner.closet.push_back(item);
        for (auto& user : users) {
            if (user.user_ID == borrowerId) user.borrowed.push_back(item);
        }
    };
    {
        auto users = documentUsers();
        for (auto& user : users) {
            if (user.user_ID == 124) {
                lend(user, users, 9001, 125, true);   // a hat, said to be back before Sam goes
                lend(user, users, 9002, 123, false);  // a coat, still with Wren
            }
            if (user.user_ID == 125) lend(user, users, 9003, 123, true);  // Ada's scarf
        }
        std::ofstream(bundle_ / "search.json") << *model::encodeUsers(users);
    }
    // Reads the document anew at each call, so it shows the state after the latest request. An
    // unknown number gives an empty person, for whom holds() is false; the checks that something
    // is present guard against that.
    const auto userOf = [&](std::int64_t id) {
        for (const auto& user : documentUsers()) {
            if (user.user_ID == id) return user;
        }
        return model::a_User{};
    };
    const auto holds = [](const std::vector<model::Item>& items, std::int64_t itemId) {
        return std::any_of(items.begin(), items.end(), [&](const model::Item& item) { return item.item_id == itemId; });
    };

    // Removing Sam treats his two loans differently. The hat 9001 was already claimed as returned,
    // so its loan ends, it leaves both lists and Ada's history gets an entry. The coat 9002 has no
    // claim and stays in his closet.
    ASSERT_EQ(wren.ask("{\"remove\":{\"user_ID\":124}}")["removed"]["user_ID"].integerValue(), 124);
    EXPECT_FALSE(holds(userOf(124).closet, 9001)) << "the hat said to be back leaves with Sam's other items";
    EXPECT_FALSE(holds(userOf(125).borrowed, 9001));
    ASSERT_TRUE(userOf(125).history);
    EXPECT_EQ(userOf(125).history->back().item_id, 9001);
    EXPECT_EQ(userOf(125).history->back().role, "borrowed");
    EXPECT_TRUE(holds(userOf(124).closet, 9002)) << "the coat is still out";

    // The claim as the borrower's app writes it on both sides, before it tells the gateway.
    const auto claimInDocument = [&](std::int64_t itemId) {
        auto users = documentUsers();
        for (auto& user : users) {
            // Goes through both lists of every person, because a loan has a copy on each side and
            // the claim must stand on both.
            for (auto* items : {&user.closet, &user.borrowed}) {
                for (auto& item : *items) {
                    if (item.item_id == itemId && item.borrowed) item.return_claimed = true;
                }
            }
        }
        std::ofstream(bundle_ / "search.json") << *model::encodeUsers(users);
    };

    // Wren says Sam's coat is back.
    claimInDocument(9002);
    // Nobody can log in as Sam any more, so the claim ends the loan in this same request; the two
    // checks below look at both sides of it.
    EXPECT_EQ(wren.ask("{\"claimed\":{\"item_id\":9002}}")["loanEnded"]["item_id"].integerValue(), 9002);
    EXPECT_FALSE(holds(userOf(124).closet, 9002));
    EXPECT_FALSE(holds(userOf(123).borrowed, 9002));

    // Ada can confirm her scarf herself: it waits for her.
    EXPECT_FALSE(wren.ask("{\"claimed\":{\"item_id\":9003}}")["waiting"].isNull());
    // While the claim waits, nothing is taken away: the scarf stays in Ada's closet and in Wren's
    // borrowed list.
    EXPECT_TRUE(holds(userOf(125).closet, 9003));
    EXPECT_TRUE(holds(userOf(123).borrowed, 9003));

    // Maya's dress (1001, lent to Wren) comes home to her closet: she was never removed.
    claimInDocument(1001);
    EXPECT_EQ(wren.ask("{\"claimed\":{\"item_id\":1001}}")["loanEnded"]["item_id"].integerValue(), 1001);
    const auto maya = userOf(101);
    ASSERT_TRUE(holds(maya.closet, 1001));
    // Unlike Sam's coat, the dress must still be in its owner's closet, and no longer be marked as
    // lent.
    for (const auto& item : maya.closet) {
        if (item.item_id == 1001) {
            EXPECT_FALSE(item.borrowed);
        }
    }
    EXPECT_FALSE(holds(userOf(123).borrowed, 1001));

    // Another person's claim is not this person's: Ada has nothing to end, and a guest asks nothing.
    EXPECT_FALSE(ada.ask("{\"claimed\":{\"item_id\":9003}}")["waiting"].isNull());
    Browser guest = invited(invitationToken());
    EXPECT_EQ(guest.ask("{\"claimed\":{\"item_id\":9003}}")["refused"].textValue(), "Sign up or log in first.");
    EXPECT_EQ(wren.ask("{\"claimed\":{}}")["refused"].textValue(), "Say which item is back.");
}

// A claim left waiting on a removed person when the gateway stopped is ended when it starts.
TEST_F(GatewayTest, AClaimLeftWaitingOnARemovedPersonEndsAtTheNextStart) {
    Browser wren = starter();
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    ASSERT_EQ(wren.ask("{\"remove\":{\"user_ID\":124}}")["removed"]["user_ID"].integerValue(), 124);
    // Stopped before the document is edited, so the claim can be noticed only by the gateway that
    // starts next.
    gateway_->stop();
    model::Item coat;
    coat.item_id = 9002;
    coat.name = "Rain coat";
    coat.owner = 124;
    coat.borrowed = true;
    coat.borrowed_by = 123;
    coat.return_claimed = true;
    auto users = documentUsers();
    for (auto& user : users) {
        // Replaces Sam's closet with just the coat and gives Wren the matching copy: the state in
        // which a claim waits for somebody who can no longer confirm it.
        if (user.user_ID == 124) user.closet = {coat};
        if (user.user_ID == 123) user.borrowed.push_back(coat);
    }
    std::ofstream(bundle_ / "search.json") << *model::encodeUsers(users);

    startGateway();
    // No request is made after the start, so the loan has to be ended by starting alone, on the
    // owner's side and on the borrower's.
    for (const auto& user : documentUsers()) {
        if (user.user_ID == 124) {
            EXPECT_TRUE(user.closet.empty());
        }
        if (user.user_ID == 123) {
            EXPECT_TRUE(std::none_of(user.borrowed.begin(), user.borrowed.end(),
                                     [](const model::Item& item) { return item.item_id == 9002; }));
        }
    }
}

// Log out ends the person's sessions on every phone and stops their app; the page's next load
// is a guest's, who logs in again. The starter, who has no password, cannot log out.
TEST_F(GatewayTest, LoggingOutEndsThePersonsSessionsAndTheirNextPageIsAGuests) {
    Browser wren = starter();
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    Browser samsOtherPhone{*this, {}};
    samsOtherPhone.get("/");
    ASSERT_TRUE(samsOtherPhone.logIn("sam@example.org", "correct horse")["signedIn"]["user_ID"].integerValue());
    gateway_->housekeep();  // the other phone's guest app goes
    ASSERT_EQ(whoIs(samsOtherPhone.whoami()), "124");
    const auto samsApp = sam.whoami()["pid"].integerValue();

    EXPECT_FALSE(wren.ask("{\"logOut\":{}}")["refused"].isNull()) << "the starter stays";
    EXPECT_FALSE(sam.ask("{\"logOut\":{}}")["loggedOut"].isNull());
    gateway_->housekeep();
    EXPECT_EQ(::kill(static_cast<pid_t>(*samsApp), 0), -1) << "Sam's app is stopped";
    // Both cookies are still sent but no longer known, hence 403 and not the 401 for having none.
    // The stream is asked for because it gives no new session, as loading "/" does.
    for (Browser* phone : {&sam, &samsOtherPhone}) {
        auto gone = phone->get("/api/stream");
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->status, 403) << "not a session of this launch any more";
    }
    EXPECT_EQ(whoIs(wren.whoami()), "123") << "nobody else is logged out";

    // The page reloads: a guest who may only log in, and logs in again.
    const std::string stale = sam.cookie;
    auto page = sam.get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(sam.cookie, stale);
    EXPECT_EQ(whoIs(sam.whoami()), "guest");
    EXPECT_EQ(sam.logIn("Sam", "correct horse")["signedIn"]["user_ID"].integerValue(), 124);
    EXPECT_EQ(whoIs(sam.whoami()), "124");
}

// A refusal that a browser opens as a page reads as one on a phone; a script gets the sentence.
TEST_F(GatewayTest, ARefusedPageIsAPageForABrowserAndTextForAScript) {
    std::string token = invitationToken();
    // Changes the last digit to one that is sure to differ, so the token looks right but belongs
    // to no invitation.
    token.back() = token.back() == '0' ? '1' : '0';
    httplib::Client client("127.0.0.1", gateway_->port());
    const httplib::Headers host{{"Host", gateway_->sessionHost() + ":" + std::to_string(gateway_->port())}};
    httplib::Headers browser = host;
    // Naming text/html here is the only difference between the two requests, so it is what decides
    // between the page and the plain sentence.
    browser.emplace("Accept", "text/html,application/xhtml+xml,*/*;q=0.8");
    const auto page = client.Get("/join?invite=" + token, browser);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<meta name=\"viewport\""), std::string::npos);
    EXPECT_NE(page->body.find("<p>This is not a valid invitation. Check the link, or ask for a new one.</p>"),
              std::string::npos)
        << page->body;
    const auto text = client.Get("/join?invite=" + token, host);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->status, 403);
    EXPECT_EQ(text->body, "This is not a valid invitation. Check the link, or ask for a new one.\n");
}

TEST_F(GatewayTest, ABrokenDocumentRefusesASignUpAndStaysAsItWas) {
    const std::string token = invitationToken();
    Browser guest = invited(token);
    // Breaks off in the middle of an object, so it cannot be parsed. The guest's session was
    // opened before, so only the sign-up itself meets the broken file.
    const std::string broken = "[{\"user_ID\": 101, \"owner\": ";
    std::ofstream(bundle_ / "search.json") << broken;
    EXPECT_NE(guest.signUp("Sam", "sam@example.org", "correct horse")["refused"].textValue().value_or("").find(
                  "cannot be changed just now"),
              std::string::npos);
    EXPECT_EQ(contentOf(bundle_ / "search.json"), broken);
    // The account must not be kept when the person could not be added to the document; otherwise
    // the address would be taken by somebody who never joined.
    EXPECT_FALSE(gateway_->accounts().hasEmail("sam@example.org"));
}

TEST_F(GatewayTest, StoppingTheGatewayStopsAndWaitsForEveryApp) {
    Browser wren = starter();
    Browser sam = signedUp("Sam", "sam@example.org", "correct horse");
    // Asked for before stopping, since afterwards no app is left to answer. The two requests also
    // make sure that both apps are running.
    const auto pids = {wren.whoami()["pid"].integerValue(), sam.whoami()["pid"].integerValue()};
    gateway_->stop();
    for (const auto& pid : pids) {
        // Reaped: not even a zombie is left.
        EXPECT_EQ(::kill(static_cast<pid_t>(*pid), 0), -1);
        // ESRCH means that no such process exists, while kill() also returns -1 for a process it
        // may not signal. A zombie would still count as existing, so this shows that the gateway
        // waited for its children. Nothing that could change errno may come between the two
        // checks.
        EXPECT_EQ(errno, ESRCH);
    }
    EXPECT_EQ(gateway_->runningApps(), 0u);
}

}  // namespace
}  // namespace host::neighbours
