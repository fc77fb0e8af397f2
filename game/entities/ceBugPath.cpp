// The bug's path following: the travel direction, the walk of one segment, the choice at
// forks, the two ends of the path, the lane neighbours, the advance without walking, the
// pick-up of nectar and the height a walker keeps. Links to bodies that are neither waypoints
// nor gates are not part of the path. Every walk along first links stops after as many steps
// as there are waypoints, so a cycle in a hand-made network cannot hang a frame.
#include "game/entities/ceBug.h"

#include <span>
#include <type_traits>

#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/gui/cText.h"
#include "game/entities/GameSound.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceFlower.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"

namespace
{

constexpr float kArrivalDistance = 20.0f;
constexpr float kWaterScore = 500.0f;
constexpr float kCaptiveScore = 5.0f;
constexpr float kEnemyScore = 2.0f;
constexpr float kPathNectarScore = 0.5f;
constexpr float kGathererNectarScore = 10.0f;
// A gatherer's look past forks for nectar goes at most this deep.
constexpr int kMaxLookPastForks = 8;
constexpr float kLaneBest = 1000.0f;
// The lane search walks this many waypoints ahead of its scan.
constexpr int kLaneBatch = 8;
constexpr float kSearchStart = 1000000.0f;
constexpr float kMenuFlyHeight = 60.0f;
constexpr float kDangerTime = 10.0f;
constexpr uint32_t kDangerColor = 0x00FF0000;
constexpr int kDeliveredNectar = 3;

// One waypoint of the lane search's walk: its candidates, k waypoints on from the bug's. Left
// uninitialised until the walk fills it: a batch of them zeroed for every search showed.
struct cLaneStop
{
    const ceWayPoint* waypoint;
    int k;
    cModule* const* members;
    size_t memberCount;

    std::span<cModule* const> Members() const { return {members, memberCount}; }
};
static_assert(std::is_trivially_default_constructible_v<cLaneStop>);

const cGameContext* LoadedLevelContext()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->GetLevelModule() != nullptr ? context : nullptr;
}

// The groups the searches walk, each looked up once per interpreter rather than every step.
cGroupHandle wayPointGroup("WayPoints");
cGroupHandle nectarGroup("Nectars");
cGroupHandle startGroup("Starts");
cGroupHandle flowerGroup("Flowers");

cVector NormalizedOrZero(const cVector& v)
{
    return v.IsZero() ? v : Normalized(v);
}

}  // namespace

// ---- Travel direction and links ----------------------------------------------------------

bool ceBug::IsLevelReversed()
{
    const cGameContext* context = LoadedLevelContext();
    return context != nullptr && context->IsLevelReversed();
}

bool ceBug::UseIncomingLinks() const
{
    return UseIncomingLinks(IsLevelReversed());
}

int ceBug::CountOnwardLinks(const ceWayPoint* waypoint) const
{
    ceWayPoint* first = nullptr;
    return CountOnwardLinks(waypoint, UseIncomingLinks(), first);
}

int ceBug::CountOnwardLinks(const ceWayPoint* waypoint, bool incoming, ceWayPoint*& first)
{
    first = nullptr;
    if (waypoint == nullptr)
    {
        return 0;
    }
    const int total = incoming ? waypoint->GetConnectedFromCount() : waypoint->GetConnectedToCount();
    int count = 0;
    for (int i = 0; i < total; i++)
    {
        cBody* link = incoming ? waypoint->GetConnectedFrom(i) : waypoint->GetConnectedTo(i);
        if (ceWayPoint::IsPathPoint(link))
        {
            if (count++ == 0)
            {
                first = static_cast<ceWayPoint*>(link);
            }
        }
    }
    return count;
}

ceWayPoint* ceBug::GetOnwardLink(const ceWayPoint* waypoint, int index) const
{
    if (waypoint == nullptr)
    {
        return nullptr;
    }
    const bool incoming = UseIncomingLinks();
    const int total = incoming ? waypoint->GetConnectedFromCount() : waypoint->GetConnectedToCount();
    for (int i = 0; i < total; i++)
    {
        cBody* link = incoming ? waypoint->GetConnectedFrom(i) : waypoint->GetConnectedTo(i);
        if (ceWayPoint::IsPathPoint(link) && index-- == 0)
        {
            return static_cast<ceWayPoint*>(link);
        }
    }
    return nullptr;
}

int ceBug::GetWalkLimit() const
{
    const cGroup* waypoints = waypointList != nullptr ? waypointList : wayPointGroup.Get();
    return (waypoints != nullptr ? waypoints->GetMemberCount() : 0) + 1;
}

void ceBug::SetCurrentWaypoint(ceWayPoint* waypoint)
{
    currentWaypoint = waypoint;
}

void ceBug::SetNextWaypoint(ceWayPoint* waypoint)
{
    nextWaypoint = waypoint;
}

void ceBug::ArriveAtWaypoint()
{
    currentWaypoint = nextWaypoint;
    nextWaypoint = nullptr;
    waypointPercent = 0.0f;
}

// ---- Branch choice -------------------------------------------------------------------------

float ceBug::ScoreBranch(const ceWayPoint* waypoint) const
{
    return ScoreBranchAt(waypoint, 0);
}

float ceBug::ScoreBranchAt(const ceWayPoint* waypoint, int recursion) const
{
    float score = 0.0f;
    int depth = 1;
    const ceWayPoint* w = waypoint;
    for (int steps = GetWalkLimit(); w != nullptr && steps > 0; steps--)
    {
        const int links = CountOnwardLinks(w);
        if (depth > 1 && links > 1)
        {
            // A fork: a gatherer that saw nothing so far looks past it for nectar.
            if (canGather && score == 0.0f && recursion < kMaxLookPastForks)
            {
                for (int i = 0; i < links; i++)
                {
                    score += ScoreBranchAt(GetOnwardLink(w, i), recursion + 1);
                }
            }
            break;
        }
        score += ScoreWaypoint(w, depth);
        w = GetOnwardLink(w, 0);
        depth++;
    }
    return score;
}

float ceBug::ScoreWaypoint(const ceWayPoint* waypoint, int depth) const
{
    const float falloff = 0.2f * float(depth) + 1.0f;
    float score = 0.0f;
    if (waypoint->IsWater())
    {
        const bool swimmer = kind == eBugKind::kWaterBeetle || kind == eBugKind::kGiantWaterBeetle;
        score += swimmer ? kWaterScore : -kWaterScore;
    }
    if (LoadedLevelContext() == nullptr)
    {
        return score;
    }
    if (bugList != nullptr)
    {
        // The waypoint's bugs in group order: the same sum as over the whole group.
        for (cModule* member : BugsOnWaypoint(waypoint))
        {
            if (member == this || !IsBug(member))
            {
                continue;
            }
            const auto* other = static_cast<const ceBug*>(member);
            if (other->GetCurrentWaypoint() != waypoint)
            {
                continue;
            }
            if (other->GetSide() != side)
            {
                score += (carriedNectar != nullptr ? -kEnemyScore : kEnemyScore) / falloff;
            }
            else if (other->GetBugState() == bs_captive && !canGather)
            {
                score += kCaptiveScore;
            }
            else
            {
                score -= 1.0f / falloff;
            }
        }
    }
    if (const cGroup* nectars = nectarGroup.Get())
    {
        const float worth = !canGather ? kPathNectarScore : (carriedNectar == nullptr ? kGathererNectarScore : 0.0f);
        for (cModule* member : nectars->GetMembers())
        {
            if (member->GetTag() == "NECTAR" && static_cast<const ceNectar*>(member)->GetWaypoint() == waypoint)
            {
                score += worth / falloff;
            }
        }
    }
    return score;
}

ceWayPoint* ceBug::ChooseBranch() const
{
    const int links = CountOnwardLinks(currentWaypoint);
    ceWayPoint* best = GetOnwardLink(currentWaypoint, 0);
    if (links < 2)
    {
        return best;
    }
    float bestScore = ScoreBranch(best);
    for (int i = 1; i < links; i++)
    {
        ceWayPoint* link = GetOnwardLink(currentWaypoint, i);
        const float score = ScoreBranch(link);
        if (score > bestScore)
        {
            best = link;
            bestScore = score;
        }
    }
    return best;
}

// ---- The state step on the path ---------------------------------------------------------

bool ceBug::StepPathChoice()
{
    if (currentWaypoint == nullptr)
    {
        waypointPercent = 0.0f;
        return true;
    }
    nextWaypoint = ChooseBranch();
    if (nextWaypoint == nullptr)
    {
        waypointPercent = 0.0f;
        return returning ? ReachHomeEnd() : ReachEnemyEnd();
    }
    // "Last" is read from first links only, at the moment of the choice.
    const ceWayPoint* afterNext = GetOnwardLink(nextWaypoint, 0);
    const bool nextIsLast = afterNext == nullptr;
    const bool afterNextIsLast = !nextIsLast && GetOnwardLink(afterNext, 0) == nullptr;
    if (!returning)
    {
        if (afterNextIsLast)
        {
            WarnOfEnemyHive();
        }
        if (nextIsLast)
        {
            if (canGather)
            {
                returning = true;
                nextWaypoint = GetOnwardLink(currentWaypoint, 0);
            }
            else
            {
                ShowText(cInterpreter::GetText(GetStringProperty("BaseText")), 7.0f, 0.0f, 0.0f);
            }
        }
    }
    waypointPercent = 0.0f;
    return true;
}

void ceBug::WarnOfEnemyHive()
{
    const cGameContext* context = LoadedLevelContext();
    if (canGather || context == nullptr || !(side == 1 || context->IsTwoPlayer()) ||
        context->GetLevelType() == eLevelType::kRescue)
    {
        return;
    }
    warningTimer = kDangerTime;
    if (warningText != nullptr)
    {
        warningText->SetText(cInterpreter::GetText("GUI_DANGER"));
    }
    warningColor = kDangerColor;
    // PlayWorld is silent in the menu level.
    GameSound::PlayWorld("sfx/danger_02", 0.8f, GetSoundPan(), 1.0f);
}

bool ceBug::ReachEnemyEnd()
{
    cGameContext* context = cGameContext::Get();
    if (context != nullptr && context->IsCreditsRunning())
    {
        Kill();
        return false;
    }
    const int32_t victim = side == 1 ? 0 : 1;
    const bool menuLevel = context != nullptr && context->GetLevelType() == eLevelType::kMenu;
    if (world != nullptr && !menuLevel && world->GetHudState() == cBattleHost::kHudBattle)
    {
        if (world->HasPlayer(victim))
        {
            world->DamageHive(victim, hiveDamage);
        }
        else if (context != nullptr)
        {
            context->DamageEnemyBase(hiveDamage);
        }
    }
    // Only a gate burns and counts hits: a plain dead end is not one.
    if (world != nullptr && currentWaypoint->GetTag() == "START")
    {
        auto* gate = static_cast<ceStart*>(currentWaypoint.Get());
        world->BurnGate(*gate);
        if (side == 0 && world->CountGateHit(*gate) >= 3)
        {
            world->AwardMedal(9);
        }
    }
    Die(true);
    nextState = bs_dead;
    return false;
}

bool ceBug::ReachHomeEnd()
{
    if (kind == eBugKind::kTick)
    {
        Kill();
        return false;
    }
    if (carriedNectar != nullptr)
    {
        const int32_t receiver = side == 0 ? 0 : 1;
        if (world != nullptr && world->HasPlayer(receiver))
        {
            world->AddPlayerCounter(receiver, cBattleHost::ePlayerCounter::kNectar, kDeliveredNectar);
            world->AddCollectedNectar(receiver, kDeliveredNectar);
        }
        ceNectar* delivered = carriedNectar;
        ReleaseNectar();
        delivered->Kill();
    }
    returning = false;
    nextWaypoint = GetOnwardLink(currentWaypoint, 0);
    SetDirection(-GetDirection());
    return true;
}

void ceBug::WalkSegment()
{
    const cVector position = GetPosition();
    const cVector from = currentWaypoint->GetPosition();
    const cVector to = nextWaypoint->GetPosition();
    SetTargetDirection(NormalizedOrZero(to - position));
    const cVector segment = to - from;
    const float length = segment.Length();
    // A zero-length segment counts as walked: no division by its length.
    waypointPercent = length > 0.0f ? Dot(position - from, segment * (1.0f / length)) / length : 1.0f;
    SetTargetSpeed(GetPathSpeed());
    if (length > 0.0f && (to - position).Length() >= kArrivalDistance)
    {
        return;
    }
    ArriveAtWaypoint();
    if (canFly && !flying && !returning)
    {
        TakeOffFromPath();
    }
}

float ceBug::GetPathSpeed() const
{
    float pathSpeed = 0.8f * speed;
    if (!canFly || flying)
    {
        const bool swimming =
            kind == eBugKind::kGiantWaterBeetle && model != nullptr && model->GetAnimation() == kSlotSpecialMove;
        pathSpeed = swimming ? 1.5f * speed : (charging ? 4.0f * speed : speed);
    }
    return poisonTimer != 0.0f ? pathSpeed * 0.5f : pathSpeed;
}

void ceBug::TakeOffFromPath()
{
    flying = true;
    followPathOn = false;
    targetPosition = GetPosition() + GetTargetDirection() * GetTargetSpeed();
    targetPosition.z = -(world != nullptr ? world->GetFlyHeight() : kMenuFlyHeight);
}

void ceBug::KeepPathHeight(float step)
{
    const cVector from = currentWaypoint->GetPosition();
    const cVector u = NormalizedOrZero(nextWaypoint->GetPosition() - from);
    cVector position = GetPosition();
    const float along = Dot(position - from, u);
    if (along > 0.0f)
    {
        position.z += ((u.z * along + from.z) - position.z) * step * 2.0f;
    }
    else
    {
        position.z += (from.z - position.z) * step * 0.5f;
    }
    SetPosition(position);
}

// ---- Lane neighbours -------------------------------------------------------------------------

void ceBug::SearchLaneNeighbours(ceBug*& ahead, ceBug*& oncoming)
{
    ahead = nullptr;
    oncoming = nullptr;
    float bestAhead = kLaneBest;
    float bestOncoming = kLaneBest;
    // Every candidate's direction compares with this one: the level's is read once.
    const bool reversedLevel = IsLevelReversed();
    const bool incoming = UseIncomingLinks(reversedLevel);
    // The tag test reads another cache line of every candidate; the grid's answers need none.
    const bool onlyBugs = cBugGrid::InstalledAnswersOnlyBugs(bugList);
    // How a member of a stop counts: not at all, as a bug ahead or as an oncoming one.
    enum eCounts
    {
        kNot,
        kAhead,
        kOncoming,
    };
    auto counts = [&](cModule* member, const ceWayPoint* waypoint)
    {
        if (member == this || (!onlyBugs && !IsBug(member)))
        {
            return kNot;
        }
        const auto* other = static_cast<const ceBug*>(member);
        if (other->GetSide() != side || other->GetCurrentWaypoint() != waypoint)
        {
            return kNot;
        }
        // Mended: a riding or jumping tick keeps the waypoint of its launch; counted as a
        // bug ahead on the lane, it made its walking host back away from it for ever.
        if (other->GetBugState() == bs_riding || other->GetBugState() == bs_jumping)
        {
            return kNot;
        }
        return other->UseIncomingLinks(reversedLevel) == incoming ? kAhead : kOncoming;
    };
    // Segments from this bug to one k waypoints on: both grow with k, never shrink.
    auto gap = [&](eCounts how, float percent, int k)
    {
        return how == kAhead ? (percent + float(k)) - waypointPercent : float(k) - percent - waypointPercent;
    };
    auto scan = [&](const cLaneStop& stop)
    {
        for (cModule* member : stop.Members())
        {
            const eCounts how = counts(member, stop.waypoint);
            if (how == kNot)
            {
                continue;
            }
            auto* other = static_cast<ceBug*>(member);
            const float d = gap(how, other->GetWaypointPercent(), stop.k);
            float& best = how == kAhead ? bestAhead : bestOncoming;
            if (d > 0.0f && d < best)
            {
                (how == kAhead ? ahead : oncoming) = other;
                best = d;
            }
        }
    };
    auto members = [&](const ceWayPoint* waypoint)
    {
        // Only its own side's can be a neighbour: the grid leaves out the others'.
        return bugList != nullptr ? BugsOnWaypoint(waypoint, side) : std::span<cModule* const>{};
    };
    const ceWayPoint* w = currentWaypoint;
    int k = 0;
    int steps = GetWalkLimit();
    bool ended = false;
    // A walk that comes back to a waypoint repeats from there until the walk limit (a lane of
    // two-way links leads from a middle waypoint back and forth). The repeat is found by
    // comparing each waypoint with one kept at the powers of two, and worked out at once.
    const ceWayPoint* kept = nullptr;
    int keptK = -1;
    int nextKeep = 0;
    int period = 0;
    while (!ended && w != nullptr && steps > 0)
    {
        // The walk runs a batch of waypoints ahead of the scan, asking for the candidates of
        // all of them first: in a large crowd each candidate's lane fields are a miss, and
        // asked for together they arrive together instead of one waypoint after the other.
        cLaneStop stops[kLaneBatch];
        int count = 0;
        for (; count < kLaneBatch && w != nullptr && steps > 0; k++, steps--)
        {
            if (w == kept)
            {
                period = k - keptK;
                ended = true;
                break;
            }
            if (k == nextKeep)
            {
                kept = w;
                keptK = k;
                nextKeep = 2 * k + 1;
            }
            ceWayPoint* onward = nullptr;
            const int links = CountOnwardLinks(w, incoming, onward);
            if (!(links == 1 || (links > 0 && w == currentWaypoint)))
            {
                ended = true;
                break;
            }
            cLaneStop& stop = stops[count++];
            stop.waypoint = w;
            stop.k = k;
            // The grid's waypoint lists stay as they are until a bug moves: every span of the
            // batch is still valid when it is scanned.
            const std::span<cModule* const> list = members(w);
            stop.members = list.data();
            stop.memberCount = list.size();
            if (onlyBugs)
            {
                for (cModule* member : list)
                {
                    static_cast<const ceBug*>(member)->PrefetchLaneFields();
                }
            }
            w = onward;
        }
        for (int i = 0; i < count; i++)
        {
            scan(stops[i]);
        }
    }
    if (period == 0)
    {
        return;
    }
    // The visits after the walk came back: the waypoint first walked at k = s comes again at
    // s + m * period, up to the last step. A candidate whose gap was positive at its first
    // visit cannot win again (its gap only grows, the best only shrinks); one that lay behind
    // counts once, at its first visit with a positive gap, found by halving. As in the walk,
    // the earliest visit wins a tie, and every visit loses one to those already walked.
    const int lastK = k + steps - 1;
    ceBug* repeated[2] = {nullptr, nullptr};
    float repeatedBest[2] = {bestAhead, bestOncoming};
    int repeatedK[2] = {0, 0};
    w = kept;
    for (int first = keptK; first < keptK + period && w != nullptr; first++)
    {
        ceWayPoint* onward = nullptr;
        CountOnwardLinks(w, incoming, onward);
        const int visits = (lastK - first) / period;
        for (cModule* member : visits > 0 ? members(w) : std::span<cModule* const>{})
        {
            const eCounts how = counts(member, w);
            if (how == kNot)
            {
                continue;
            }
            auto* other = static_cast<ceBug*>(member);
            const float percent = other->GetWaypointPercent();
            if (gap(how, percent, first) > 0.0f || !(gap(how, percent, first + visits * period) > 0.0f))
            {
                continue;
            }
            int low = 1;
            int high = visits;
            while (low < high)
            {
                const int middle = low + (high - low) / 2;
                if (gap(how, percent, first + middle * period) > 0.0f)
                {
                    high = middle;
                }
                else
                {
                    low = middle + 1;
                }
            }
            const int at = first + low * period;
            const float d = gap(how, percent, at);
            const int way = how == kAhead ? 0 : 1;
            if (d < repeatedBest[way] || (d == repeatedBest[way] && repeated[way] != nullptr && at < repeatedK[way]))
            {
                repeated[way] = other;
                repeatedBest[way] = d;
                repeatedK[way] = at;
            }
        }
        w = onward;
    }
    if (repeated[0] != nullptr)
    {
        ahead = repeated[0];
    }
    if (repeated[1] != nullptr)
    {
        oncoming = repeated[1];
    }
}

// ---- Advance, nectar ---------------------------------------------------------------------------

void ceBug::LeaveGate(ceStart& gate, int side, bool captive)
{
    SetSide(captive ? 0 : side);
    // Mended: the gate's local axes (the world's matrix is the identity): a start object placed
    // while the world begins has no world matrix computed yet.
    SetPosition(gate.GetPosition());
    SetDirection(gate.GetDirection());
    SetCurrentWaypoint(&gate);
    SetNextWaypoint(nullptr);
    SetWaypointPercent(0.0f);
    gate.Launch();
    if (captive)
    {
        SetBugState(bs_captive);
        SetReturning(true);
        AdvanceOnPath(2);
    }
}

void ceBug::AdvanceOnPath(int32_t count)
{
    for (int32_t i = 0; currentWaypoint != nullptr && i < count; i++)
    {
        SetPosition(currentWaypoint->GetPosition());
        ceWayPoint* next = ChooseBranch();
        const ceWayPoint* afterNext = GetOnwardLink(next, 0);
        if (next == nullptr || afterNext == nullptr || GetOnwardLink(afterNext, 0) == nullptr)
        {
            // It stays at least two waypoints short of the end.
            break;
        }
        SetDirection(NormalizedOrZero(next->GetPosition() - currentWaypoint->GetPosition()));
        currentWaypoint = next;
        SetPosition(next->GetPosition());
        nextWaypoint = nullptr;
    }
    if (!canFly)
    {
        return;
    }
    const cGameContext* context = cGameContext::Get();
    const bool menu = context != nullptr && context->IsMenuLevel();
    const float height = menu || world == nullptr ? kMenuFlyHeight : world->GetFlyHeight();
    const cVector position = GetPosition();
    targetPosition = cVector{position.x, position.y, -height};
    flying = true;
    followPathOn = false;
    nextWaypoint = nullptr;
    bugState = bs_move;
}

void ceBug::PickUpNectar(ceNectar* nectar)
{
    if (currentHealth <= 0.0f)
    {
        return;
    }
    carriedNectar = nectar;
    pickUpTime = 0.0f;
    pickUpDuration = 0.5f;
    if (nectar != nullptr)
    {
        // The carrier owns the drop's position from now on.
        nectar->StopJump();
    }
    if (returning)
    {
        return;
    }
    if (flying && canGather)
    {
        FlyHomeFromGate();
    }
    else if (canGather && nextWaypoint != nullptr)
    {
        currentWaypoint = nextWaypoint;
        nextWaypoint = nullptr;
    }
    returning = true;
    if (textDuration == 0.0f)
    {
        ShowText(yummieText.Get(), 4.0f, 0.0f, 0.0f);
    }
}

void ceBug::FlyHomeFromGate()
{
    const cGroup* starts = startGroup.Get();
    if (starts == nullptr)
    {
        return;
    }
    const int32_t homeSide = side != 0 ? 1 : 0;
    ceStart* nearest = nullptr;
    float best = kSearchStart;
    for (cModule* member : starts->GetMembers())
    {
        if (member->GetTag() != "START")
        {
            continue;
        }
        auto* gate = static_cast<ceStart*>(member);
        const float distance = (gate->GetPosition() - GetPosition()).Length();
        if (gate->GetSideID() == homeSide && distance < best)
        {
            nearest = gate;
            best = distance;
        }
    }
    if (nearest == nullptr)
    {
        return;
    }
    // Still outbound here: Returning is set after, so the gate's first link leads into the path.
    nextWaypoint = nearest;
    currentWaypoint = GetOnwardLink(nearest, 0);
    if (currentWaypoint != nullptr)
    {
        targetPosition = currentWaypoint->GetPosition();
        bugState = bs_move;
    }
}

void ceBug::ReleaseNectar()
{
    ceNectar* released = carriedNectar;
    carriedNectar = nullptr;
    if (released != nullptr)
    {
        released->Release();
    }
}

void ceBug::CarryNectar(float ratio)
{
    const cVector back = GetPosition() - cVector{0.0f, 0.0f, GetRadius()};
    carriedNectar->SetPosition(carriedNectar->GetPosition() * (1.0f - ratio) + back * ratio);
}

void ceBug::HeadForNearestFlowerNectar()
{
    const cGroup* flowers = flowerGroup.Get();
    if (!canGather || returning || flowers == nullptr)
    {
        return;
    }
    float best = kSearchStart;
    const ceFlower* nearest = nullptr;
    for (cModule* member : flowers->GetMembers())
    {
        if (member->GetTag() != "FLOWER")
        {
            continue;
        }
        const auto* flower = static_cast<const ceFlower*>(member);
        if (flower->GetNectar() == nullptr)
        {
            continue;
        }
        const float distance = (flower->GetNectar()->GetPosition() - GetPosition()).Length();
        if (distance < best)
        {
            best = distance;
            nearest = flower;
        }
    }
    if (nearest != nullptr)
    {
        nearest->GetNectarPosition(targetPosition);
    }
}
