#pragma once

// The neighbours' gateway: one address for a household or a building, one app process per
// person behind it.
//
// Decisions:
// - The gateway runs no app. It serves HTTP on the printed address (host/web/HttpServer), and
//   every request with a session goes, whole, to that session's app alone (ChildForwarding.h),
//   with the app's own token added by the gateway. No route of the gateway reaches anybody's
//   screens without a session, and a session reaches one app only.
// - Sessions: a random 32-byte cookie (HttpOnly, SameSite=Strict, Path=/), for this launch's
//   session host name on loopback (as the single-person app's cookie is). Ways in without a
//   session: the printed start address with the launch token (the starter, user 123); an
//   invitation link "/join?invite=..." (a guest who may sign up); "/" (a guest who may only
//   log in). Everything else without a session is refused.
// - Apps: one per signed-in person, shared by every session of that person (two phones), and
//   one per guest session. Started on the first request, stopped after `idleLimit` with no
//   request and no page listening, started again after a crash on the next request, all
//   stopped at stop(). A guest who signs up or logs in keeps their app, which becomes that
//   person's; logging in as somebody whose app runs already moves the session there instead.
// - Guests are bounded (kGuestsPerAddress, kGuestsAtOnce): an address on the network cannot
//   make the computer start processes without end.
// - The channel's requests (docs/neighbours.md) are answered on the app's reader thread,
//   except delayed log-ins, which wait in a list that housekeep() answers when due; stopping
//   an app is always left to housekeep(), never done on a reader thread.
// - Time is the given GatewayClock: tests move it and call housekeep() themselves.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/neighbours/Accounts.h"
#include "host/neighbours/NeighbourDocument.h"
#include "host/neighbours/GatewayClock.h"
#include "host/neighbours/Invitations.h"
#include "host/neighbours/LoginLimiter.h"
#include "host/web/HttpServer.h"
#include "platform/json/JsonValue.h"

namespace host::web {
class RequestGuard;
}

namespace host::neighbours {

class AppProcess;
class StreamRelay;

inline constexpr std::size_t kGuestsPerAddress = 8;
inline constexpr std::size_t kGuestsAtOnce = 64;

struct GatewayOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 8080;
    std::filesystem::path bundle;
    std::filesystem::path documents;
    std::string screen = "375x667";
    // The program each person's app runs (the gateway's own executable), and arguments put
    // before the app's own (tests: which fake to be).
    std::filesystem::path appProgram;
    std::vector<std::string> appArgumentsFirst;
    std::chrono::milliseconds appReadyTimeout{30000};
    std::chrono::minutes idleLimit{10};
    const GatewayClock* clock = nullptr;  // null: the steady clock
    PasswordCost passwordCost = PasswordCost::interactive();
    // How often the gateway's own thread runs housekeep(); zero: never (tests call it).
    std::chrono::milliseconds housekeepingEvery{1000};
};

class Gateway {
public:
    // `accounts` is opened by the caller (its file may refuse the start).
    Gateway(GatewayOptions options, Accounts accounts);
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // Binds and serves. False with a one-line reason.
    bool start(std::string& error);
    int port() const { return port_; }
    const std::string& sessionHost() const { return sessionHost_; }
    // The start address: the starter's way in (it carries the launch token).
    std::string startAddress() const;
    // A fresh invitation's link, valid for a day.
    std::string newInvitationLink();
    // The host part of links a phone opens; set before start() when listening on the network.
    void setPhoneHost(std::string hostAndPort) { phoneHost_ = std::move(hostAndPort); }

    // Stops idle apps, reaps crashed ones, answers delayed log-ins that are due, keeps streams
    // alive. Runs on the gateway's own thread; tests may call it too.
    void housekeep();
    // Stops serving; every app is stopped and waited for, every thread joined.
    void stop();

    // For tests: how many apps run; how many log-ins wait for their delay.
    std::size_t runningApps() const;
    std::size_t delayedLogIns() const;
    Invitations& invitations() { return invitations_; }
    Accounts& accounts() { return accounts_; }

private:
    struct App;
    struct Session;

    void installRoutes();
    web::HttpServer::Routing route(const web::HttpRequest& request, web::HttpResponse& response);
    void serveSession(const std::string& sessionId, const web::HttpRequest& request, web::HttpResponse& response);
    // A new session on `app`, answered with the app's page and the cookie.
    void admit(const std::shared_ptr<App>& app, const web::HttpRequest& request, web::HttpResponse& response);
    std::optional<std::string> sessionOf(const web::HttpRequest& request) const;
    std::shared_ptr<App> newGuest(bool maySignUp, const std::string& invitation, const std::string& address,
                                  std::string& refusal);
    std::shared_ptr<App> personApp(std::int64_t userId);
    // The app's process, started when it is not running. Null with a sentence when it cannot be.
    std::shared_ptr<AppProcess> running(const std::shared_ptr<App>& app, std::string& refusal);
    void forward(const std::shared_ptr<App>& app, const web::HttpRequest& request, web::HttpResponse& response);
    void openStream(const std::shared_ptr<App>& app, web::HttpResponse& response);

    // The channel.
    void onMessage(const std::weak_ptr<App>& app, const platform::JsonValue& message);
    std::string signUp(const std::shared_ptr<App>& app, std::int64_t id, const platform::JsonValue& request);
    void logIn(const std::shared_ptr<App>& app, std::int64_t id, const platform::JsonValue& request);
    std::string finishLogIn(const std::shared_ptr<App>& app, std::int64_t id, const std::string& who,
                            const std::string& password);
    // A signed-in person's new password, given their current one: limited as log-ins are.
    void changePassword(const std::shared_ptr<App>& app, std::int64_t id, const platform::JsonValue& request);
    std::string finishPasswordChange(std::int64_t id, std::int64_t userId, const std::vector<std::string>& names,
                                     const std::string& address, const std::string& current,
                                     const std::string& next);
    std::string removePerson(std::int64_t id, std::int64_t userId);
    // Ends every session of `app`'s person and stops the app once the answer is on its way.
    std::string logOut(const std::shared_ptr<App>& app, std::int64_t id);
    // `userId` says item `itemId` is back: ended at once when its owner can never confirm it.
    std::string claimMade(std::int64_t id, std::int64_t userId, std::int64_t itemId);
    // Ends the loans said to be back whose owners nobody can log in as (NeighbourDocument.h).
    std::vector<EndedClaim> endUnconfirmableClaims(std::string& refusal);
    // `app` now belongs to `userId` (after a sign-up or a log-in).
    void becomePerson(const std::shared_ptr<App>& app, std::int64_t userId);
    void stopApp(const std::shared_ptr<App>& app);
    // stopApp's work, with the app's start mutex held by the caller.
    void stopStarted(const std::shared_ptr<App>& app);
    // The housekeeper's stop of a crashed or idle app: only while `seen` is still the app's
    // process and no request is using it. A request may have started a new process since
    // the housekeeper looked (a page's reload after a crash), which must not be stopped.
    bool stopIfStill(const std::shared_ptr<App>& app, const std::shared_ptr<AppProcess>& seen);

    GatewayOptions options_;
    SteadyClock steadyClock_;
    const GatewayClock& clock_;
    Accounts accounts_;
    Invitations invitations_;
    LoginLimiter limiter_;
    std::string token_;
    std::string sessionHost_;
    std::string phoneHost_;
    int port_ = 0;
    std::unique_ptr<web::HttpServer> server_;
    std::unique_ptr<web::RequestGuard> guard_;

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Session>> sessions_;
    std::vector<std::shared_ptr<App>> apps_;
    std::uint64_t nextAppSerial_ = 1;
    // Apps to stop at the next housekeep().
    std::vector<std::shared_ptr<App>> toStop_;
    struct DelayedLogIn {
        GatewayClock::Time due;
        std::weak_ptr<App> app;
        std::int64_t id;
        std::string who;
        std::string password;
        // A password change instead of a log-in: whose, and the new one.
        std::int64_t changingFor = 0;
        // The limiter's keys the attempt holds.
        std::vector<std::string> names;
        std::string address;
        std::string newPassword;
    };
    std::vector<DelayedLogIn> delayed_;
    // One sign-up at a time: an invitation and an e-mail are each used once.
    std::mutex signUpMutex_;

    std::mutex housekeeping_;
    GatewayClock::Time lastHeartbeat_{};
    std::thread housekeeper_;
    std::mutex stopMutex_;
    std::condition_variable stopChanged_;
    bool stopping_ = false;
};

}  // namespace host::neighbours
