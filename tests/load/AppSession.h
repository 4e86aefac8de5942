#pragma once

// Talks to a running lendrobe as its page does: the session cookie, and the Host and Origin
// headers of the address it printed. Each answer is sorted into ok, refused (409, the app said
// no) or unexpected (anything else, with what was wrong).

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace loadtest {

struct AppAnswer {
    enum class Kind { ok, refused, unexpected };
    Kind kind = Kind::unexpected;
    // The order the app applied the event in (event answers only).
    std::uint64_t sequence = 0;
    // The screen the answer carries ({"version":..,"tree":..,...}); null when it carries none.
    nlohmann::json render;
    // A refusal's error, or what was wrong with an unexpected answer.
    std::string message;
};

class AppSession {
public:
    AppSession(int port, const std::string& token);

    AppAnswer fetchRender();
    // `event` is the JSON text of one event, e.g. {"type":"back"}.
    AppAnswer sendEvent(const std::string& event);

private:
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace loadtest
