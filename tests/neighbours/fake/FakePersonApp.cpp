// A stand-in for a person's app behind the gateway, for the gateway's own tests: it speaks the
// channel (descriptor 3) and serves a tiny HTTP answer on loopback behind its own token, as the
// real app does, with the same server and the same guard.
//
//   GET  /                  "page of <person>"
//   GET  /whoami            {"person":"<user_ID or guest>","pid":N,"maySignUp":true|false}
//   POST /api/event         the body is a channel message without its id; the answer is the
//                           gateway's answer line (a signedIn makes this app that person)
//   GET  /api/stream        a message naming the person, and another whenever that changes
//   POST /crash             ends the process at once, as a crash would

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "host/neighbours/ChannelLines.h"
#include "host/web/AccessToken.h"
#include "host/web/HttpServer.h"
#include "host/web/RequestGuard.h"
#include "platform/json/JsonValue.h"

namespace {

std::atomic<bool> stopping{false};
extern "C" void stopOnSignal(int) { stopping.store(true); }

std::mutex mutex;
std::condition_variable answered;
std::map<long long, std::string> answers;
std::string person = "guest";
bool maySignUp = false;

std::string whoami() {
    std::lock_guard lock(mutex);
    return "{\"person\":\"" + person + "\",\"pid\":" + std::to_string(::getpid()) +
           ",\"maySignUp\":" + (maySignUp ? "true" : "false") + "}";
}

}  // namespace

int main(int argc, char** argv) {
    int channel = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--person" && i + 1 < argc) person = argv[++i];
        else if (argument == "--may-sign-up") maySignUp = true;
        else if (argument == "--channel-fd" && i + 1 < argc) channel = std::stoi(argv[++i]);
    }
    if (channel < 0) return 2;
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    host::web::HttpServer server(host::web::HttpServerLimits{});
    std::string error;
    if (!server.bind("127.0.0.1", 0, error)) return 3;
    const std::string token = host::web::makeAccessToken();
    host::web::RequestGuard guard(token, server.port(), {"127.0.0.1"});
    server.setPreRoutingHandler([&](const host::web::HttpRequest& request, host::web::HttpResponse& response) {
        host::web::RequestFacts facts;
        facts.method = request.method;
        facts.path = request.path;
        facts.host = request.get_header_value("Host");
        const auto cookies = request.headers.equal_range("Cookie");
        for (auto it = cookies.first; it != cookies.second; ++it) facts.cookies.push_back(it->second);
        const auto verdict = guard.check(facts);
        if (verdict.kind == host::web::GuardVerdict::Kind::allow) return host::web::HttpServer::Routing::unhandled;
        response.status = verdict.status;
        response.set_content(verdict.message, "text/plain");
        return host::web::HttpServer::Routing::handled;
    });
    server.setBodyLimit([](const std::string&, const std::string&) { return std::size_t{64 * 1024}; });
    server.Get("/", [](const auto&, auto& response) { response.set_content("page of " + whoami(), "text/plain"); });
    server.Get("/whoami", [](const auto&, auto& response) { response.set_content(whoami(), "application/json"); });
    server.Get("/api/stream", [](const auto&, auto& response) {
        response.openEventStream(1, "event: render\ndata: " + whoami() + "\n\n");
    });
    server.Post("/crash", [](const auto&, auto&) { ::_exit(9); });
    std::atomic<long long> nextId{1};
    server.Post("/api/event", [&](const auto& request, auto& response) {
        const long long id = nextId++;
        const std::string line = "{\"id\":" + std::to_string(id) + "," + request.body.substr(1);
        if (!host::neighbours::writeChannelLine(channel, line)) {
            response.status = 502;
            return;
        }
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return answers.count(id) > 0 || stopping.load(); });
        response.set_content(answers[id], "application/json");
    });
    server.start();

    std::uint64_t screens = 1;
    std::thread reader([&] {
        host::neighbours::ChannelReader lines(channel);
        while (auto line = lines.next()) {
            const auto parsed = platform::JsonValue::parse(*line);
            if (!parsed.value) continue;
            const auto id = (*parsed.value)["id"].integerValue();
            const auto signedIn = (*parsed.value)["signedIn"]["user_ID"].integerValue();
            {
                std::lock_guard lock(mutex);
                if (signedIn) person = std::to_string(*signedIn), maySignUp = false;
                if (id) answers[*id] = *line;
            }
            // Its screen changes with whom it serves, as the real app's does.
            if (signedIn) server.publishToStreams(++screens, "event: render\ndata: " + whoami() + "\n\n");
            answered.notify_all();
        }
        stopping.store(true);
        answered.notify_all();
    });
    host::neighbours::writeChannelLine(
        channel, "{\"ready\":{\"port\":" + std::to_string(server.port()) + ",\"token\":\"" + token + "\"}}");
    while (!stopping.load()) ::usleep(10000);
    answered.notify_all();
    server.stop();
    ::shutdown(channel, SHUT_RDWR);
    reader.join();
    return 0;
}
