#include "engine/graphics/cBody.h"

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cModel.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// How far from 1 a unit vector's squared length lies after its rounding to a file and back.
constexpr float kUnitRounding = 4.0f * FLT_EPSILON;

enum eCommand
{
    kConnectTo = 0,
    kDisconnectFrom = 1,
};

using cPrototype = cInterpreter::cPrototype;

const cPrototype kCommands[] = {
    {kConnectTo, "ConnectTo entity"},
    {kDisconnectFrom, "DisconnectFrom entity"},
};

enum eProperty
{
    kPosition = 1,
    kDirection = 2,
    kFirstMaterial = 3,
    kLastMaterial = 22,  // subsets 0 to 19
};

const char* const kLineEnd = "\r\n";

// strcmp's byte order, as the module lists use.
int CompareNames(const cString& a, const cString& b)
{
    return std::strcmp(a.GetText(), b.GetText());
}
}  // namespace

cBody::cBody() : creationSerial(nextCreationSerial.fetch_add(1, std::memory_order_relaxed))
{
    SetTag("BODY");
    RegisterProperty("Position", kPosition, 0.0f, 0);
    RegisterProperty("Direction", kDirection, 0.0f, 0);
    RegisterCommands();
}

cBody::~cBody()
{
    DropReferrers();
    DisconnectAll();
    DisconnectAllIncoming();
    DeleteChildren();
    connectedTo.Free();
    connectedFrom.Free();
    models.Free();
}

void cBodyLink::Attach(cBody* target, void* typedTarget)
{
    if (target == body)
    {
        return;
    }
    Detach();
    if (target == nullptr)
    {
        return;
    }
    body = target;
    typed = typedTarget;
    next = target->referrers;
    if (next != nullptr)
    {
        next->previous = this;
    }
    target->referrers = this;
}

void cBodyLink::Detach()
{
    if (body == nullptr)
    {
        return;
    }
    if (previous != nullptr)
    {
        previous->next = next;
    }
    else
    {
        body->referrers = next;
    }
    if (next != nullptr)
    {
        next->previous = previous;
    }
    body = nullptr;
    typed = nullptr;
    previous = nullptr;
    next = nullptr;
}

void cBody::TellReferrers()
{
    while (referrers != nullptr)
    {
        cBodyLink* first = referrers;
        cBody* holder = first->holder;
        holder->ForgetEntity(this);
        if (referrers != first)
        {
            continue;
        }
        // The holder kept it: cleared here, with every other reference of that holder to it.
        holder->Log("Cannot keep a reference to '" + GetName() + "' that is about to be deleted. Reference cleared.", 3);
        for (cBodyLink* link = referrers; link != nullptr;)
        {
            cBodyLink* following = link->next;
            if (link->holder == holder)
            {
                link->Detach();
            }
            link = following;
        }
    }
}

int cBody::CountReferrers() const
{
    int count = 0;
    for (const cBodyLink* link = referrers; link != nullptr; link = link->next)
    {
        count++;
    }
    return count;
}

void cBody::DropReferrers()
{
    while (referrers != nullptr)
    {
        referrers->Detach();
    }
}

void cBody::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

void cBody::ExecuteCommand(const cCommand& command)
{
    if (command.GetId() != kConnectTo && command.GetId() != kDisconnectFrom)
    {
        return;
    }
    cModule* parentModule = GetParent();
    if (parentModule == nullptr)
    {
        return;
    }
    auto* sibling = cBody::FromModule(parentModule->FindChild(command.GetArg(0).GetText()));
    if (sibling == nullptr)
    {
        return;
    }
    if (command.GetId() == kConnectTo)
    {
        Connect(sibling, false);
    }
    else
    {
        Disconnect(sibling, false);
    }
}

void cBody::UpdateProperty(cProperty& property)
{
    int id = property.GetId();
    if (id == kPosition)
    {
        property.SetVector(GetPosition());
        return;
    }
    if (id == kDirection)
    {
        property.SetVector(GetDirection());
        return;
    }
    if (id >= kFirstMaterial && id <= kLastMaterial)
    {
        if (models.GetCount() == 0)
        {
            return;
        }
        int subset = id - kFirstMaterial;
        cModel* model = models[0];
        model->EnsureSubsets(subset + 1);
        property.SetText(model->GetSubsetMaterialName(subset));
        return;
    }
    cModule::UpdateProperty(property);
}

void cBody::CommitProperty(cProperty& property)
{
    int id = property.GetId();
    if (id == kPosition)
    {
        SetPosition(property.GetVector());
        return;
    }
    if (id == kDirection)
    {
        // Mended: a saved direction is already of unit length, and normalising it again moved
        // it by a rounding step, so a continued body turned otherwise than the saved one.
        const cVector direction = property.GetVector();
        const float lengthSquared = Dot(direction, direction);
        if (std::fabs(lengthSquared - 1.0f) <= kUnitRounding)
        {
            SetFacing(direction);
        }
        else
        {
            SetDirection(direction);
        }
        return;
    }
    if (id >= kFirstMaterial && id <= kLastMaterial)
    {
        if (models.GetCount() > 0)
        {
            models[0]->SetSubsetMaterialByName(id - kFirstMaterial, property.GetText());
        }
        return;
    }
    cModule::CommitProperty(property);
}

cString cBody::Save(const cString& indent, bool recursive)
{
    cString out;
    if (!IsSaveable())
    {
        return out;
    }
    for (cBody* target : connectedTo)
    {
        out += indent;
        out += "ConnectTo \"";
        out += target->GetName();
        out += '"';
        out += kLineEnd;
    }
    out += cModule::Save(indent, recursive);
    return out;
}

void cBody::Init() {}

void cBody::SetPosition(const cVector& position)
{
    SettleLocalMatrix();
    localMatrix.SetRow(3, position);
}

void cBody::SetPositionXYZ(float x, float y, float z)
{
    SettleLocalMatrix();
    localMatrix.SetRow(3, cVector{x, y, z});
}

// A body's children lie scattered over the heap, and the per-frame walks over them wait mostly
// for their lines. They are asked for in a pipeline, each step reading only lines an earlier
// step asked for: the child eight ahead (its class, flags, matrices and model list), and for
// the transform update its model list's storage six ahead, its first model four ahead, that
// model's subset slots two ahead, the subset and the vertices one ahead. Only addresses of a
// child that is no body are asked for, never read. Inlined by force: as a call of its own GCC
// finds it free of effects and drops it.
[[gnu::always_inline]] inline void cBody::PrefetchBodyLines(const cModule* module, bool transform) const
{
    const char* child = reinterpret_cast<const char*>(module);
    const char* self = reinterpret_cast<const char*>(this);
    __builtin_prefetch(child);
    __builtin_prefetch(child + (reinterpret_cast<const char*>(&GetChildren()) - self));
    const char* last = reinterpret_cast<const char*>(&hidden);
    // Update reads the flags and the model list, not the matrices between them.
    for (const char* field = reinterpret_cast<const char*>(&models); field <= last;
         field += transform ? 64 : last - field + 1)
    {
        __builtin_prefetch(child + (field - self));
    }
    __builtin_prefetch(child + (last - self));
}

// Written out without helpers: in the sanitizer builds each small call here was one more
// call per child and frame.
[[gnu::always_inline]] inline void cBody::PrefetchChildren(cSearchable* const* children, int count, int i,
                                                           bool transform) const
{
    if (i == 0)
    {
        // Bodies of a few children (a bug has three) never reach the pipeline's far end: their
        // first children are asked for at once, so that their misses overlap.
        for (int at = 1; at < count && at < 8; ++at)
        {
            PrefetchBodyLines(static_cast<const cModule*>(children[at]), transform);
        }
    }
    if (i + 8 < count)
    {
        PrefetchBodyLines(static_cast<const cModule*>(children[i + 8]), transform);
    }
    if (!transform)
    {
        return;  // Update reads a child's models only while one of them fades
    }
    // The children 6, 4, 2 and 1 steps ahead, as bodies; null past the end or for a module that
    // is no body. Only the first model of a child whose model list was asked for six steps
    // before is read: reading the list of one of the first children would wait for it here
    // instead of in its own update.
    const cModel* firstModels[3] = {};  // 4, 2 and 1 ahead
    const int ahead[4] = {6, 4, 2, 1};
    for (int step = 0; step < 4; ++step)
    {
        const int at = i + ahead[step];
        if (at >= count || (step > 0 && at < 6))
        {
            continue;
        }
        const auto* module = static_cast<const cModule*>(children[at]);
        if (module == nullptr || !module->IsBody())
        {
            continue;
        }
        const cArray<cModel*>& childModels = static_cast<const cBody*>(module)->models;
        if (childModels.GetCount() == 0)
        {
            continue;
        }
        if (step == 0)
        {
            __builtin_prefetch(childModels.begin());
        }
        else
        {
            firstModels[step - 1] = childModels[0];
        }
    }
    if (const cModel* model = firstModels[0])
    {
        const char* bytes = reinterpret_cast<const char*>(model);
        for (int line = 0; line < 5; ++line)
        {
            __builtin_prefetch(bytes + line * 64);
        }
    }
    if (const cModel* model = firstModels[1]; model != nullptr && model->GetSubsetCount() > 0)
    {
        __builtin_prefetch(model->GetSubsetSlot(0));
    }
    if (const cModel* model = firstModels[2])
    {
        if (model->GetSubsetCount() > 0)
        {
            const char* subset = reinterpret_cast<const char*>(model->GetSubset(0));
            __builtin_prefetch(subset);
            __builtin_prefetch(subset + 64);
        }
        // A model whose file had no vertices holds none: no address to step from.
        if (const uint8_t* vertices = model->GetVertexData(); vertices != nullptr)
        {
            __builtin_prefetch(vertices);
            __builtin_prefetch(vertices + 64);
        }
    }
}

void cBody::PrefetchObject(const void* object, size_t size)
{
    if (object == nullptr || size == 0)
    {
        return;
    }
    const char* bytes = static_cast<const char*>(object);
    for (size_t offset = 0; offset < size; offset += 64)
    {
        __builtin_prefetch(bytes + offset);
    }
    __builtin_prefetch(bytes + size - 1);
}

void cBody::PrefetchUpdate() const
{
    PrefetchObject(this, sizeof(cBody));
    __builtin_prefetch(GetChildren().begin());
}

void cBody::PrefetchChildrenForUpdate() const
{
    const int count = GetChildCount() < 8 ? GetChildCount() : 8;
    const uint32_t idle = KnownIdleChildren();
    for (int at = 0; at < count; ++at)
    {
        if ((idle >> at & 1u) == 0)
        {
            PrefetchBodyLines(GetChild(at), false);
        }
    }
}

bool cBody::IsKnownIdleChild(const cModule* child) const
{
    const uint32_t idle = KnownIdleChildren();
    const int count = GetChildCount() < 32 ? GetChildCount() : 32;
    for (int at = 0; idle != 0 && at < count; ++at)
    {
        if (GetChild(at) == child)
        {
            return (idle >> at & 1u) != 0;
        }
    }
    return false;
}

void cBody::Update(float step, float frameTime)
{
    if (dead)
    {
        if (frameTime > 0.0f)
        {
            removable = true;
        }
        return;
    }
    if (hidden)
    {
        return;
    }
    if (active && frameTime != 0.0f)
    {
        UpdateModels(frameTime);
    }
    // Children are updated even when this body is inactive. Those idle at the last pass are
    // passed over unread; the rest say afterwards whether they are idle now. The last pass's
    // record is asked again at each child and replaced only after the walk: once a child's
    // update changes the list or wakes a body, it no longer holds, and from there on, and at
    // the next pass, every child is updated again.
    const uint32_t epoch = GetWakeEpoch();
    const uint32_t version = GetChildren().GetVersion();
    uint32_t idle = 0;
    // The list is read again after every child's update, which may change it.
    const cArray<cSearchable*>& list = GetChildren().GetByName();
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const uint32_t bit = i < 32 ? 1u << i : 0u;
        if ((KnownIdleChildren() & bit) != 0)
        {
            idle |= bit;
            continue;
        }
        cSearchable* const* children = list.GetData();
        PrefetchChildren(children, list.GetCount(), i, false);
        if (auto* child = cBody::FromModule(static_cast<cModule*>(children[i])))
        {
            child->Update(step, frameTime);
            // A child that left the list during its update may be gone: not asked.
            if (bit != 0 && GetChildren().GetVersion() == version && child->IsUpdateIdle())
            {
                idle |= bit;
            }
        }
    }
    idleChildren = idle;
    idleChildrenEpoch = epoch;
    idleChildrenVersion = version;
}

void cBody::UpdateModels(float frameTime)
{
    // Read before the pass: a fade begun during it is seen at the next call.
    const uint32_t epoch = cModel::GetFadeEpoch();
    if (modelsIdle && modelsIdleEpoch == epoch)
    {
        return;
    }
    bool idle = true;
    for (cModel* model : models)
    {
        model->Update(frameTime);
        idle = idle && model->IsIdleBetweenFrames();
    }
    modelsIdle = idle;
    modelsIdleEpoch = epoch;
}

namespace
{
// CombineTransform when the result overwrites an operand: through a copy, as the product is.
// Out of line, so the usual call keeps no matrix of its own on its stack (the sanitizer builds
// poison and clear every local array of every call).
[[gnu::noinline]] void CombineIntoOperand(const cMatrix& local, const cMatrix& parent, cMatrix& world)
{
    cMatrix affine = local;
    affine.m[3] = affine.m[7] = affine.m[11] = 0.0f;
    affine.m[15] = 1.0f;
    cMatrix::Multiply(affine, parent, world);
    world.m[3] = world.m[7] = world.m[11] = 0.0f;
    world.m[15] = 1.0f;
}
}  // namespace

// The product of cMatrix::Multiply, element for element, with the local fourth column read as
// (0, 0, 0, 1) instead of copied in first: every body and model of every frame passes here, and
// the copies were most of its time in the sanitizer builds. Each element still sums its four
// products in k order from 0, so even a zero weight times an infinite parent element gives
// the NaN it gave. The sums are plain locals rather than arrays, which the sanitizer builds
// kept on the stack and poisoned at every call.
void cBody::CombineTransform(const cMatrix& local, const cMatrix& parent, cMatrix& world)
{
    if (&world == &parent || &world == &local)
    {
        CombineIntoOperand(local, parent, world);
        return;
    }
    const float* p = parent.m;
    for (int row = 0; row < 4; ++row)
    {
        const float w0 = local.m[row * 4];
        const float w1 = local.m[row * 4 + 1];
        const float w2 = local.m[row * 4 + 2];
        const float w3 = row == 3 ? 1.0f : 0.0f;
        float s0 = 0.0f;
        float s1 = 0.0f;
        float s2 = 0.0f;
        s0 += w0 * p[0];
        s1 += w0 * p[1];
        s2 += w0 * p[2];
        s0 += w1 * p[4];
        s1 += w1 * p[5];
        s2 += w1 * p[6];
        s0 += w2 * p[8];
        s1 += w2 * p[9];
        s2 += w2 * p[10];
        s0 += w3 * p[12];
        s1 += w3 * p[13];
        s2 += w3 * p[14];
        world.m[row * 4] = s0;
        world.m[row * 4 + 1] = s1;
        world.m[row * 4 + 2] = s2;
        world.m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
}

void cBody::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    if (dead || hidden)
    {
        return;
    }
    if (active)
    {
        // Asked for now, read after the children: a bug's half a dozen sprites arrive
        // together instead of one miss after another.
        for (int i = 0; i < models.GetCount() && i < 8; ++i)
        {
            const char* model = reinterpret_cast<const char*>(models[i]);
            __builtin_prefetch(model);
            __builtin_prefetch(model + 64);
        }
    }
    SettleLocalMatrix();
    CombineTransform(localMatrix, parentWorld, worldMatrix);
    // The list is read again after every child's transform, which may change it.
    const cArray<cSearchable*>& list = GetChildren().GetByName();
    for (int i = 0; i < list.GetCount(); ++i)
    {
        cSearchable* const* children = list.GetData();
        PrefetchChildren(children, list.GetCount(), i, true);
        if (auto* child = cBody::FromModule(static_cast<cModule*>(children[i])))
        {
            child->UpdateTransform(worldMatrix, markForDrawing);
        }
    }
    if (active)
    {
        for (cModel* model : models)
        {
            model->UpdateTransform(worldMatrix, markForDrawing);
        }
    }
}

void cBody::Kill()
{
    PlacementFlagChanging();
    const bool first = !dead;
    if (first)
    {
        Wake();
    }
    dead = true;
    active = false;
    if (cBody* owner = first ? FromModule(GetParent()) : nullptr)
    {
        owner->OnChildKilled(this);
    }
}

cBody* cBody::Spawn(const cString& spawnName)
{
    Log("Cannot spawn Body '" + spawnName + "'. Spawn function not implemented.", 3);
    return nullptr;
}

void cBody::SetDirection(const cVector& direction)
{
    SetFacing(direction.IsZero() ? cVector{0.0f, 1.0f, 0.0f} : Normalized(direction));
}

void cBody::SetFacing(const cVector& facing)
{
    const cVector up{0.0f, 0.0f, -1.0f};
    cVector xAxis = Normalized(Cross(up, facing));
    cVector zAxis = Cross(xAxis, facing);
    SettleLocalMatrix();
    localMatrix.SetRow(0, xAxis);
    localMatrix.SetRow(1, facing);
    localMatrix.SetRow(2, zAxis);
}

void cBody::AddModel(cModel* model)
{
    if (model == nullptr)
    {
        return;
    }
    SetSaveable();
    models.Add(model);
    model->SetOwner(this);
    modelsIdle = false;
    OnModelAdded();
}

void cBody::RemoveModel(cModel* model)
{
    if (model == nullptr)
    {
        return;
    }
    OnModelLeaving();
    models.RemoveValue(model);
    // Mended: a model let go no longer names this body, which may be deleted while the model is
    // still drawn; one that another body has taken since keeps that owner.
    if (model->GetOwner() == this)
    {
        model->SetOwner(nullptr);
    }
}

void cBody::DeleteModels()
{
    if (models.GetCount() > 0)
    {
        OnModelLeaving();
    }
    for (cModel* model : models)
    {
        delete model;
    }
    models.SetCount(0);
}

void cBody::InsertByName(cArray<cBody*>& list, cBody* body)
{
    // After any equal names, so bodies that share a name keep their connection order.
    int index = 0;
    while (index < list.GetCount() && CompareNames(list[index]->GetName(), body->GetName()) <= 0)
    {
        index++;
    }
    list.InsertAt(index, body);
}

bool cBody::RemoveBody(cArray<cBody*>& list, cBody* body)
{
    int index = list.FindLast(body);
    if (index < 0)
    {
        return false;
    }
    list.RemoveAt(index);
    return true;
}

// Mended: connection lists may hold bodies of equal names (from different parents); they used to
// rename the newcomer, which broke its place in its own parent's sorted child list.
void cBody::Connect(cBody* other, bool bothWays)
{
    if (other == nullptr)
    {
        return;
    }
    if (!connectedTo.Contains(other))
    {
        InsertByName(connectedTo, other);
        InsertByName(other->connectedFrom, this);
    }
    if (bothWays && !other->connectedTo.Contains(this))
    {
        InsertByName(other->connectedTo, this);
        InsertByName(connectedFrom, other);
    }
}

void cBody::Disconnect(cBody* other, bool bothWays)
{
    if (other == nullptr)
    {
        return;
    }
    if (RemoveBody(connectedTo, other))
    {
        RemoveBody(other->connectedFrom, this);
    }
    if (bothWays && RemoveBody(other->connectedTo, this))
    {
        RemoveBody(connectedFrom, other);
    }
}

void cBody::DisconnectAll()
{
    while (connectedTo.GetCount() > 0)
    {
        Disconnect(connectedTo[connectedTo.GetCount() - 1], false);
    }
}

void cBody::DisconnectAllIncoming()
{
    while (connectedFrom.GetCount() > 0)
    {
        int count = connectedFrom.GetCount();
        connectedFrom[count - 1]->Disconnect(this, false);
        if (connectedFrom.GetCount() == count)
        {
            connectedFrom.RemoveAt(count - 1);  // never loop on an entry its source does not know
        }
    }
}

cBody* cBody::GetConnectedTo(int index) const
{
    return index >= 0 && index < connectedTo.GetCount() ? connectedTo[index] : nullptr;
}

cBody* cBody::GetConnectedFrom(int index) const
{
    return index >= 0 && index < connectedFrom.GetCount() ? connectedFrom[index] : nullptr;
}

bool cBody::IsConnectedTo(const cBody* other) const
{
    return connectedTo.Contains(const_cast<cBody*>(other));
}

cBody* cBody::NextVisibleChild(bool restart)
{
    if (!IsVisible())
    {
        return nullptr;
    }
    for (cModule* child = NextChild(restart); child != nullptr; child = NextChild(false))
    {
        auto* body = cBody::FromModule(child);
        if (body != nullptr && body->IsVisible())
        {
            return body;
        }
    }
    return nullptr;
}

void cBody::DeleteChildren()
{
    cArray<cModule*> doomed;
    for (int i = 0; i < GetChildCount(); ++i)
    {
        doomed.Add(GetChild(i));
    }
    for (cModule* child : doomed)
    {
        RemoveChild(child);
        if (auto* body = cBody::FromModule(child))
        {
            body->DeleteChildren();
        }
        delete child;
    }
    DeleteModels();
}

void cBody::RegisterMaterialProperties()
{
    if (models.GetCount() != 1)
    {
        return;
    }
    int subsetCount = models[0]->GetSubsetCount();
    for (int subset = 0; subset < subsetCount; ++subset)
    {
        cString propertyName = "Material" + cString::FromInt(subset);
        if (!HasProperty(propertyName))
        {
            RegisterStringProperty(propertyName, subset + kFirstMaterial, "SYSTEM/lighted", 0);
        }
    }
}
