/*
 * Checks sign-up invitations and the log-in limiter under a ManualClock, so lifetimes and windows
 * pass through advance() and no test sleeps. An invitation goes from issue() through check(),
 * which only looks, to use(), which spends it. The limiter works in pairs: begin() admits a try
 * and says how long it must wait, and finish() reports whether the password was right. While a
 * delayed try is open its name and address are held, so every admitted begin() here is closed by a
 * finish() for the same name and address.
 */
#include <gtest/gtest.h>

#include "host/neighbours/GatewayClock.h"
#include "host/neighbours/Invitations.h"
#include "host/neighbours/LoginLimiter.h"

namespace host::neighbours {
namespace {

using namespace std::chrono_literals;
using State = Invitations::State;

TEST(Invitations, OneSignUpEachWithinADay) {
    ManualClock clock;
    Invitations invitations(clock);
    const std::string token = invitations.issue();
    ASSERT_EQ(token.size(), 64u);
    EXPECT_NE(invitations.issue(), token);

    std::string changed = token;
    // The last character must really differ: a token ending in 7 gets 0, and one already ending in
    // 0 gets 1.
    changed.back() = changed.back() == '0' ? '1' : '0';
    EXPECT_EQ(invitations.check(changed), State::unknown);
    EXPECT_EQ(invitations.check(token.substr(1)), State::unknown);
    EXPECT_EQ(invitations.check(""), State::unknown);
    // Trying to use a near miss must not spend the real token, which is still valid below.
    EXPECT_EQ(invitations.use(changed), State::unknown);

    EXPECT_EQ(invitations.check(token), State::valid);
    EXPECT_EQ(invitations.check(token), State::valid) << "opening the link does not use it up";
    EXPECT_EQ(invitations.use(token), State::valid);
    EXPECT_EQ(invitations.use(token), State::used);
    EXPECT_EQ(invitations.check(token), State::used);

    const std::string later = invitations.issue();
    // The edge of the lifetime: one second short of kInvitationLife is still valid, and an age of
    // exactly kInvitationLife is already expired.
    clock.advance(kInvitationLife - 1s);
    EXPECT_EQ(invitations.check(later), State::valid);
    clock.advance(1s);
    EXPECT_EQ(invitations.check(later), State::expired);
    EXPECT_EQ(invitations.use(later), State::expired);
    for (State state : {State::unknown, State::used, State::expired}) {
        EXPECT_NE(std::string(Invitations::refusal(state)), "");
    }
}

TEST(LoginLimiter, TheTenthWrongAttemptInAMinuteWaitsAndTheWaitGrows) {
    ManualClock clock;
    LoginLimiter limiter(clock);
    // The clock moves a second per try, so these failures have different ages but all still lie
    // within the window when the next try begins.
    for (int attempt = 1; attempt <= LoginLimiter::kFreeAttempts; ++attempt) {
        const auto admission = limiter.begin("sam", "10.0.0.2");
        ASSERT_TRUE(admission.admitted);
        EXPECT_EQ(admission.delay, 0s) << "attempt " << attempt;
        limiter.finish("sam", "10.0.0.2", false);
        clock.advance(1s);
    }
    // Left open on purpose until its finish() below, so the calls between them meet a try that is
    // still waiting.
    const auto tenth = limiter.begin("sam", "10.0.0.2");
    EXPECT_TRUE(tenth.admitted);
    EXPECT_EQ(tenth.delay, 1s);
    // While it waits, nothing else for that person or that address is taken in.
    EXPECT_FALSE(limiter.begin("Sam", "10.0.0.9").admitted) << "names are compared without case";
    EXPECT_FALSE(limiter.begin("maya", "10.0.0.2").admitted);
    EXPECT_TRUE(limiter.begin("maya", "10.0.0.9").admitted);
    limiter.finish("maya", "10.0.0.9", false);
    // This failure is one more than the free ones, so the next wait goes from 1s to 2s.
    limiter.finish("sam", "10.0.0.2", false);
    EXPECT_EQ(limiter.begin("sam", "10.0.0.2").delay, 2s);
    limiter.finish("sam", "10.0.0.2", false);

    // A minute after the first of them, the oldest ones no longer count.
    clock.advance(LoginLimiter::kWindow);
    // The two latest failures are exactly kWindow old here and the others older, so too few are
    // left to cause a wait.
    EXPECT_EQ(limiter.begin("sam", "10.0.0.2").delay, 0s);
    limiter.finish("sam", "10.0.0.2", true);
}

// A person tried by all their names (a password change): each wrong try counts for every one of
// them, so a log-in by either is slowed as much, and a right one clears them all.
TEST(LoginLimiter, APersonTriedByAllTheirNamesCountsUnderEach) {
    ManualClock clock;
    LoginLimiter limiter(clock);
    const std::vector<std::string> sam{"Sam", "sam@example.org"};
    for (int attempt = 1; attempt <= LoginLimiter::kFreeAttempts; ++attempt) {
        const auto admission = limiter.begin(sam, "10.0.0.2");
        ASSERT_TRUE(admission.admitted);
        ASSERT_EQ(admission.delay, 0s);
        limiter.finish(sam, "10.0.0.2", false);
    }
    const auto changing = limiter.begin(sam, "10.0.0.2");
    EXPECT_EQ(changing.delay, LoginLimiter::kFirstDelay);
    EXPECT_FALSE(limiter.begin("SAM@example.org", "10.0.0.9").admitted) << "held while it waits";
    limiter.finish(sam, "10.0.0.2", false);
    // Each name already has kFreeAttempts + 1 failures, hence 2s. The failure recorded for the
    // first name alone does not lengthen the second one's wait.
    for (const char* name : {"sam", "Sam@Example.org"}) {
        SCOPED_TRACE(name);
        const auto logIn = limiter.begin(name, "10.9.9.9");
        EXPECT_EQ(logIn.delay, 2s);
        limiter.finish(name, "10.9.9.9", false);
    }
    // A name that is the same key twice counts once.
    const std::vector<std::string> twice{"ada@example.org", "Ada@Example.org"};
    // A new address each time leaves only the name to count. Five tries counted twice would be ten
    // failures and bring a wait; counted once they stay free.
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_TRUE(limiter.begin(twice, "10.1.0." + std::to_string(attempt)).admitted);
        limiter.finish(twice, "10.1.0." + std::to_string(attempt), false);
    }
    EXPECT_EQ(limiter.begin("ada@example.org", "10.1.1.1").delay, 0s);
    limiter.finish("ada@example.org", "10.1.1.1", true);

    // The limiter only reports a delay and leaves the waiting to its caller, so this try can
    // finish at once although the clock has not moved.
    ASSERT_TRUE(limiter.begin(sam, "10.0.0.3").admitted);
    limiter.finish(sam, "10.0.0.3", true);
    EXPECT_EQ(limiter.begin("Sam", "10.5.5.5").delay, 0s) << "a right password clears every name";
    limiter.finish("Sam", "10.5.5.5", false);
}

TEST(LoginLimiter, AnAddressIsLimitedAcrossNamesAndAPersonAcrossAddresses) {
    ManualClock clock;
    LoginLimiter limiter(clock);
    // Two counts grow side by side: one address with a new name each time, and one name with a new
    // address each time. Neither try adds to the other's count, so both stay free throughout the
    // loop.
    for (int attempt = 0; attempt < LoginLimiter::kFreeAttempts; ++attempt) {
        const std::string name = "name" + std::to_string(attempt);
        ASSERT_EQ(limiter.begin(name, "10.0.0.2").delay, 0s);
        limiter.finish(name, "10.0.0.2", false);
        ASSERT_EQ(limiter.begin("wren", "10.1.0." + std::to_string(attempt)).delay, 0s);
        limiter.finish("wren", "10.1.0." + std::to_string(attempt), false);
    }
    EXPECT_GT(limiter.begin("somebody new", "10.0.0.2").delay, 0s);
    limiter.finish("somebody new", "10.0.0.2", false);
    EXPECT_GT(limiter.begin("wren", "10.2.0.1").delay, 0s);
    // The right password clears the person's count, not the address's.
    limiter.finish("wren", "10.2.0.1", true);
    EXPECT_EQ(limiter.begin("wren", "10.2.0.2").delay, 0s);
    limiter.finish("wren", "10.2.0.2", false);
}

TEST(LoginLimiter, TheLongestWaitIsAMinute) {
    ManualClock clock;
    LoginLimiter limiter(clock);
    // The clock stands still, so all 40 failures stay in the window and the wait grows until it
    // meets the cap.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const auto admission = limiter.begin("sam", "10.0.0.2");
        EXPECT_LE(admission.delay, LoginLimiter::kLongestDelay);
        limiter.finish("sam", "10.0.0.2", false);
    }
    EXPECT_EQ(limiter.begin("sam", "10.0.0.2").delay, LoginLimiter::kLongestDelay);
    limiter.finish("sam", "10.0.0.2", false);
}

}  // namespace
}  // namespace host::neighbours
