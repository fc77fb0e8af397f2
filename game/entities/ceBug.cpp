/*
 * Builds a bug from its class script or from a save, keeps its numbers in plain fields and its
 * texts in properties, and writes the state back out. A deferred load goes from SetBugClass to
 * DoJob on the job thread, through the inbox, and ends in LoadClass on the main thread; otherwise
 * SetBugClass loads at once. Script and save lines arrive through CommitProperty, which loads
 * meshes, animations and materials as their names are set. Init has to run first, because it
 * creates the model those loads fill and finds the world that supplies the inbox and the particle
 * systems.
 */
#include "game/entities/ceBug.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJob.h"
#include "engine/core/cJobHandler.h"
#include "engine/core/cProperty.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cText.h"
#include "game/entities/ContentNames.h"
#include "game/entities/GameNames.h"
#include "game/entities/GameSound.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cClassLoadInbox.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceWayPoint.h"
#include "source/base/FloatMath.h"

namespace
{
using cPrototype = cInterpreter::cPrototype;

// The bug's rows, then cBody's own two ids, so cBody::ExecuteCommand runs those.
const cPrototype kCommands[] = {
    {ceBug::kSetBugClass, "SetBugClass ant"},
    {ceBug::kSaveSetWaypoints, "Save_SetWaypoints null null"},
    {ceBug::kSaveRideOn, "Save_RideOn null"},
    {ceBug::kSaveRandom, "Save_Random 0"},
    {ceBug::kSaveAnimation, "Save_Animation 0 null"},
    {ceBug::kSaveCarry, "Save_Carry null 0 0"},
    {ceBug::kSaveGlow, "Save_Glow 0"},
    {ceBug::kSaveAlert, "Save_Alert 0"},
    {0, "ConnectTo entity"},
    {1, "DisconnectFrom entity"},
};

// One property to register. A text row becomes a string property that starts empty, so its
// defaultValue is not used; a numeric row passes defaultValue on to the property.
struct cPropertyRow
{
    int id;
    cString::cLiteral name;  // kept by every bug as the literal
    bool isText;
    float defaultValue;
    int priority;
};

// In registration order: the order of the table in the save format's readers.
constexpr cPropertyRow kProperties[] = {
    {ceBug::kScaleFactor, "ScaleFactor", false, 1.0f, 110},
    {ceBug::kCanFly, "CanFly", false, 0.0f, 0},
    {ceBug::kCanGather, "CanGather", false, 0.0f, 0},
    {ceBug::kSpeed, "Speed", false, 10.0f, 0},
    {ceBug::kModel, "Model", true, 0.0f, 100},
    {ceBug::kAnimWalk, "AnimWalk", true, 0.0f, 0},
    {ceBug::kAnimIdle, "AnimIdle", true, 0.0f, 0},
    {ceBug::kAnimNormalAttack, "AnimNormalAttack", true, 0.0f, 0},
    {ceBug::kAnimSpecialAttack, "AnimSpecialAttack", true, 0.0f, 0},
    {ceBug::kAnimHurt, "AnimHurt", true, 0.0f, 0},
    {ceBug::kAnimSpecialMove, "AnimSpecialMove", true, 0.0f, 0},
    {ceBug::kMaterial0, "Material0", true, 0.0f, 0},
    {ceBug::kMaterial1, "Material1", true, 0.0f, 0},
    {ceBug::kAnimBaseSpeed, "AnimBaseSpeed", false, 0.0f, 0},
    {ceBug::kAnimRatio, "AnimRatio", false, 1.0f, 0},
    {ceBug::kRadius, "Radius", false, 1.0f, 0},
    {ceBug::kInitialHealth, "InitialHealth", false, 100.0f, 0},
    {ceBug::kMeleeDamage, "MeleeDamage", false, 0.0f, 0},
    {ceBug::kMeleeDistance, "MeleeDistance", false, 0.0f, 0},
    {ceBug::kRangedDamage, "RangedDamage", false, 0.0f, 0},
    {ceBug::kRangedDistance, "RangedDistance", false, 0.0f, 0},
    {ceBug::kRangedRange, "RangedRange", false, 0.0f, 0},
    {ceBug::kSpecialDamage, "SpecialDamage", false, 0.0f, 0},
    {ceBug::kAirDistance, "AirDistance", false, 0.0f, 0},
    {ceBug::kHiveDamage, "HiveDamage", false, 1.0f, 0},
    {ceBug::kAttackSpeed, "AttackSpeed", false, 1.0f, 0},
    {ceBug::kAttackWaitMin, "AttackWaitMin", false, 0.0f, 0},
    {ceBug::kAttackWaitMax, "AttackWaitMax", false, 0.0f, 0},
    {ceBug::kAttackHitFrame, "AttackHitFrame", false, 0.0f, 0},
    {ceBug::kWaveAmplitude, "WaveAmplitude", false, 0.0f, 0},
    {ceBug::kReload, "Reload", false, 0.0f, 0},
    {ceBug::kWinText, "WinText", true, 0.0f, 0},
    {ceBug::kBaseText, "BaseText", true, 0.0f, 0},
    {ceBug::kAttackSfx, "AttackSfx", true, 0.0f, 0},
    {ceBug::kAttackPitch, "AttackPitch", false, 1.0f, 0},
    {ceBug::kAttackBSfx, "AttackBSfx", true, 0.0f, 0},
    {ceBug::kProjectileSfx, "ProjectileSfx", true, 0.0f, 0},
    {ceBug::kSavePlayerID, "Save_PlayerID", false, 0.0f, 120},
    {ceBug::kSaveFollowPathOn, "Save_FollowPathOn", false, 0.0f, 0},
    {ceBug::kSaveReturning, "Save_Returning", false, 0.0f, 0},
    {ceBug::kSaveFlying, "Save_Flying", false, 0.0f, 0},
    {ceBug::kSaveCurrentHealth, "Save_CurrentHealth", false, 0.0f, 0},
    {ceBug::kSaveWait, "Save_Wait", false, 0.0f, 0},
    {ceBug::kSaveInternalTimer, "Save_InternalTimer", false, 0.0f, 0},
    {ceBug::kSaveTargetPosition, "Save_TargetPosition", false, 0.0f, 0},
    {ceBug::kSaveWaypointPercent, "Save_WaypointPercent", false, 0.0f, 0},
    {ceBug::kSaveFreezeTimer, "Save_FreezeTimer", false, 0.0f, 0},
    {ceBug::kSavePoisonTimer, "Save_PoisonTimer", false, 0.0f, 0},
    {ceBug::kSaveKills, "Save_Kills", false, 0.0f, 0},
    {ceBug::kSaveHadConflict, "Save_HadConflict", false, 0.0f, 0},
    {ceBug::kSaveBugState, "Save_BugState", false, 0.0f, 0},
    {ceBug::kSaveReloadTimer, "Save_ReloadTimer", false, 0.0f, 0},
    {ceBug::kSaveFlyTime, "Save_FlyTime", false, 0.0f, 0},
    {ceBug::kSaveFlyCurrentTime, "Save_FlyCurrentTime", false, 0.0f, 0},
    // Mended: a continued bug lost what its last steering left (the damping a hovering flyer
    // keeps) and the velocity it showed others (a shot's lead); old saves keep them at rest.
    {ceBug::kSaveLinearDamping, "Save_LinearDamping", false, 0.0f, 0},
    {ceBug::kSaveMovingVelocity, "Save_MovingVelocity", false, 0.0f, 0},
};

struct cKindName
{
    const char* name;
    ceBug::eBugKind kind;
};

// Exact class names that get a kind of their own. KindOf scans this table from the top, and a name
// that is not listed gives kPlain, so a new class works without a row until some rule has to tell
// it apart.
const cKindName kKinds[] = {
    {ContentNames::kBee, ceBug::eBugKind::kBee},
    {ContentNames::kWildBee, ceBug::eBugKind::kWildBee},
    {ContentNames::kWasp, ceBug::eBugKind::kWasp},
    {ContentNames::kBomberBee, ceBug::eBugKind::kBomberBee},
    {ContentNames::kSpider, ceBug::eBugKind::kSpider},
    {ContentNames::kToxicBug, ceBug::eBugKind::kToxicBug},
    {ContentNames::kStinkBug, ceBug::eBugKind::kStinkBug},
    {ContentNames::kCaterpillar, ceBug::eBugKind::kCaterpillar},
    {ContentNames::kPoisonPillar, ceBug::eBugKind::kPoisonPillar},
    {ContentNames::kRhinoBeetle, ceBug::eBugKind::kRhinoBeetle},
    {ContentNames::kBigBangBug, ceBug::eBugKind::kBigBangBug},
    {ContentNames::kWaterBeetle, ceBug::eBugKind::kWaterBeetle},
    {ContentNames::kGiantWaterBeetle, ceBug::eBugKind::kGiantWaterBeetle},
    {ContentNames::kTick, ceBug::eBugKind::kTick},
    {ContentNames::kWaspHero, ceBug::eBugKind::kWaspHero},
    {ContentNames::kWaspHeroTick, ceBug::eBugKind::kWaspHeroTick},
    {ContentNames::kBeetleHero, ceBug::eBugKind::kBeetleHero},
    {ContentNames::kBeetleHeroTick, ceBug::eBugKind::kBeetleHeroTick},
    {ContentNames::kToxicHero, ceBug::eBugKind::kToxicHero},
    {ContentNames::kToxicHeroTick, ceBug::eBugKind::kToxicHeroTick},
};

constexpr uint32_t kRingColorEnemy = 0xFFFF4040;
constexpr uint32_t kRingColorPlayer = 0xFF4040FF;
constexpr uint32_t kGlowColorEnemy = 0xFFFF8080;
constexpr uint32_t kGlowColorPlayer = 0xFF8080FF;
// Edge length of the shadow sprite per unit of radius: radius 1 gives a 3 by 3 sprite, radius 4
// one of 12 by 12.
constexpr float kShadowPerRadius = 3.0f;

// An animation or material name that means "none".
bool IsNoName(const cString& name)
{
    return name.IsEmpty() || name.Equals("0");
}

// Accepts null, so the result of a lookup can be passed in directly. The callers rely on the tag
// before they static_cast the module, which makes this check the guard for those casts.
bool IsTagged(const cModule* module, const char* tag)
{
    return module != nullptr && module->GetTag().Equals(tag);
}

// The trailing space separates the names when two calls are joined: a bug at waypoint A with no
// next one saves "Save_SetWaypoints A null ".
cString NameOrNull(const cModule* module)
{
    return module != nullptr ? module->GetName() + " " : cString("null ");
}
}  // namespace

ceBug::ceBug()
{
    // The tag must be set before RegisterCommands, which looks the command table up by tag. The
    // base constructor has already set "ACTIVE" and registered its own table under that tag.
    SetTag("BUG");
    // A provisional seed. FinishClassLoad draws a new one after a class load, and a Save_Random
    // line replaces it with the saved state.
    random.state = cQorrin::GetTickCount();
    SetRadius(1.0f);
    RegisterProperties();
    RegisterCommands();
}

ceBug::~ceBug()
{
    // The job reads this bug's fields: it must be gone before they are.
    CancelJobs();
    // Comes after CancelJobs: a job still reading could otherwise post an entry for this bug after
    // Forget had swept the list. The pointer stays null for a bug that was never loaded through
    // the inbox.
    if (cClassLoadInbox* posted = inbox.load())
    {
        posted->Forget(this);
    }
    // The world forgot this bug before it deleted it, so every spike still held is alive.
    KillHeldSpikes();
    DetachEmitters();
}

void ceBug::RegisterProperties()
{
    for (const cPropertyRow& row : kProperties)
    {
        if (row.isText)
        {
            RegisterStringProperty(row.name, row.id, cString(), row.priority);
        }
        else
        {
            RegisterProperty(row.name, row.id, row.defaultValue, row.priority);
        }
    }
    // Looked up once and kept, because these values have no field of their own: CommitProperty
    // leaves them in the property, and GetProjectileSound reads the text from there.
    attackSfxProperty = FindProperty("AttackSfx");
    attackBSfxProperty = FindProperty("AttackBSfx");
    attackPitchProperty = FindProperty("AttackPitch");
    projectileSfxProperty = FindProperty("ProjectileSfx");
}

const cString& ceBug::GetProjectileSound() const
{
    // The function returns a reference, so the answer for a missing property has to outlive the
    // call; a local empty string would dangle.
    static const cString none;
    return projectileSfxProperty != nullptr ? projectileSfxProperty->GetText() : none;
}

void ceBug::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    // The table belongs to the tag, not to the single bug. The first bug constructed while an
    // interpreter exists adds it, and later bugs return here.
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

cBody* ceBug::Spawn(const cString& spawnName)
{
    // The new bug has a name and nothing more: no parent, no visuals and no class until Init and a
    // class load have run.
    ceBug* spawned = QNEW ceBug();
    spawned->SetName(spawnName);
    return spawned;
}

// ---- Commands ------------------------------------------------------------------------------

void ceBug::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kSetBugClass:
    {
        // A saved world: the class's properties follow as property lines, so no script runs.
        const cString& name = command.GetArg(0).GetText();
        if (!CheckGameName(name, eGameName::kFile, "bug class", this))
        {
            return;
        }
        SetClassName(name);
        // Ready is set without FinishClassLoad, which would refill health, restart the reload
        // timer, reseed the random state and, for kWaspHeroTick, launch another tick.
        ready.store(true, std::memory_order_release);
        SetHidden(false);
        return;
    }
    case kSaveSetWaypoints:
        SetWaypointsFromSave(command.GetArg(0).GetText(), command.GetArg(1).GetText());
        return;
    case kSaveRideOn:
        SetRideHostFromSave(command.GetArg(0).GetText());
        return;
    case kSaveRandom:
        random.state = command.GetArg(0).GetUnsigned();
        return;
    case kSaveAnimation:
        RestoreAnimation(command.GetArg(0).GetUnsigned(), command.GetArg(1).GetText());
        return;
    case kSaveCarry:
        RestoreCarry(command.GetArg(0).GetText(), command.GetArg(1).GetFloat(), command.GetArg(2).GetFloat());
        return;
    case kSaveGlow:
        // A value that is not finite or not above 0 is ignored and the timer keeps what it had.
        // Save writes the glow and alert lines only for timers above 0, so a bug without them
        // restores correctly with no line at all.
        if (const float glow = command.GetArg(0).GetFloat(); std::isfinite(glow) && glow > 0.0f)
        {
            explosionGlowTimer = glow;
        }
        return;
    case kSaveAlert:
        if (const float alert = command.GetArg(0).GetFloat(); std::isfinite(alert) && alert > 0.0f)
        {
            alertTimer = alert;
        }
        return;
    default:
        // Ids 0 and 1, the connect and disconnect rows at the end of the table, go on to the base
        // class.
        ceActive::ExecuteCommand(command);
    }
}

// The name "null" means no waypoint and passes silently; a name that is not found is logged and
// gives null as well. The search runs among the parent's children, so the bug must already have
// its parent and the waypoints must have been created before this line is read.
ceWayPoint* ceBug::FindSavedWaypoint(const cString& name)
{
    if (name.Equals("null"))
    {
        return nullptr;
    }
    cModule* parentModule = GetParent();
    cModule* found = parentModule != nullptr ? parentModule->FindChild(name) : nullptr;
    // Start points are accepted beside plain waypoints, and both are handled as ceWayPoint from
    // here on.
    if (IsTagged(found, "WAYPOINT") || IsTagged(found, "START"))
    {
        return static_cast<ceWayPoint*>(found);
    }
    Log("Cannot set waypoint '" + name + "'. Waypoint not found.", 2);
    return nullptr;
}

void ceBug::SetWaypointsFromSave(const cString& current, const cString& next)
{
    currentWaypoint = FindSavedWaypoint(current);
    nextWaypoint = nullptr;
    // The progress belonged to the old pair of waypoints. In a save the property lines follow this
    // command, so Save_WaypointPercent puts the saved progress back afterwards; in the reverse
    // order it would be lost.
    waypointPercent = 0.0f;
    nextWaypoint = FindSavedWaypoint(next);
}

void ceBug::SetRideHostFromSave(const cString& hostName)
{
    // Cleared before the search, so a name that cannot be found leaves the bug without a host
    // instead of with the earlier one.
    rideHost = nullptr;
    if (hostName.Equals("null"))
    {
        return;
    }
    cInterpreter* interpreter = cInterpreter::Get();
    cGroup* group = interpreter != nullptr ? interpreter->GetGroup("Bugs") : nullptr;
    if (group != nullptr)
    {
        for (cModule* member : group->GetMembers())
        {
            // The group is joined in Init, so a host can be found only once its own Init has run.
            // The bug itself is skipped, since riding on itself would make a loop, and the first
            // bug of that name wins.
            if (member != this && IsTagged(member, "BUG") && member->GetName().Equals(hostName))
            {
                rideHost = static_cast<ceBug*>(member);
                return;
            }
        }
    }
    Log("Cannot ride on '" + hostName + "'. Bug not found.", 2);
}

// ---- Properties ----------------------------------------------------------------------------

void ceBug::UpdateProperty(cProperty& property)
{
    auto flag = [](bool on) { return on ? 1.0f : 0.0f; };
    // Cases with one number leave it here and break to the shared SetValue at the end. Cases with
    // several numbers or a vector write the property themselves and return, because that last line
    // would overwrite their first value.
    float value = 0.0f;
    switch (property.GetId())
    {
    case kScaleFactor: value = scaleFactor; break;
    case kCanFly: value = flag(canFly); break;
    case kCanGather: value = flag(canGather); break;
    case kSpeed: value = speed; break;
    case kAnimBaseSpeed: value = animBaseSpeed; break;
    case kAnimRatio: value = animRatio; break;
    case kRadius: value = GetRadius(); break;
    case kAttackSpeed: value = attackSpeed; break;
    case kAttackWaitMin: value = attackWaitMin; break;
    case kAttackWaitMax: value = attackWaitMax; break;
    case kAttackHitFrame:
        for (int i = 0; i < kHitFrames; i++)
        {
            property.SetValue(i, attackHitFrame[i]);
        }
        return;
    case kInitialHealth: value = initialHealth; break;
    case kMeleeDamage: value = meleeDamage; break;
    case kRangedDamage: value = rangedDamage; break;
    case kSpecialDamage: value = specialDamage; break;
    case kMeleeDistance: value = meleeDistance; break;
    case kRangedDistance: value = rangedDistance; break;
    case kAirDistance: value = airDistance; break;
    case kRangedRange: value = rangedRange; break;
    case kHiveDamage: value = hiveDamage; break;
    case kReload: value = reload; break;
    case kWaveAmplitude: value = waveAmplitude; break;
    case kSavePlayerID: value = float(side); break;
    case kSaveFollowPathOn: value = flag(followPathOn); break;
    case kSaveReturning: value = flag(returning); break;
    case kSaveFlying: value = flag(flying); break;
    case kSaveCurrentHealth: value = currentHealth; break;
    case kSaveWait: value = wait; break;
    case kSaveInternalTimer: value = internalTimer; break;
    case kSaveTargetPosition: property.SetVector(targetPosition); return;
    case kSaveWaypointPercent: value = waypointPercent; break;
    case kSaveFreezeTimer: value = freezeTimer; break;
    case kSavePoisonTimer: value = poisonTimer; break;
    case kSaveKills: value = float(kills); break;
    case kSaveHadConflict: value = flag(hadConflict); break;
    case kSaveBugState: value = float(bugState); break;
    case kSaveReloadTimer: value = reloadTimer; break;
    case kSaveFlyTime: value = flyTime; break;
    case kSaveFlyCurrentTime: value = flyCurrentTime; break;
    case kSaveLinearDamping: value = GetLinearDamping(); break;
    case kSaveMovingVelocity: property.SetVector(GetMovingVelocity()); return;
    case kModel:
    case kAnimWalk:
    case kAnimIdle:
    case kAnimNormalAttack:
    case kAnimSpecialAttack:
    case kAnimHurt:
    case kAnimSpecialMove:
    case kMaterial0:
    case kMaterial1:
    case kWinText:
    case kBaseText:
    case kAttackSfx:
    case kAttackBSfx:
    case kProjectileSfx:
        return;  // texts read as last set
    case kAttackPitch:
        return;  // kept in the property
    default:
        ceActive::UpdateProperty(property);
        return;
    }
    property.SetValue(0, value);
}

void ceBug::CommitProperty(cProperty& property)
{
    // A numeric property set with no value reads 0 here.
    const float value = property.GetValue(0);
    // Whatever differs from 0 switches a flag on, 0.5 and -1 included. UpdateProperty writes flags
    // back as exactly 1 or 0.
    const bool on = value != 0.0f;
    switch (property.GetId())
    {
    case kScaleFactor: scaleFactor = value; return;
    case kCanFly:
        canFly = on;
        // Whether the shadow follows the bug depends on this flag, so it is brought up to date at
        // once.
        UpdateShadow();
        return;
    case kCanGather: canGather = on; return;
    case kSpeed:
        // A speed below 0 would walk a bug backwards off its path.
        if (!std::isfinite(value) || value < 0.0f)
        {
            Log("Cannot set speed of bug '" + GetName() + "'. Speed not a finite size.", 2);
            return;
        }
        // Kept, as for health, but a bug that never walks stands in its lane for good.
        if (value == 0.0f)
        {
            Log("Bug '" + GetName() + "' has speed 0; it never leaves its gate.", 2);
        }
        speed = value;
        return;
    case kModel: LoadModel(property.GetText()); return;
    case kAnimWalk: LoadAnimation(kSlotWalk, property.GetText()); return;
    case kAnimIdle: LoadAnimation(kSlotIdle, property.GetText()); return;
    case kAnimNormalAttack: LoadAnimation(kSlotNormalAttack, property.GetText()); return;
    case kAnimSpecialAttack: LoadAnimation(kSlotSpecialAttack, property.GetText()); return;
    case kAnimHurt: LoadAnimation(kSlotHurt, property.GetText()); return;
    case kAnimSpecialMove: LoadAnimation(kSlotSpecialMove, property.GetText()); return;
    case kMaterial0:
    case kMaterial1: ApplyMaterial(property.GetText()); return;
    case kAnimBaseSpeed: animBaseSpeed = value; return;
    case kAnimRatio: animRatio = value; return;
    case kRadius:
        // A radius that is not a finite size would poison the spatial hash and the contacts.
        if (!std::isfinite(value) || value < 0.0f)
        {
            Log("Cannot set radius of bug '" + GetName() + "'. Radius not a finite size.", 2);
            return;
        }
        SetRadius(value);
        UpdateShadow();
        return;
    case kAttackSpeed: attackSpeed = value; return;
    case kAttackWaitMin: attackWaitMin = value; return;
    case kAttackWaitMax: attackWaitMax = value; return;
    case kAttackHitFrame:
        // At most four frames; values past them are ignored.
        for (int i = 0; i < kHitFrames; i++)
        {
            attackHitFrame[i] = property.GetValue(i);
        }
        return;
    case kInitialHealth:
        // Kept, as a class may mean it, but a bug of no health dies at the first touch.
        if (!(value > 0.0f))
        {
            Log("Bug '" + GetName() + "' has no health above 0; it dies at the first hit.", 2);
        }
        initialHealth = value;
        return;
    case kMeleeDamage: meleeDamage = value; return;
    case kRangedDamage: rangedDamage = value; return;
    case kSpecialDamage: specialDamage = value; return;
    case kMeleeDistance: meleeDistance = value; return;
    case kRangedDistance: rangedDistance = value; return;
    case kAirDistance: airDistance = value; return;
    case kRangedRange: rangedRange = value; return;
    case kHiveDamage: hiveDamage = value; return;
    case kReload: reload = value; return;
    case kWaveAmplitude: waveAmplitude = value; return;
    case kWinText:
    case kBaseText:
    case kAttackSfx:
    case kAttackBSfx:
    case kProjectileSfx:
    case kAttackPitch:
        return;  // kept in the property
    case kSavePlayerID:
    {
        // Only the side: a restored next waypoint and Returning flag must survive the line.
        AssignSide(TruncateToInt(value) != 0 ? 1 : 0);
        // Kept in step with the side, as in SetSide. A value of 0.9 truncates to 0 and gives side
        // 0, while 1 or 2 gives side 1.
        travelsReversed = side != 0;
        ColorSideSprites();
        return;
    }
    case kSaveFollowPathOn: followPathOn = on; return;
    case kSaveReturning: returning = on; return;
    case kSaveFlying: flying = on; return;
    case kSaveCurrentHealth: currentHealth = value; return;
    case kSaveWait: wait = value; return;
    case kSaveInternalTimer: internalTimer = value; return;
    case kSaveTargetPosition: targetPosition = property.GetVector(); return;
    case kSaveWaypointPercent: waypointPercent = value; return;
    case kSaveFreezeTimer: freezeTimer = value; return;
    case kSavePoisonTimer: poisonTimer = value; return;
    case kSaveKills: kills = TruncateToInt(value); return;
    case kSaveHadConflict: hadConflict = on; return;
    case kSaveBugState: bugState = TruncateToInt(value); return;
    case kSaveReloadTimer: reloadTimer = value; return;
    case kSaveFlyTime: flyTime = value; return;
    case kSaveFlyCurrentTime: flyCurrentTime = value; return;
    // A damping that is not finite is replaced by 0, since it takes part in the body's motion and
    // NaN would spread from there into the position.
    case kSaveLinearDamping: SetLinearDamping(std::isfinite(value) ? value : 0.0f); return;
    case kSaveMovingVelocity:
    {
        const cVector shown = property.GetVector();
        // One bad component rejects the whole vector: (3, NaN, 0) is restored as standing still,
        // not as (3, 0, 0).
        const bool finite = std::isfinite(shown.x) && std::isfinite(shown.y) && std::isfinite(shown.z);
        SetMovingVelocity(finite ? shown : cVector{});
        return;
    }
    default:
        ceActive::CommitProperty(property);
    }
}

// ---- Side, tint and visuals ------------------------------------------------------------------

bool ceBug::EndsInTick(const cString& name)
{
    // The length test comes first, so that a name shorter than four characters is not read from
    // before its start. The comparison is case-sensitive: "tick" itself matches, "Tick" does not.
    const int length = name.GetStoredLength();
    return length >= 4 && std::memcmp(name.GetText() + length - 4, "tick", 4) == 0;
}

ceBug::eBugKind ceBug::KindOf(const cString& name)
{
    for (const cKindName& entry : kKinds)
    {
        if (name.Equals(entry.name))
        {
            return entry.kind;
        }
    }
    return eBugKind::kPlain;
}

// The name and the kind derived from it are set together here. Writing className directly would
// leave the old kind behind, and FinishClassLoad decides by kind whether a tick is launched.
void ceBug::SetClassName(const cString& name)
{
    className = name;
    kind = KindOf(name);
}

// One counter for all bugs, raised when a side really changes and not when the same side is
// assigned again. Comparing it with a remembered count shows that some bug changed sides without
// visiting each bug. Relaxed order is enough for a bare count, but it does not publish the side
// itself.
std::atomic<uint32_t> ceBug::sideChanges{0};

void ceBug::AssignSide(int32_t newSide)
{
    if (newSide != side)
    {
        sideChanges.fetch_add(1, std::memory_order_relaxed);
    }
    side = newSide;
}

// Decided by the class name as well as the side, so the name must be set before the Model and
// material lines run. BeginClassLoad and the SetBugClass command see to that.
bool ceBug::IsRedTinted() const
{
    return side == 1 && !EndsInTick(className);
}

// For a bug that starts anew on a side: the returning flag and the next waypoint belong to the old
// direction of travel and are dropped. A mesh or material that is already loaded keeps its tint,
// because the side is read only while those load, so choose the side before loading the class.
void ceBug::SetSide(int32_t newSide)
{
    AssignSide(newSide != 0 ? 1 : 0);
    travelsReversed = side != 0;
    returning = false;
    nextWaypoint = nullptr;
    ColorSideSprites();
}

// Both sprites may still be null, because the side can be set before Init; BuildVisuals calls this
// again once they exist. Side 1 gets the enemy colours and any other value the player's.
void ceBug::ColorSideSprites()
{
    // cSprite::SetColor cancels a running fade.
    if (ringSprite != nullptr)
    {
        ringSprite->SetColor(side == 1 ? kRingColorEnemy : kRingColorPlayer);
    }
    if (glowSprite != nullptr)
    {
        glowSprite->SetColor(side == 1 ? kGlowColorEnemy : kGlowColorPlayer);
    }
}

void ceBug::LoadModel(const cString& name)
{
    if (model == nullptr)
    {
        return;
    }
    // A second model line replaces the first mesh instead of adding to it.
    model->Clear();
    // Tested after the clear, so an empty name or "0" takes the old mesh away and leaves the bug
    // without one.
    if (IsNoName(name))
    {
        return;
    }
    // Scale and tint are read at this moment. A ScaleFactor or Save_PlayerID line that comes later
    // changes the field but not the loaded mesh, so both must be set before the Model line.
    model->LoadModel(scaleFactor, IsRedTinted() ? kRedModelTint : kPlainModelTint, name);
}

void ceBug::LoadAnimation(int slot, const cString& name)
{
    // An empty name or "0" leaves the slot as it is, unlike LoadModel, which clears first.
    if (model == nullptr || IsNoName(name))
    {
        return;
    }
    model->LoadAnimation(slot, true, 1.0f, name);
}

void ceBug::ApplyMaterial(const cString& name)
{
    if (model == nullptr || IsNoName(name))
    {
        return;
    }
    // The red side uses a separate material whose name has a suffix: "shell" becomes "shell_red".
    // A tinted class therefore needs both materials, while a class whose name ends in "tick" needs
    // just the plain one.
    model->SetMaterialByName(IsRedTinted() ? name + "_red" : name);
}

void ceBug::UpdateShadow()
{
    if (shadowSprite == nullptr)
    {
        return;
    }
    const float size = kShadowPerRadius * GetRadius();
    shadowSprite->SetSize(size, size);
    // A flyer's shadow is detached from the bug's transform, which would otherwise lift it into
    // the air together with the body.
    shadowSprite->SetFollowsTransform(!canFly);
}

cSprite* ceBug::AddSprite(const char* material, const char* texture, uint32_t color, float size, float offsetZ,
                          bool shown)
{
    cSprite* sprite = QNEW cSprite();
    sprite->SetMaterialByName(material);
    sprite->SetTextureByName(texture, 0);
    sprite->SetColor(color);
    sprite->SetSize(size, size);
    sprite->SetTranslation(0.0f, 0.0f, offsetZ);
    // The shown flag decides whether the sprite follows the bug's transform. BuildVisuals passes
    // true for the shadow alone; the other sprites start detached.
    sprite->SetFollowsTransform(shown);
    AddModel(sprite);
    return sprite;
}

// Returns the text hidden and without a parent. The caller names it, fills it and adds it to the
// bug, as BuildVisuals does for both texts.
cText* ceBug::AddText(const char* font, float x, float y)
{
    cText* text = QNEW cText();
    text->SetRect(x, y, 120.0f, 20.0f);
    text->SetFont(font);
    // World-space text: it stands at the bug, sized in world units, y up, facing the camera.
    text->SetModelsFollowSize(true);
    text->SetYDown(false);
    text->SetFacesCamera(true);
    text->GetModel()->SetMaterialByName("SYSTEM/zblended");
    // Mended: red and grey letters straight over the meadow could not be read; they stand on a
    // dark plate as the screen's texts do.
    text->SetPlate(cText::kReadingPlate, 3.0f);
    text->SetHidden(true);
    // Init builds the texts afresh for each bug, so a copy in the save would come back as a second
    // one. The model is excluded for the same reason.
    text->SetNotSaveable();
    return text;
}

void ceBug::BuildVisuals()
{
    model = QNEW cAnimatedObject();
    model->SetNotSaveable();
    model->SetName("Model");
    // The model becomes a child of the bug. Until this function has run the pointer is null, and
    // the model, animation and material loads return without doing anything.
    model->AddToParent(this);

    ringSprite = AddSprite("SYSTEM/xblended", "GUI/gizmos/circlebutton_01", kRingColorPlayer, 10.0f, -16.0f, false);
    glowSprite = AddSprite("SYSTEM/xblended", "GUI/gizmos/glow_star_01", kGlowColorPlayer, 21.0f, -16.0f, false);
    // The ring and glow were just made in the player's colours; this applies a side that was set
    // before Init.
    ColorSideSprites();
    flashGlowSprite = AddSprite("SYSTEM/zadditive", "GUI/gizmos/glow_star_01", 0xFFFFFF80, 1.0f, -3.0f, false);
    shadowSprite = AddSprite("SYSTEM/blended", "Particles/blob_01", 0xC0000000, 20.0f, -1.0f, true);

    floatingText = AddText("menufont_02", -60.0f, 20.0f);
    floatingText->SetName("FloatingText");
    floatingText->SetText(cString());
    floatingText->SetColors(0, 0);
    floatingText->AddToParent(this);

    warningText = AddText("menufont_01", -60.0f, -15.0f);
    warningText->SetName("WarningText");
    warningText->SetText(cInterpreter::GetText("GUI_WARNING"));
    warningText->SetColors(0xCFFF8080, 0xCFFF0000);
    warningText->AddToParent(this);

    warningMarker = AddSprite("SYSTEM/zblended", "GUI/gizmos/warning_01", 0x00FF4020, 500.0f, -2.0f, false);
}

void ceBug::AttachEmitters()
{
    if (world == nullptr)
    {
        return;
    }
    auto attach = [this](cpeSimplePointEmitter& emitter, const char* holder)
    {
        // A holder the world does not have is skipped, and its emitter simply stays without a
        // system.
        if (cParticleSystem* system = world->FindParticleHolder(holder))
        {
            emitter.AddSystem(system);
        }
    };
    attach(holeSmokeEmitter, "ps_holesmoke");
    attach(sparkEmitter, "ps_spark");
    attach(poisonCloudEmitter, "ps_projectilesmoke");
    // With a rate of 0 the cloud emits nothing by itself after being attached. The trail, which
    // uses the same holder, is silenced in the same way below.
    poisonCloudEmitter.SetRate(0.0f);
    poisonCloudEmitter.SetParticleBaseColor(0xFFFF00FF);
    attach(trailEmitter, "ps_projectilesmoke");
    trailEmitter.SetRate(0.0f);
}

// The systems come from the world's holders and are not the bug's own, so the destructor only
// unhooks the emitters from them.
void ceBug::DetachEmitters()
{
    trailEmitter.ClearSystems();
    poisonCloudEmitter.ClearSystems();
    holeSmokeEmitter.ClearSystems();
    sparkEmitter.ClearSystems();
}

void ceBug::Init()
{
    BuildVisuals();
    cInterpreter* interpreter = cInterpreter::Get();
    AddToGroup("Bugs");
    bugList = interpreter != nullptr ? interpreter->GetGroup("Bugs") : nullptr;
    waypointList = interpreter != nullptr ? interpreter->GetGroup("WayPoints") : nullptr;
    // Resolved when the bug comes, not when it first turns home in the middle of a battle.
    yummieText.Get();
    // Must precede AttachEmitters, which does nothing without a world. SetBugClass takes its inbox
    // from here too, so before Init even a deferred load runs at once.
    world = cBattleHost::Get();
    AttachEmitters();
    bugState = bs_spawned;
    // The physics entity's own: joins "PhysicsEntities".
    ceActive::Init();
}

// Called while the departing entity still exists, so that each reference to it can be dropped
// before it dangles. A new field that points at another entity needs its own check here.
void ceBug::ForgetEntity(const cBody* gone)
{
    if (currentWaypoint.Is(gone))
    {
        currentWaypoint = nullptr;
    }
    if (nextWaypoint.Is(gone))
    {
        nextWaypoint = nullptr;
    }
    if (rideHost.Is(gone))
    {
        // A riding or jumping tick still owes the chain its next host.
        if (bugState == bs_riding || bugState == bs_jumping)
        {
            // The kind has to be read through the reference before the next statement clears it;
            // afterwards nothing would tell what the tick was riding on.
            lostHostKind = rideHost->GetKind();
        }
        rideHost = nullptr;
    }
    if (poisoner.Is(gone))
    {
        poisoner = nullptr;
    }
    if (carriedNectar.Is(gone))
    {
        carriedNectar = nullptr;
    }
    // Spikes are cleared in place, not removed, so the remaining ones keep their slots.
    for (cBodyRef<ceProjectile>& spike : heldSpikes)
    {
        if (spike.Is(gone))
        {
            spike = nullptr;
        }
    }
    ceActive::ForgetEntity(gone);
}

// ---- Class loading ---------------------------------------------------------------------------

void ceBug::SetBugClass(const cString& name, bool deferred)
{
    // A refused name changes nothing: the bug keeps its present class and no job is queued.
    if (!CheckGameName(name, eGameName::kFile, "bug class", this))
    {
        return;
    }
    cJobHandler* jobs = cJobHandler::Get();
    cClassLoadInbox* hostInbox = world != nullptr ? world->GetClassLoadInbox() : nullptr;
    // Deferring needs a job handler, an inbox to post to and a caller outside the job thread. If
    // one of these is missing, the script is read and run before this call returns.
    if (deferred && jobs != nullptr && !jobs->IsJobThread() && hostInbox != nullptr)
    {
        textDuration = 0.0f;
        textTime = 0.0f;
        textPause = 0.0f;
        // Mended: the name waited for the load, so a bug saved before it wrote an empty class,
        // which read back as the command's default "ant". It is the bug's class from the asking.
        SetClassName(name);
        // Taken here, before the job is queued: the job thread reads it after the queue's lock.
        inbox.store(hostInbox);
        // The name travels inside the job's command and DoJob takes it from there. Reading
        // className on the job thread would race with the main thread, which may set another class
        // meanwhile.
        jobs->AddJob(this, 0, "SetBugClass " + name);
        return;
    }
    // Without a job thread or an inbox to return to, the load runs now.
    cString text;
    const bool found = ReadClassScript(name, text);
    LoadClass(name, found ? &text : nullptr);
}

bool ceBug::ReadClassScript(const cString& name, cString& text)
{
    // Every launch of a class reads the same script: its image is the file system's shared one.
    cFileSystem* fileSystem = cFileSystem::Get();
    if (fileSystem == nullptr)
    {
        return false;
    }
    // The class "ant" is read from "ant.qsc" in the script folder. This function serves both
    // threads, so it touches none of the bug's fields and fills only the caller's text.
    auto image = fileSystem->ReadShared(kScriptFolder + name + ".qsc");
    if (image->GetSize() > 0)
    {
        // The string is sized first, because the copy writes straight into its buffer. A copy is
        // needed since the text may wait in the inbox after the shared image has been let go.
        text.SetLength(image->GetSize());
        std::memcpy(text.GetBuffer(), image->GetData(), size_t(image->GetSize()));
    }
    // Existence is reported apart from size: an empty script counts as found and runs as no lines
    // at all, while a missing one gets logged by LoadClass.
    return image->exists;
}

void ceBug::DoJob(cJob* job)
{
    cClassLoadInbox* target = inbox.load();
    // Other job ids are ignored. The inbox was stored before the job was queued, so it is null
    // here only if no deferred load was ever asked for.
    if (job == nullptr || job->GetId() != 0 || target == nullptr)
    {
        return;
    }
    const cString name = job->GetArg(0).GetText();
    if (!IsGameNameAllowed(name.GetText(), eGameName::kFile))
    {
        return;  // refused when it was queued
    }
    // Only the file is read here: the lines run on the main thread at the inbox's drain.
    cString text;
    const bool found = ReadClassScript(name, text);
    // Posted even when the file is missing, so that the main thread logs the miss and still
    // completes the load; otherwise the bug would wait for a result that never arrives.
    target->Post(this, name, text, found);
}

// A null script text means the file was not found. The begin and finish steps run even then, so
// the bug becomes ready with the values its fields already hold.
void ceBug::LoadClass(const cString& name, const cString* scriptText)
{
    BeginClassLoad(name);
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr)
    {
        if (scriptText != nullptr)
        {
            interpreter->RunText(*scriptText, this);
        }
        else
        {
            interpreter->LogScriptNotFound(kScriptFolder + name);
        }
    }
    FinishClassLoad();
}

void ceBug::BeginClassLoad(const cString& name)
{
    // The name comes first, since the script's Model and material lines ask IsRedTinted, which
    // reads it.
    SetClassName(name);
    // Defaults for a class whose script has no "AttackHitFrame" line. They are set again on each
    // load, so the frames of a previous class do not carry over.
    attackHitFrame[0] = 0.5f;
    attackHitFrame[1] = -1.0f;
    attackHitFrame[2] = -1.0f;
    attackHitFrame[3] = -1.0f;
    // The class's "AttackHitFrame" line may be shorter than what the property last showed.
    if (cProperty* frames = FindProperty("AttackHitFrame"))
    {
        frames->ClearValues();
    }
    // From here until FinishClassLoad the fields are a mix of the old class and the new one. The
    // flag marks the bug as not ready for that time, and the bug is hidden; FinishClassLoad sets
    // the flag again but does not show the bug.
    ready.store(false, std::memory_order_release);
    SetHidden(true);
    followPathOn = true;
    flying = false;
    wait = 0.0f;
    charging = false;
}

void ceBug::FinishClassLoad()
{
    UpdateShadow();
    // These copies must wait for the script, which sets the values they start from: with
    // "InitialHealth 80" the bug begins at 80 and GetHealthRatio gives 1.
    reloadTimer = reload;
    currentHealth = initialHealth;
    if (model != nullptr)
    {
        model->UpdateTransform(GetWorldMatrix(), false);
    }
    ready.store(true, std::memory_order_release);
    random.state = cQorrin::GetTickCount();
    // Last, when the host is complete, because the rider is placed at the host's mount point. The
    // rider is of class kTick, not kWaspHeroTick, so its own load launches no further tick.
    if (kind == eBugKind::kWaspHeroTick)
    {
        LaunchTickRider();
    }
}

void ceBug::LaunchTickRider()
{
    ceBug* tick = world != nullptr ? world->LaunchBug(ContentNames::kTick, side, 1, false, false) : nullptr;
    // There may be no world, or the launch may give no bug; the host then goes on without a rider.
    if (tick == nullptr)
    {
        return;
    }
    tick->SetBugState(bs_riding);
    tick->SetRideHost(this);
    // The tick sits on its host's body, where a collidable one would be in constant contact with
    // it.
    tick->SetCollidable(false);
    tick->SetPosition(GetMountPoint());
}

// ---- Saving ----------------------------------------------------------------------------------

cString ceBug::Save(const cString& indent, bool recursive)
{
    cString out;
    // The class line leads because the Model and material properties further down choose their
    // tint by the class name when they are read back.
    out += indent + "SetBugClass " + className + "\r\n";
    out += indent + "Save_SetWaypoints " + NameOrNull(currentWaypoint) + NameOrNull(nextWaypoint) + "\r\n";
    out += indent + "Save_RideOn " + NameOrNull(rideHost) + "\r\n";
    // Mended: a continued bug drew other numbers than the saved one would have. (Hexadecimal;
    // an old save without the line keeps the state the bug was made with.)
    out += indent + "Save_Random " + cString::Format("%08x", random.state) + "\r\n";
    // The property lines come after the commands above, since Save_SetWaypoints resets the
    // progress that Save_WaypointPercent then restores.
    out += ceActive::Save(indent, recursive);
    // Mended: a continued bug started its animation anew (another idle, another speed, another
    // moment of its attack). After the property lines, which load the model and its animations.
    if (model != nullptr)
    {
        // The time is written as the bits of the float, so it returns exactly, without rounding
        // through decimal text: 0.5 is saved as 3f000000. RestoreAnimation turns the bits back.
        out += indent + "Save_Animation " + cString::Format("%08x", std::bit_cast<uint32_t>(previousAnimationTime)) +
               " \"" + model->GetPlaybackState() + "\"\r\n";
    }
    // Mended: the flash of a bug that exploded was lost at a continue, so its remains kept
    // colliding after the flash, where the saved battle's stopped.
    if (explosionGlowTimer > 0.0f)
    {
        out += indent + "Save_Glow " + ExactNumber(explosionGlowTimer) + "\r\n";
    }
    // Mended: a rescue level's guard that was alerted (hit, or a target seen) forgot it at a
    // continue and stood still again, where the saved one went on fighting.
    if (alertTimer > 0.0f)
    {
        out += indent + "Save_Alert " + ExactNumber(alertTimer) + "\r\n";
    }
    // Mended: a continued gatherer dropped its load where it was saved.
    if (carriedNectar != nullptr)
    {
        out += indent + "Save_Carry " + carriedNectar->GetName() +
               " " + ExactNumber(pickUpTime) + " " + ExactNumber(pickUpDuration) + "\r\n";
    }
    return out;
}

void ceBug::RestoreCarry(const cString& nectarName, float pickUpAt, float pickUpLength)
{
    cModule* found = GetParent() != nullptr ? GetParent()->FindChild(nectarName) : nullptr;
    // The tag test also covers a drop that was not found. Everything is checked before anything is
    // changed, so a refused line leaves the bug's present load alone; one message serves all these
    // cases.
    if (!IsTagged(found, "NECTAR") || !std::isfinite(pickUpAt) || !std::isfinite(pickUpLength) ||
        pickUpLength < 0.0f)
    {
        Log("Cannot carry nectar '" + nectarName + "'. Nectar not found.", 2);
        return;
    }
    auto* drop = static_cast<ceNectar*>(found);
    carriedNectar = drop;
    // The link has two ends: the bug refers to the drop and the drop is told whom it rides on.
    // Setting just one would leave them disagreeing.
    drop->RideOn(this);
    pickUpTime = pickUpAt;
    pickUpDuration = pickUpLength;
}

void ceBug::RestoreAnimation(uint32_t previousTimeBits, const cString& playback)
{
    const float previousTime = std::bit_cast<float>(previousTimeBits);
    // The playback is tried last, so a bad time leaves the model untouched, and the previous time
    // is stored only when the model has accepted the playback. The two values belong together.
    if (model == nullptr || !std::isfinite(previousTime) || !model->SetPlaybackState(playback))
    {
        Log("Cannot restore animation. The saved playback does not fit the model.", 2);
        return;
    }
    previousAnimationTime = previousTime;
}

// ---- Services for the other rules --------------------------------------------------------------

float ceBug::GetSoundPan() const
{
    return GameSound::PanFromX(GetPosition().x);
}

float ceBug::GetHealthRatio() const
{
    // An initial health of 0 gives 0 instead of a division by zero. The result is not clamped: 50
    // of 200 gives 0.25, and health above the initial value gives more than 1.
    return initialHealth != 0.0f ? currentHealth / initialHealth : 0.0f;
}

float ceBug::DistanceTo(const ceBug& other) const
{
    // Measured between the centres, height included. The radii are not subtracted, so two touching
    // bugs of radius 1 are 2 apart.
    return (other.GetPosition() - GetPosition()).Length();
}
