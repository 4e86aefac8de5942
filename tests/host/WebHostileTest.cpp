// Connections from someone who does not have the token: none of them may cost the host
// unbounded memory, stall other clients, or slip a second request past a refusal.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "WebHostHarness.h"

namespace {

using webtest::RawConnection;
using webtest::statusOf;
using webtest::WebHostHarness;
using Clock = std::chrono::steady_clock;

// This process's resident memory, in bytes.
std::size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    }
    return 0;
}

// Sends `piece` again and again until `total` bytes went or the server stopped taking them;
// returns how many went.
std::size_t flood(RawConnection& connection, const std::string& piece, std::size_t total) {
    std::size_t sent = 0;
    while (sent < total && connection.send(piece)) sent += piece.size();
    return sent;
}

std::string renderRequest(const WebHostHarness& server) {
    return "GET /api/render HTTP/1.1\r\nHost: " + server.hostHeader() + "\r\nCookie: " + server.cookie() + "\r\n\r\n";
}

class WebHostileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new WebHostHarness("hostile");
        ASSERT_EQ(server->startError(), "");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static WebHostHarness* server;
};

WebHostHarness* WebHostileTest::server = nullptr;

TEST_F(WebHostileTest, OversizedHeadsAreRefusedAt16KiBAndCostNoMemory) {
    const std::size_t before = residentBytes();
    struct Case {
        const char* what;
        std::string start;
        std::string piece;  // repeated up to the total
        std::size_t total;
    };
    std::string headerLines;
    for (int i = 0; i < 8192; ++i) headerLines += "X: y\r\n";
    const Case cases[] = {
        {"64 MB of header lines", "GET /api/render HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\n", headerLines,
         64u << 20},
        {"a 256 MB request line", "GET /", std::string(64 * 1024, 'a'), 256u << 20},
    };
    for (const auto& c : cases) {
        RawConnection attacker(server->port());
        ASSERT_TRUE(attacker.connected());
        attacker.send(c.start);
        const std::size_t sent = flood(attacker, c.piece, c.total);
        EXPECT_LT(sent, c.total) << c.what << ": the server kept reading";
        EXPECT_EQ(statusOf(attacker.receive()), 431) << c.what;
        EXPECT_TRUE(attacker.closedByServer()) << c.what;
    }
    // The test's own process holds the server: its memory stays far below what was sent.
    EXPECT_LT(residentBytes(), before + (32u << 20));
    auto render = server->client().Get("/api/render");
    ASSERT_TRUE(render);
    EXPECT_EQ(render->status, 200);
}

TEST_F(WebHostileTest, ARefusedRequestClosesItsConnection) {
    // The refused request's body is itself a well-formed request with the cookie: it must never
    // be served.
    const std::string smuggled = renderRequest(*server);
    const std::string length = std::to_string(smuggled.size());
    struct Case {
        const char* what;
        std::string head;
        int status;
    };
    const Case cases[] = {
        {"no cookie", "POST /api/event HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\nContent-Length: " + length,
         401},
        {"foreign origin", "POST /api/event HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\nCookie: " +
                               server->cookie() + "\r\nOrigin: http://evil.example\r\nContent-Length: " + length,
         403},
        {"body over the limit", "POST /api/event HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\nCookie: " +
                                    server->cookie() + "\r\nContent-Length: " + std::to_string(host::WebHost::kEventBodyLimit + 1),
         413},
    };
    for (const auto& c : cases) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.connected());
        connection.send(c.head + "\r\n\r\n" + smuggled);
        const std::string answer = connection.receive();
        EXPECT_EQ(statusOf(answer), c.status) << c.what;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what;
        EXPECT_TRUE(connection.closedByServer()) << c.what;
        EXPECT_EQ(connection.unexpected().find("HTTP/1.1"), std::string::npos) << c.what << ": a second answer came";
    }
}

TEST_F(WebHostileTest, ChunkedBodiesAreCutAtTheRoutesLimit) {
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.connected());
    connection.send("POST /api/event HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\nCookie: " + server->cookie() +
                    "\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string chunk = "400\r\n" + std::string(1024, 'x') + "\r\n";
    std::string pieces;
    for (int i = 0; i < 64; ++i) pieces += chunk;
    // 100 MB offered: the server stops reading a little past the event's 4 KiB.
    const std::size_t sent = flood(connection, pieces, 100u << 20);
    EXPECT_LT(sent, 100u << 20);
    EXPECT_EQ(statusOf(connection.receive()), 413);
    EXPECT_TRUE(connection.closedByServer());
}

TEST_F(WebHostileTest, SlowClientsDoNotDelayOthers) {
    // 200 connections from another address, each trickling a head that never ends.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.2"));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("GET /api/render HTTP/1.1\r\nX-Slow: 1\r\n");
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& connection : slow) connection->send("X-More: 1\r\n");
        const auto started = Clock::now();
        auto render = server->client().Get("/api/render");
        const auto took = Clock::now() - started;
        ASSERT_TRUE(render) << "round " << round;
        EXPECT_EQ(render->status, 200);
        EXPECT_LT(took, std::chrono::seconds(1)) << "round " << round;
    }
    // One address never holds more than its slots: the ones over them were told so and closed.
    // Connections without the cookie hold about their share (one whose head the server had not
    // read yet when a newcomer came is not pushed out for it), and never less.
    std::size_t turnedAway = 0;
    for (auto& connection : slow) {
        const std::string answer = connection->receive(10);
        if (statusOf(answer) == 503) ++turnedAway;
    }
    const host::web::HttpServerLimits limits;
    EXPECT_GE(turnedAway, 200 - limits.maxConnectionsPerAddress);
    EXPECT_LE(turnedAway, 200 - limits.maxUncredentialedPerAddress);
}

TEST(WebHostOwnAddressTest, StrangersOnThePersonsOwnAddressCannotLockThePersonOut) {
    WebHostHarness server("own-address");
    ASSERT_EQ(server.startError(), "");
    const std::string render = renderRequest(server);
    // The person's page: 100 kept-alive connections, each served once.
    std::vector<std::unique_ptr<RawConnection>> person;
    for (int i = 0; i < 100; ++i) {
        person.push_back(std::make_unique<RawConnection>(server.port()));
        person.back()->send(render);
        ASSERT_EQ(statusOf(person.back()->receive()), 200) << "person's connection " << i;
    }
    // A local program without the token, on the same 127.0.0.1: more trickling heads than the
    // address has slots.
    const host::web::HttpServerLimits limits;
    std::vector<std::unique_ptr<RawConnection>> strangers;
    for (std::size_t i = 0; i < limits.maxConnectionsPerAddress + 12; ++i) {
        strangers.push_back(std::make_unique<RawConnection>(server.port()));
        strangers.back()->send("GET /api/render HTTP/1.1\r\nX-Slow: 1\r\n");
    }
    // Every kept connection is still the person's, and every new one (a reload, a reconnect
    // after the idle timeout) finds a slot, also once the address is full.
    for (std::size_t i = 0; i < person.size(); ++i) {
        person[i]->send(render);
        EXPECT_EQ(statusOf(person[i]->receive()), 200) << "kept connection " << i;
    }
    for (int i = 0; i < 40; ++i) {
        RawConnection fresh(server.port());
        fresh.send(render);
        EXPECT_EQ(statusOf(fresh.receive()), 200) << "new connection " << i;
        strangers.push_back(std::make_unique<RawConnection>(server.port()));
        strangers.back()->send("GET / HTTP/1.1\r\n");
    }
    // A browser's connection accepted a moment before its head arrives is not pushed out by a
    // burst of strangers that came after it.
    RawConnection early(server.port());
    ASSERT_TRUE(early.connected());
    for (int i = 0; i < 40; ++i) {
        strangers.push_back(std::make_unique<RawConnection>(server.port()));
        strangers.back()->send("GET / HTTP/1.1\r\n");
    }
    early.send(render);
    EXPECT_EQ(statusOf(early.receive()), 200) << "the connection that had sent nothing yet";
    // The token on the start address counts as much as the cookie.
    RawConnection start(server.port());
    start.send("GET /?token=" + server.token() + " HTTP/1.1\r\nHost: " + server.hostHeader() + "\r\n\r\n");
    EXPECT_EQ(statusOf(start.receive()), 303);
}

TEST(WebHostBodyDeadlineTest, ABodyThatDoesNotArriveInTimeIsToldSoAndClosed) {
    host::WebHostOptions options;
    options.limits.bodyDeadline = std::chrono::milliseconds(300);
    options.limits.bodyDeadlinePer64KiB = std::chrono::milliseconds(0);
    WebHostHarness server("body-deadline", options);
    ASSERT_EQ(server.startError(), "");
    const std::string head = "POST /api/event HTTP/1.1\r\nHost: " + server.hostHeader() + "\r\nCookie: " +
                             server.cookie() + "\r\n";
    struct Case {
        const char* what;
        std::string start;
        std::string trickle;  // sent every 50 ms: the deadline is not an idle timer
    };
    const Case cases[] = {
        {"sized", head + "Content-Length: 1000\r\n\r\n{", " "},
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n", "1\r\n \r\n"},
        {"after 100-continue", head + "Content-Length: 1000\r\nExpect: 100-continue\r\n\r\n", " "},
    };
    for (const auto& c : cases) {
        RawConnection slow(server.port());
        ASSERT_TRUE(slow.connected()) << c.what;
        slow.send(c.start);
        std::string answer;
        for (int i = 0; i < 200 && answer.find("HTTP/1.1 408") == std::string::npos; ++i) {
            if (!slow.send(c.trickle)) break;
            answer += slow.receive(50);
        }
        answer += slow.receive();
        EXPECT_NE(answer.find("HTTP/1.1 408"), std::string::npos) << c.what << ": " << answer;
        EXPECT_NE(answer.find("did not arrive within"), std::string::npos) << c.what;
        EXPECT_TRUE(slow.closedByServer()) << c.what;
    }
    // A body that comes at once is served as before.
    auto tap = server.client().Post("/api/event", R"({"type":"tap","view":"nothing"})", "application/json");
    ASSERT_TRUE(tap);
    EXPECT_NE(tap->status, 408);
}

TEST(WebHostBodiesAtOnceTest, TheBodiesOfAllRequestsAtOnceAreBounded) {
    host::WebHostOptions options;
    // Room for one event body of 10,000 bytes, not two.
    options.limits.maxBodyBytesAtOnce = 15000;
    WebHostHarness server("bodies-at-once", options);
    ASSERT_EQ(server.startError(), "");
    const std::string head = "POST /api/event HTTP/1.1\r\nHost: " + server.hostHeader() + "\r\nCookie: " +
                             server.cookie() + "\r\nContent-Length: 10000\r\nExpect: 100-continue\r\n\r\n";
    // The first holds its 10,000 bytes: told to go on, it sends nothing yet.
    RawConnection first(server.port());
    first.send(head);
    ASSERT_NE(first.receive(5000).find("100 Continue"), std::string::npos);
    RawConnection second(server.port());
    second.send(head);
    const std::string refused = second.receive();
    EXPECT_EQ(statusOf(refused), 503) << refused;
    EXPECT_TRUE(second.closedByServer());
    // Once the first is answered, its room is free again.
    first.send(std::string(10000, ' '));
    EXPECT_EQ(statusOf(first.receive()), 400) << "a body of spaces is no event";
    RawConnection third(server.port());
    third.send(head);
    EXPECT_NE(third.receive(5000).find("100 Continue"), std::string::npos);
}

// A small JPEG whose header declares `width` x `height`: decoding it allocates the pixels the
// header declares before it finds the data missing.
std::string jpegDeclaring(std::uint16_t width, std::uint16_t height) {
    std::string bytes = testapp::jpegBytes(16, 16);
    const auto frame = bytes.find("\xFF\xC0");
    if (frame == std::string::npos) return {};
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

// The id of the view with this outlet on the screen now, or 0.
std::uint64_t outletId(const WebHostHarness& server, const std::string& outlet) {
    auto render = server.client().Get("/api/render");
    if (!render) return 0;
    std::function<std::uint64_t(const nlohmann::json&)> find = [&](const nlohmann::json& node) -> std::uint64_t {
        if (node.value("outlet", "") == outlet) return node["id"].get<std::uint64_t>();
        for (const auto& child : node.value("children", nlohmann::json::array())) {
            if (const auto id = find(child)) return id;
        }
        return 0;
    };
    return find(nlohmann::json::parse(render->body)["tree"]["window"]);
}

// Sends `count` uploads at once, each on its own connection; answers each one's status and
// reason, and the most memory the process held meanwhile above what it held before.
struct UploadFlood {
    std::vector<std::pair<int, std::string>> answers;
    std::size_t peakGrowth = 0;
};

UploadFlood uploadAtOnce(const WebHostHarness& server, const std::string& photo, int count) {
    UploadFlood flood;
    const std::size_t before = residentBytes();
    std::atomic<bool> done{false};
    std::size_t peak = before;
    std::thread sampler([&] {
        while (!done.load()) {
            peak = std::max(peak, residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    flood.answers.resize(static_cast<std::size_t>(count));
    std::vector<std::thread> uploads;
    for (int i = 0; i < count; ++i) {
        uploads.emplace_back([&, i] {
            auto answer = server.client().Post("/api/photo", photo, "image/jpeg");
            auto& [status, reason] = flood.answers[static_cast<std::size_t>(i)];
            status = answer ? answer->status : 0;
            if (answer) reason = nlohmann::json::parse(answer->body, nullptr, false).value("reason", "");
        });
    }
    for (auto& upload : uploads) upload.join();
    done = true;
    sampler.join();
    flood.peakGrowth = std::max(peak, residentBytes()) - before;
    return flood;
}

TEST(WebHostPhotoFloodTest, UploadsAreRefusedCheaplyAndDecodedWithinTheBudget) {
    WebHostHarness server("photo-flood");
    ASSERT_EQ(server.startError(), "");
    // 8000 x 5000 is within the pixel limit: 160 MB to decode, from 1 KB sent.
    const std::string bomb = jpegDeclaring(8000, 5000);
    ASSERT_FALSE(bomb.empty());
    ASSERT_LT(bomb.size(), 4096u);
    const host::web::ImageWorkLimits budget;

    // No picker open: every one is told so, and nothing is decoded.
    const UploadFlood closed = uploadAtOnce(server, bomb, 32);
    for (const auto& [status, reason] : closed.answers) {
        EXPECT_EQ(status, 409);
        EXPECT_EQ(reason, "noPicker");
    }
    EXPECT_LT(closed.peakGrowth, 64u << 20);

    // The picker open: the photos take turns, and memory stays within the budget (plus what
    // the test's own 32 clients and the server's buffers cost).
    const auto pickButton = outletId(server, "pickButton");
    ASSERT_NE(pickButton, 0u);
    auto tap = server.client().Post("/api/event", R"({"type":"tap","view":)" + std::to_string(pickButton) + "}",
                                    "application/json");
    ASSERT_TRUE(tap);
    ASSERT_EQ(tap->status, 200) << tap->body;
    const UploadFlood open = uploadAtOnce(server, bomb, 32);
    std::map<int, int> statuses;
    for (const auto& [status, reason] : open.answers) ++statuses[status];
    // The decoder fills in the missing data: the first photo decoded is picked and closes the
    // picker. Any other is refused: no picker any more (409; 422 when the app found it closed
    // as it handed the photo over), or not its turn in time (503).
    EXPECT_EQ(statuses[200], 1);
    EXPECT_EQ(statuses[200] + statuses[409] + statuses[422] + statuses[503], 32);
    EXPECT_LT(open.peakGrowth, budget.bytes + (64u << 20)) << open.peakGrowth / (1 << 20) << " MiB";
    auto render = server.client().Get("/api/render");
    ASSERT_TRUE(render);
    EXPECT_EQ(render->status, 200);
}

TEST(ImageWorkBudgetTest, WorkWaitsForASlotAndForMemory) {
    host::web::ImageWorkLimits limits;
    limits.slots = 2;
    limits.bytes = 100;
    limits.maxWait = std::chrono::milliseconds(0);
    host::web::ImageWorkBudget budget(limits);
    EXPECT_FALSE(budget.reserve(101)) << "more than the whole budget";
    {
        auto first = budget.reserve(60);
        ASSERT_TRUE(first);
        EXPECT_FALSE(budget.reserve(41)) << "over the memory left";
        auto second = budget.reserve(40);
        ASSERT_TRUE(second);
        EXPECT_FALSE(budget.reserve(0)) << "both slots taken";
    }
    // Given back: the whole budget is free again.
    EXPECT_TRUE(budget.reserve(100));
    // A waiting request gets its turn as soon as one is given back.
    limits.maxWait = std::chrono::minutes(1);
    host::web::ImageWorkBudget patient(limits);
    auto held = std::make_unique<std::optional<host::web::ImageWorkBudget::Ticket>>(patient.reserve(100));
    ASSERT_TRUE(*held);
    std::thread giver([&] { held.reset(); });
    EXPECT_TRUE(patient.reserve(100));
    giver.join();
}

TEST(WebHostDeadlineTest, TheWholeHeadMustArriveWithinTheDeadline) {
    host::WebHostOptions options;
    options.limits.headDeadline = std::chrono::milliseconds(500);
    WebHostHarness server("deadline", options);
    ASSERT_EQ(server.startError(), "");
    RawConnection trickler(server.port());
    ASSERT_TRUE(trickler.connected());
    const auto started = Clock::now();
    // A byte every 50 ms keeps an idle timer from ever firing; the deadline still does.
    bool closed = false;
    const std::string head = "GET /api/render HTTP/1.1\r\nX-Slow: " + std::string(200, 'a');
    for (char byte : head) {
        if (!trickler.send(std::string(1, byte)) || (closed = trickler.closedByServer(50))) break;
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));

    // A normal client's head arrives at once and is served.
    auto render = server.client().Get("/api/render");
    ASSERT_TRUE(render);
    EXPECT_EQ(render->status, 200);
}

TEST(WebHostStreamsTest, EventStreamsAreBounded) {
    host::WebHostOptions options;
    options.limits.maxEventStreams = 2;
    WebHostHarness server("streams", options);
    ASSERT_EQ(server.startError(), "");
    const std::string request = "GET /api/stream HTTP/1.1\r\nHost: " + server.hostHeader() + "\r\nCookie: " +
                                server.cookie() + "\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> streams;
    for (int i = 0; i < 3; ++i) {
        streams.push_back(std::make_unique<RawConnection>(server.port()));
        streams.back()->send(request);
        const std::string answer = streams.back()->receive(2000);
        EXPECT_EQ(statusOf(answer), i < 2 ? 200 : 503) << "stream " << i;
        if (i < 2) {
            EXPECT_NE(answer.find("text/event-stream"), std::string::npos);
        }
    }
}

TEST(WebHostDescriptorTest, ConnectionsOnDescriptorsAbove1024AreServed) {
    WebHostHarness server("descriptors");
    ASSERT_EQ(server.startError(), "");
    // Fill the low descriptors, so the server's next socket lands above 1024 (select() cannot
    // watch those).
    std::vector<int> filler;
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0 && fd <= 1100; fd = ::open("/dev/null", O_RDONLY)) {
        filler.push_back(fd);
    }
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    EXPECT_GT(connection.fd(), 1024);
    connection.send(renderRequest(server));
    EXPECT_EQ(statusOf(connection.receive()), 200);
    for (int fd : filler) ::close(fd);
}

}  // namespace
