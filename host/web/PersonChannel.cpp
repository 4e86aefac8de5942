/*
 * Talks to the host over a socket in lines of JSON and pairs each answer with the request that
 * waits for it. A request method builds its body and hands it to ask(), which numbers it, writes
 * it and keeps its Reply in waiting_ under that number. The thread made by start() cuts what
 * arrives into lines and posts them to the main loop, where deliver() parses one and calls its
 * Reply. waiting_ has no lock, so requests must be made on the main loop too. When the host goes,
 * the requests still waiting are refused.
 */
#include "host/web/PersonChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "host/JsonWriter.h"
#include "host/web/TerminalQr.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/RunLoop.h"
#include "platform/json/JsonValue.h"

namespace host::web {
namespace {

using platform::JsonValue;

// Passwords pass through these strings: their bytes are cleared before the memory goes back.
void wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    // Comes second because clear() sets the size to zero, and the call above needs the old size to
    // reach the bytes.
    text.clear();
}

std::optional<std::string> textOf(const JsonValue& value) {
    const auto text = value.textValue();
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

// An id sent as text, such as "42", gives nothing: it is not converted.
std::optional<std::int64_t> userIdOf(const JsonValue& object) {
    const JsonValue id = object["user_ID"];
    if (id.kind() != JsonValue::Kind::Number) return std::nullopt;
    return id.integerValue();
}

// The first key found that is not null decides the kind, in the order below, so a line with both
// signedIn and refused counts as signedIn. On failure the comma expressions set `problem` and
// return nothing in one statement.
std::optional<model::NeighbourAnswer> answerOf(const JsonValue& line, std::string& problem) {
    using Kind = model::NeighbourAnswer::Kind;
    model::NeighbourAnswer answer;
    if (const JsonValue signedIn = line["signedIn"]; !signedIn.isNull()) {
        const auto user = userIdOf(signedIn);
        if (!user) return problem = "signedIn has no whole user_ID", std::nullopt;
        answer.kind = Kind::signedIn;
        answer.userID = *user;
        return answer;
    }
    if (const JsonValue invitation = line["invitation"]; !invitation.isNull()) {
        const auto link = textOf(invitation["link"]);
        if (!link || link->empty()) return problem = "invitation has no link", std::nullopt;
        answer.kind = Kind::invitation;
        answer.link = *link;
        return answer;
    }
    if (const JsonValue people = line["people"]; !people.isNull()) {
        if (people.kind() != JsonValue::Kind::List) return problem = "people is not a list", std::nullopt;
        answer.kind = Kind::people;
        for (const JsonValue& person : people.members()) {
            const auto user = userIdOf(person);
            const auto name = textOf(person["name"]);
            // One bad person refuses the whole list, so a screen does not get a list that is
            // silently too short. A missing email is no failure: it becomes an empty string.
            if (!user || !name) return problem = "a person has no whole user_ID or no name", std::nullopt;
            answer.people.push_back({*user, *name, textOf(person["email"]).value_or("")});
        }
        return answer;
    }
    if (const JsonValue removed = line["removed"]; !removed.isNull()) {
        const auto user = userIdOf(removed);
        if (!user) return problem = "removed has no whole user_ID", std::nullopt;
        answer.kind = Kind::removed;
        answer.userID = *user;
        return answer;
    }
    if (const JsonValue ended = line["loanEnded"]; !ended.isNull()) {
        const JsonValue item = ended["item_id"];
        const auto id = item.kind() == JsonValue::Kind::Number ? item.integerValue() : std::nullopt;
        if (!id) return problem = "loanEnded has no whole item_id", std::nullopt;
        answer.kind = Kind::loanEnded;
        answer.itemID = *id;
        return answer;
    }
    // For this kind and the two after it the key alone counts: its value is not read, it only has
    // to be something other than null.
    if (!line["waiting"].isNull()) {
        answer.kind = Kind::waiting;
        return answer;
    }
    if (!line["loggedOut"].isNull()) {
        answer.kind = Kind::loggedOut;
        return answer;
    }
    if (!line["passwordChanged"].isNull()) {
        answer.kind = Kind::passwordChanged;
        return answer;
    }
    if (const JsonValue refused = line["refused"]; !refused.isNull()) {
        const auto sentence = textOf(refused);
        if (!sentence || sentence->empty()) return problem = "refused is not a sentence", std::nullopt;
        answer.kind = Kind::refused;
        answer.sentence = *sentence;
        return answer;
    }
    problem = "no known answer in the line";
    return std::nullopt;
}

// Called on the reader's thread, so the printing is posted to the main loop, where the other
// messages are printed.
void reportLongLine() {
    platform::RunLoop::main().post([] { platform::print("Neighbours: dropped a line of the host longer than 64 KiB"); });
}

}  // namespace

// `id` and `answer` are filled separately: {"id":7,"people":3} gives id 7, no answer and the
// problem "people is not a list". That lets deliver() refuse request 7 instead of leaving it
// waiting. Without a usable id the answer is not looked at.
ChannelAnswer parseChannelAnswer(std::string_view line) {
    ChannelAnswer result;
    const auto parsed = JsonValue::parse(line);
    if (!parsed.value) {
        result.problem = "not JSON: " + parsed.error;
        return result;
    }
    const JsonValue& value = *parsed.value;
    if (value.kind() != JsonValue::Kind::Object) {
        result.problem = "not a JSON object";
        return result;
    }
    const JsonValue id = value["id"];
    const auto number = id.kind() == JsonValue::Kind::Number ? id.integerValue() : std::nullopt;
    // ask() sends the id as an unsigned number, so zero or less is refused before the cast, which
    // would turn -1 into a huge id.
    if (!number || *number <= 0) {
        result.problem = "no request id";
        return result;
    }
    result.id = static_cast<std::uint64_t>(*number);
    result.answer = answerOf(value, result.problem);
    return result;
}

// Takes over the descriptor, which the destructor closes. FD_CLOEXEC keeps programs that this
// process starts from inheriting the channel and holding it open.
PersonChannel::PersonChannel(int descriptor, std::function<void()> hostGone)
    : descriptor_(descriptor), hostGone_(std::move(hostGone)) {
    ::fcntl(descriptor_, F_SETFD, FD_CLOEXEC);
}

PersonChannel::~PersonChannel() {
    // The reader must have ended before the descriptor is closed: otherwise it could poll a number
    // that the system has already given to another file.
    stop();
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool PersonChannel::start(std::string& error) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        error = std::string("no pipe to stop the channel's reader: ") + std::strerror(errno);
        return false;
    }
    // std::thread throws when the system has no thread to give. The pipe made above then stays
    // open until stop(), which the destructor calls.
    try {
        reader_ = std::thread([this] { readLines(); });
    } catch (const std::system_error& failure) {
        error = std::string("no thread to read the channel: ") + failure.what();
        return false;
    }
    return true;
}

// May be called again: the second call finds no thread to join and both pipe ends at -1. It must
// not run on the reader's thread, which would then join itself.
void PersonChannel::stop() {
    if (reader_.joinable()) {
        const char stopByte = 's';
        // The byte wakes the reader out of its poll(), which has no timeout, so join() would
        // otherwise wait until the host sent something or closed. The pipe is closed only after
        // the join because the reader polls its other end.
        while (::write(wake_[1], &stopByte, 1) < 0 && errno == EINTR) {
        }
        reader_.join();
    }
    for (int& end : wake_) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

// send() may take only part of the line, so the loop goes on from `written`: if 300 of 1000 bytes
// went, the next call offers the other 700. MSG_NOSIGNAL turns a closed peer into an error here
// rather than a SIGPIPE.
bool PersonChannel::writeLine(std::string& line, std::string& error) {
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t sent = ::send(descriptor_, line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) {
            error = std::string("the channel to the host is closed: ") + std::strerror(errno);
            return false;
        }
        written += static_cast<std::size_t>(sent);
    }
    return true;
}

bool PersonChannel::sendReady(int port, std::string_view token, std::string& error) {
    std::string line;
    {
        JsonObjectWriter message(line);
        JsonObjectWriter ready(message.key("ready"));
        ready.whole("port", static_cast<std::uint64_t>(port));
        ready.text("token", token);
    }
    // Added after the block so that both writers are finished with `line` first. The newline ends
    // the message, so it must be the last byte.
    line += '\n';
    return writeLine(line, error);
}

void PersonChannel::ask(std::string_view name, std::string body, Reply reply) {
    const std::uint64_t id = nextId_++;
    std::string line;
    {
        JsonObjectWriter message(line);
        message.whole("id", id);
        message.raw(name, body);
    }
    line += '\n';
    std::string error;
    const bool written = writeLine(line, error);
    // Done before the result is looked at, so that a failed write clears the request's text as
    // well.
    wipe(line);
    wipe(body);
    if (!written) {
        platform::print("Neighbours: " + error);
        // Later, as every answer comes: the screen's own step finishes first.
        platform::RunLoop::main().post([reply = std::move(reply)] {
            model::NeighbourAnswer refused;
            refused.sentence = kHostGoneSentence;
            reply(refused);
        });
        return;
    }
    // Registering after the write loses no answer: deliver() runs as a task of the main loop, so
    // it cannot run before this call on the same loop has returned.
    waiting_.emplace(id, std::move(reply));
}

void PersonChannel::signUp(std::string_view name, std::string_view email, std::string_view password, Reply reply) {
    std::string body;
    {
        JsonObjectWriter fields(body);
        fields.text("name", name);
        fields.text("email", email);
        fields.text("password", password);
    }
    ask("signUp", std::move(body), std::move(reply));
}

void PersonChannel::logIn(std::string_view who, std::string_view password, Reply reply) {
    std::string body;
    {
        JsonObjectWriter fields(body);
        fields.text("who", who);
        fields.text("password", password);
    }
    ask("logIn", std::move(body), std::move(reply));
}

void PersonChannel::invite(Reply reply) { ask("invite", "{}", std::move(reply)); }

void PersonChannel::people(Reply reply) { ask("people", "{}", std::move(reply)); }

void PersonChannel::remove(std::int64_t userID, Reply reply) {
    // remove(42, ...) sends the body {"user_ID":42}. A whole number needs no escaping, so the text
    // is put together directly.
    ask("remove", "{\"user_ID\":" + std::to_string(userID) + "}", std::move(reply));
}

void PersonChannel::claimed(std::int64_t itemID, Reply reply) {
    ask("claimed", "{\"item_id\":" + std::to_string(itemID) + "}", std::move(reply));
}

void PersonChannel::logOut(Reply reply) { ask("logOut", "{}", std::move(reply)); }

void PersonChannel::changePassword(std::string_view current, std::string_view next, Reply reply) {
    std::string body;
    {
        JsonObjectWriter fields(body);
        fields.text("current", current);
        fields.text("new", next);
    }
    ask("changePassword", std::move(body), std::move(reply));
}

void PersonChannel::readLines() {
    // The object must be owned by a shared_ptr before start(), or this stays empty and each posted
    // line is dropped. Holding it weakly lets the channel be destroyed while tasks are still
    // queued.
    std::weak_ptr<PersonChannel> weakSelf = weak_from_this();
    std::string pending;
    bool skippingLongLine = false;
    char buffer[16 * 1024];
    for (;;) {
        pollfd watched[2] = {{descriptor_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the socket, so stop() wins even when data is waiting too. It returns
        // rather than breaks, which skips the refusals and hostGone_ below.
        if (watched[1].revents != 0) return;  // stop(): the app is ending, not the host
        // The socket's own revents need no check: after a hang-up or an error recv() returns 0 or
        // fails, and the loop ends. A last line without its newline is then dropped.
        const ssize_t got = ::recv(descriptor_, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // While skipping, the text up to this newline is the tail of a line already reported,
            // so it is dropped unread. The flag is reset in the same step and the next line counts
            // again.
            if (std::exchange(skippingLongLine, false)) continue;
            // A whole line can still be too long here, because a read may add up to 16 KiB,
            // newline included, before any length is checked.
            if (line.size() > kLineLimit) {
                reportLongLine();
                continue;
            }
            platform::RunLoop::main().post([weakSelf, line = std::move(line)] {
                if (auto self = weakSelf.lock()) self->deliver(line);
            });
        }
        // Bounds what a line without an end can cost: `pending` never holds more than kLineLimit
        // plus one buffer. The flag also makes a line that spans many reads be reported once.
        if (pending.size() > kLineLimit) {
            if (!skippingLongLine) reportLongLine();
            skippingLongLine = true;
            pending.clear();
        }
    }
    // The host closed its end or the socket failed: nobody will answer again.
    platform::RunLoop::main().post([weakSelf] {
        if (auto self = weakSelf.lock()) self->refuseAllWaiting(kHostGoneSentence);
    });
    // Runs on the reader's thread, possibly before the refusals posted above have run. It must not
    // call stop(), which would join this very thread.
    if (hostGone_) hostGone_();
}

void PersonChannel::deliver(const std::string& line) {
    ChannelAnswer parsed = parseChannelAnswer(line);
    const auto waiting = parsed.id ? waiting_.find(*parsed.id) : waiting_.end();
    if (waiting == waiting_.end()) {
        platform::print("Neighbours: ignored a line of the host: " +
                        (parsed.problem.empty() ? std::string("no request waits for its id") : parsed.problem));
        return;
    }
    // Taken out of the map before it is called: the reply may make a new request, which changes
    // waiting_, and a second answer with the same id then finds nobody waiting.
    Reply reply = std::move(waiting->second);
    waiting_.erase(waiting);
    if (parsed.answer && parsed.answer->kind == model::NeighbourAnswer::Kind::invitation) {
        // The host sends only the link; the picture of it is made here, before the reply sees the
        // answer.
        parsed.answer->code = qrCodeImage(parsed.answer->link);
    }
    if (!parsed.answer) {
        platform::print("Neighbours: could not read the host's answer: " + parsed.problem);
        model::NeighbourAnswer refused;
        refused.sentence = kUnreadableAnswerSentence;
        reply(refused);
        return;
    }
    reply(*parsed.answer);
}

void PersonChannel::refuseAllWaiting(const std::string& sentence) {
    // The map is moved out first, so that a reply which asks again adds to the emptied waiting_
    // and not to the map this loop walks through.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    model::NeighbourAnswer refused;
    refused.sentence = sentence;
    for (auto& [id, reply] : waiting) reply(refused);
}

}  // namespace host::web
