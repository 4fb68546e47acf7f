/*
 * Checks which connection has to give way when a client arrives and the places are taken. A case
 * replays named steps through the fixture, admits one more client, then compares the outcome and
 * the names of the cancelled connections. The registry takes ownership of each fake connection, so
 * the tests watch it through a record they share with it. No step sleeps: who has waited longest
 * follows from the order of the steps. Two further tests cover a line completed after the cancel
 * and a connection whose closing admits another client.
 */
#include "connection_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_pipe_connection.h"

namespace zemora {
namespace {

// What a connection in the registry does, in the order of the steps of a case.
enum class Act {
    Connect,       // a client arrives and is admitted (or not)
    CompleteLine,  // its request line is complete: it is answered from now on
    Reply,         // its reply is being written (and the client may not be reading it)
    Read,          // it reads for a line it does not have whole
    Leave,         // its connection ends, and its place with it
};

struct Step {
    Act act;
    std::string who;
};

enum class Outcome { FreePlace, Eviction, Refusal };

void PrintTo(Outcome outcome, std::ostream* out) {
    // Indexed by the enum's value, so the names must stand in the order of Outcome. An outcome
    // added there needs a name here, or the index runs past the array.
    constexpr const char* kNames[] = {"a free place", "an eviction", "a refusal"};
    *out << kNames[static_cast<int>(outcome)];
}

struct ChoiceCase {
    const char* name;
    std::size_t places;
    std::vector<Step> steps;
    // What happens to one more client after the steps.
    Outcome newcomer;
    // Every connection cancelled, over the steps and the newcomer.
    std::vector<std::string> cancelled;
};

// Names the row in test output instead of dumping its steps.
void PrintTo(const ChoiceCase& row, std::ostream* out) {
    *out << row.name;
}

class RegistryChoiceTest : public ::testing::TestWithParam<ChoiceCase> {
protected:
    // Admits a client under a name and tells what that took. Each client of a case needs a name of
    // its own: a second one would replace the record of the first, while emplace would keep the
    // first one's place.
    Outcome connect(const std::string& who) {
        auto record = std::make_shared<test::ConnectionRecord>();
        // Stored before the outcome is known, so that a refused client can be examined too,
        // although it never gets an entry in places_.
        records_[who] = record;
        auto admission = registry_.admit(std::make_unique<test::FakePipeConnection>("", record));
        if (!admission.place) {
            return Outcome::Refusal;
        }
        // An entry in this map stands for a connection that has not ended. An evicted connection
        // keeps its entry until a Leave step erases it, which is how a case holds a cancelled
        // connection on its way out.
        places_.emplace(who, std::move(*admission.place));
        return admission.evicted ? Outcome::Eviction : Outcome::FreePlace;
    }

    // at() throws for a name that was not admitted, so a mistyped step fails the test instead of
    // being skipped. The outcome of a Connect step is dropped; only that of the newcomer is
    // compared.
    void run(const Step& step) {
        switch (step.act) {
            case Act::Connect:
                connect(step.who);
                break;
            case Act::CompleteLine:
                // From here the connection cannot be evicted, until its reply is under way or it
                // reads again.
                places_.at(step.who).answering();
                break;
            case Act::Reply:
                // Makes the connection a candidate again, but one that goes only when no
                // connection is waiting for its line. Its turn counts from this moment.
                places_.at(step.who).replying();
                break;
            case Act::Read:
                // Repeating this during a wait does not restart the wait. After an answer or a
                // reply it begins a new one, behind those already waiting.
                places_.at(step.who).waitingForLine();
                break;
            case Act::Leave:
                places_.erase(step.who);
                break;
        }
    }

    // Names come out in the map's alphabetical order, not in the order of cancelling, so a case
    // must list its expected names sorted.
    std::vector<std::string> cancelled() {
        std::vector<std::string> names;
        for (const auto& [who, record] : records_) {
            std::lock_guard lock(record->mutex);
            if (record->cancelled) {
                names.push_back(who);
            }
        }
        return names;
    }

    // Declared before places_: members are destroyed in reverse order, so the registry outlives
    // the places it gave out.
    ConnectionRegistry registry_{GetParam().places};
    std::map<std::string, std::shared_ptr<test::ConnectionRecord>> records_;
    std::map<std::string, ConnectionRegistry::Place> places_;
};

TEST_P(RegistryChoiceTest, MakesRoomFromTheConnectionThatHasWaitedLongestForItsLine) {
    for (const auto& step : GetParam().steps) {
        run(step);
    }
    const Outcome outcome = connect("newcomer");
    EXPECT_EQ(outcome, GetParam().newcomer);
    EXPECT_EQ(cancelled(), GetParam().cancelled);
    // Locked only after cancelled() has returned, because that function locks the same record
    // itself.
    std::lock_guard lock(records_.at("newcomer")->mutex);
    EXPECT_EQ(records_.at("newcomer")->closed, outcome == Outcome::Refusal)
        << "a refused newcomer is closed at once, an admitted one kept";
}

const Step connectA{Act::Connect, "a"};
const Step connectB{Act::Connect, "b"};
const Step connectC{Act::Connect, "c"};

// Take AReplyBeginsItsTurnWhenItIsWrittenNotWhenTheClientCame. Client a replies, reads, then b
// connects and replies, then a replies again. The reply of b has now been under way longer than
// the current one of a, so b goes although a came first. Cancelled connections are limited as
// well: with one place, admitting b cancels a, and the newcomer is refused while a has not left.
// With two places and a, b, c, only a is on its way out, so b can still be evicted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryChoiceTest,
    ::testing::Values(
        ChoiceCase{"AFreePlaceIsTaken", 2, {connectA}, Outcome::FreePlace, {}},
        ChoiceCase{"AllWaitingTheFirstToConnectMakesRoom",
                   2,
                   {connectA, connectB},
                   Outcome::Eviction,
                   {"a"}},
        ChoiceCase{"AConnectionBeingAnsweredKeepsItsPlace",
                   2,
                   {connectA, connectB, {Act::CompleteLine, "a"}},
                   Outcome::Eviction,
                   {"b"}},
        ChoiceCase{"AllBeingAnsweredTheNewcomerIsRefused",
                   2,
                   {connectA, connectB, {Act::CompleteLine, "a"}, {Act::CompleteLine, "b"}},
                   Outcome::Refusal,
                   {}},
        ChoiceCase{"AWaitingConnectionGoesBeforeOneWhoseReplyIsUnderWay",
                   2,
                   {connectA, connectB, {Act::CompleteLine, "a"}, {Act::Reply, "a"}},
                   Outcome::Eviction,
                   {"b"}},
        ChoiceCase{"NoneWaitingTheReplyUnderWayLongestMakesRoom",
                   3,
                   {connectA,
                    connectB,
                    connectC,
                    {Act::CompleteLine, "a"},
                    {Act::CompleteLine, "b"},
                    {Act::CompleteLine, "c"},
                    {Act::Reply, "b"},
                    {Act::Reply, "a"}},
                   Outcome::Eviction,
                   {"b"}},
        ChoiceCase{"AReplyBeginsItsTurnWhenItIsWrittenNotWhenTheClientCame",
                   2,
                   {connectA,
                    {Act::CompleteLine, "a"},
                    {Act::Reply, "a"},
                    {Act::Read, "a"},
                    connectB,
                    {Act::CompleteLine, "b"},
                    {Act::Reply, "b"},
                    {Act::CompleteLine, "a"},
                    {Act::Reply, "a"}},
                   Outcome::Eviction,
                   {"b"}},
        ChoiceCase{"AfterItsReplyAConnectionThatReadsAgainWaitsAnew",
                   2,
                   {connectA,
                    connectB,
                    {Act::CompleteLine, "b"},
                    {Act::Reply, "b"},
                    {Act::Read, "b"},
                    {Act::CompleteLine, "a"}},
                   Outcome::Eviction,
                   {"b"}},
        ChoiceCase{"AfterItsAnswerAConnectionThatReadsAgainCanBeEvicted",
                   1,
                   {connectA, {Act::CompleteLine, "a"}, {Act::Read, "a"}},
                   Outcome::Eviction,
                   {"a"}},
        ChoiceCase{"AfterItsAnswerAConnectionWaitsAnewFromItsNextRead",
                   2,
                   {connectA, connectB, {Act::CompleteLine, "a"}, {Act::Read, "a"}},
                   Outcome::Eviction,
                   {"b"}},
        ChoiceCase{"ReadingMoreOfALineKeepsTheBeginningOfTheWait",
                   2,
                   {connectA, connectB, {Act::Read, "a"}, {Act::Read, "a"}},
                   Outcome::Eviction,
                   {"a"}},
        ChoiceCase{
            "ALeftPlaceIsFreeAgain", 1, {connectA, {Act::Leave, "a"}}, Outcome::FreePlace, {}},
        ChoiceCase{"LeavingWhileBeingAnsweredFreesThePlace",
                   1,
                   {connectA, {Act::CompleteLine, "a"}, {Act::Leave, "a"}},
                   Outcome::FreePlace,
                   {}},
        ChoiceCase{"ACancelledConnectionHoldsNoPlaceWhileItCloses",
                   2,
                   {connectA, connectB, connectC},
                   Outcome::Eviction,
                   {"a", "b"}},
        ChoiceCase{"ACancelledConnectionThatLeavesFreesNoPlaceAgain",
                   2,
                   {connectA, connectB, connectC, {Act::Leave, "a"}},
                   Outcome::Eviction,
                   {"a", "b"}},
        ChoiceCase{"AsManyOnTheirWayOutAsThereArePlacesThenRefusal",
                   1,
                   {connectA, connectB},
                   Outcome::Refusal,
                   {"a"}},
        ChoiceCase{"OnceTheCancelledHaveGoneEvictionResumes",
                   1,
                   {connectA, connectB, {Act::Leave, "a"}},
                   Outcome::Eviction,
                   {"a", "b"}}),
    [](const auto& row) { return std::string(row.param.name); });

// With one place, the second admission cancels the first connection but leaves its Place object in
// the caller's hands. The caller learns of the loss from the false that answering() returns.
TEST(ConnectionRegistryTest, ALineCompletedAfterTheCancelIsNotAnswered) {
    ConnectionRegistry registry(1);
    auto first = registry.admit(
        std::make_unique<test::FakePipeConnection>("", std::make_shared<test::ConnectionRecord>()));
    ASSERT_TRUE(first.place);
    auto second = registry.admit(
        std::make_unique<test::FakePipeConnection>("", std::make_shared<test::ConnectionRecord>()));
    ASSERT_TRUE(second.place);
    ASSERT_TRUE(second.evicted);

    // Reading again must not win the place back, so this comes before the check.
    first.place->waitingForLine();
    EXPECT_FALSE(first.place->answering()) << "its place has gone to the newcomer";
    EXPECT_TRUE(second.place->answering());
}

// A connection whose closing admits another client, as a new client may arrive at any moment.
class ConnectionClosingInto : public test::FakePipeConnection {
public:
    ConnectionClosingInto(std::shared_ptr<test::ConnectionRecord> record,
                          std::function<void()> onClose)
        : FakePipeConnection("", std::move(record)), onClose_(std::move(onClose)) {}
    // A derived destructor's body runs before the base part is destroyed, so the callback runs
    // while the connection is still closing.
    ~ConnectionClosingInto() override { onClose_(); }

private:
    std::function<void()> onClose_;
};

// Destroying the place destroys the connection, whose destructor calls admit on the same registry.
// That works only if the place has been given up by then and no lock that admit needs is still
// held. Otherwise the inner call would block, or evict the very connection that is being
// destroyed.
TEST(ConnectionRegistryTest, AConnectionClosesOnlyOnceItHasLeftItsPlace) {
    ConnectionRegistry registry(1);
    const auto leaving = std::make_shared<test::ConnectionRecord>();
    // Keeps the inner admission beyond the callback; dropped there, its place would end at once.
    // It is declared before admitted, whose destruction may run the callback that writes to it.
    std::optional<ConnectionRegistry::Admission> arrival;
    auto admitted = registry.admit(std::make_unique<ConnectionClosingInto>(leaving, [&] {
        arrival = registry.admit(std::make_unique<test::FakePipeConnection>(
            "", std::make_shared<test::ConnectionRecord>()));
    }));
    ASSERT_TRUE(admitted.place);

    admitted.place.reset();
    // Empty if reset() did not destroy the connection, since then the callback has not run.
    ASSERT_TRUE(arrival);
    EXPECT_TRUE(arrival->place);
    EXPECT_FALSE(arrival->evicted) << "the closing connection was still in the registry";
    EXPECT_FALSE(leaving->cancelled) << "a connection being destroyed was cancelled";
}

}  // namespace
}  // namespace zemora
