/*
 * Finds the current world's round record and converts a round's end between the typed record and
 * the container handed to event subscribers. ToContainer writes the keys that Read looks up, so
 * both use the constants below. Read prefers the record kept in Round() and parses the container
 * only when it is not the one stored there.
 */
#include "flow/RoundState.h"

#include "platform/core/World.h"

namespace Orvix {

namespace {
constexpr const char* kState = "state";
constexpr const char* kTrueScore = "trueScore";
constexpr const char* kFailScore = "failScore";
constexpr const char* kFinisher = "finisher";
} // namespace

RoundState& Round() {
    static RoundState outside; // no world running (tools and tests that raise without one)
    return lx::World::hasCurrent() ? lx::World::current().state<RoundState>() : outside;
}

PlayerPoints RoundEnd::ReportedPoints() const {
    if (playerPoints) return *playerPoints;
    return finisherPoints.value_or(PlayerPoints{});
}

DataContainerPtr RoundEnd::ToContainer() const {
    auto data = DataContainer::Make();
    data->Add(kState, playerWon);
    // Without finisher points both score keys stay out, so Read can tell "no scores" from scores
    // of 0.
    if (finisherPoints)
        data->Add(kTrueScore, finisherPoints->truePoint).Add(kFailScore, finisherPoints->failPoint);
    if (!finisherName.empty()) data->Add(kFinisher, finisherName);
    return data;
}

RoundEnd RoundEnd::Read(const DataContainerPtr& data) {
    const RoundState& round = Round();
    // The stored record also holds the finisher object, which the container does not carry.
    if (data && round.end && round.endContainer == data) return *round.end;
    RoundEnd end;
    if (!data) throw KeyNotFoundError("\"state\" is missing: there is no container");
    end.playerWon = data->Get<bool>(kState);
    if (data->Contains(kTrueScore) || data->Contains(kFailScore)) {
        // One score without the other counts the missing one as 0.
        PlayerPoints p;
        if (data->Contains(kTrueScore)) p.truePoint = data->Get<std::int32_t>(kTrueScore);
        if (data->Contains(kFailScore)) p.failPoint = data->Get<std::int32_t>(kFailScore);
        end.finisherPoints = p;
    }
    if (data->Contains(kFinisher)) end.finisherName = data->Get<std::string>(kFinisher);
    // The container's scores belong to the board that finished, so the player's own are asked for
    // separately.
    end.playerPoints = PlayerScore::Read();
    return end;
}

} // namespace Orvix
