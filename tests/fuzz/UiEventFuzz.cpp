// Fuzzes the browser client's event parser: any body gives an event or a one-line reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/PageProtocol.h"
#include "host/web/UiEvent.h"

namespace {

// Aborting, not returning a value, is what makes libFuzzer count the input as a failure and keep
// it.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "event parser: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    host::web::UiEventParse parsed = host::web::parseUiEvent(body);
    if (!parsed.ok()) {
        if (parsed.error().empty()) fail("a refused event has no reason");
        return 0;
    }
    const host::web::UiEvent& event = parsed.event();
    // Only typed text has a length to hold here. The measure and the limit both come from
    // host::page, and a text of exactly kTextLengthLimit passes.
    if (event.kind == host::web::UiEvent::Kind::typeText &&
        host::page::textLength(event.text) > host::page::kTextLengthLimit) {
        fail("a typed text is over the limit");
    }
    return 0;
}
