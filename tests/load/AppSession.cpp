/*
 * Sends requests over one kept-alive HTTP connection and sorts each answer before the caller sees
 * it. An answer counts as ok or refused only if both its status and its JSON shape fit; a lost
 * connection, a body that does not parse or a missing field becomes unexpected, with the request
 * and the start of the body in the message.
 */
#include "AppSession.h"

namespace loadtest {
namespace {

using nlohmann::json;

AppAnswer unexpected(std::string message) {
    AppAnswer answer;
    answer.kind = AppAnswer::Kind::unexpected;
    answer.message = std::move(message);
    return answer;
}

// Keeps failure messages readable when a whole screen comes back: 121 characters become the first
// 120 and three dots.
std::string shortened(const std::string& text) {
    constexpr std::size_t kShown = 120;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

bool isRender(const json& value) { return value.is_object() && value.contains("tree") && value["tree"].is_object(); }

// The parser stores non-negative integers as unsigned, so -1 and 1.0 both fail here and the later
// conversion to uint64 is exact.
bool hasSequence(const json& body) { return body.contains("sequence") && body["sequence"].is_number_unsigned(); }

}  // namespace

AppSession::AppSession(int port, const std::string& token)
    : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    client_->set_default_headers({
        {"Host", host},
        {"Origin", "http://" + host},
        {"Cookie", "lendrobe_" + std::to_string(port) + "=" + token},
    });
    client_->set_keep_alive(true);
    // Headers and body go out in separate writes: without this, Nagle's algorithm holds the
    // body back until the server's delayed ACK, some 40 ms per event sent one at a time.
    client_->set_tcp_nodelay(true);
    client_->set_connection_timeout(10, 0);
    client_->set_read_timeout(30, 0);
    client_->set_write_timeout(30, 0);
}

AppAnswer AppSession::fetchRender() {
    auto result = client_->Get("/api/render");
    if (!result) return unexpected("GET /api/render: no answer (" + httplib::to_string(result.error()) + ")");
    // With exceptions off, a broken body becomes a discarded value, which isRender rejects like
    // any other non-object.
    json body = json::parse(result->body, nullptr, false);
    if (result->status != 200 || !isRender(body)) {
        return unexpected("GET /api/render: status " + std::to_string(result->status) + ", " +
                          shortened(result->body));
    }
    AppAnswer answer;
    answer.kind = AppAnswer::Kind::ok;
    answer.render = std::move(body);
    return answer;
}

AppAnswer AppSession::sendEvent(const std::string& event) {
    auto result = client_->Post("/api/event", event, "application/json");
    const std::string what = "event " + event + ": ";
    if (!result) return unexpected(what + "no answer (" + httplib::to_string(result.error()) + ")");
    const int status = result->status;
    json body = json::parse(result->body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return unexpected(what + "status " + std::to_string(status) + " with a body that is not a JSON object: " +
                          shortened(result->body));
    }
    AppAnswer answer;
    // Indexing a missing "render" adds a null to the local body, which isRender then rejects, so
    // no separate contains check is needed in this branch.
    if (status == 200 && body.value("ok", false) == true && hasSequence(body) && isRender(body["render"])) {
        answer.kind = AppAnswer::Kind::ok;
    } else if (status == 409 && body.contains("ok") && body["ok"] == false && hasSequence(body) &&
               body.contains("error") && body["error"].is_string()) {
        answer.kind = AppAnswer::Kind::refused;
        answer.message = body["error"].get<std::string>();
    } else {
        return unexpected(what + "status " + std::to_string(status) + ": " + shortened(result->body));
    }
    answer.sequence = body["sequence"].get<std::uint64_t>();
    // A refusal may come without a screen, and then render stays null. The move is left until
    // last, since the checks and messages above still need the body intact.
    if (body.contains("render") && isRender(body["render"])) answer.render = std::move(body["render"]);
    return answer;
}

}  // namespace loadtest
