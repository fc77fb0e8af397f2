#include "engine/graphics/cParticleSystem.h"

#include "source/base/cMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
bool IsFinite(const cVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// (x, y) turned by angle about Z, as a row vector times the Z rotation.
void Rotate(float angle, float& x, float& y)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float turnedX = x * c - y * s;
    y = x * s + y * c;
    x = turnedX;
}
}  // namespace

cParticleSystem::cParticleSystem()
{
    updatesEveryFrame = true;
    particleTemplate.alive = true;
    particleTemplate.color = 0xFFFFFFFF;
    particleTemplate.width = 1.0f;
    particleTemplate.height = 1.0f;
    particleTemplate.scale = 1.0f;
    particleTemplate.frame = -1;
    SetAxes(cVector{0.0f, 0.0f, 1.0f}, cVector{0.0f, 1.0f, 0.0f});
}

cParticleSystem::~cParticleSystem()
{
    particles.Free();
}

// ---- Pool --------------------------------------------------------------------------------

void cParticleSystem::SetCapacity(int count)
{
    count = std::clamp(count, 0, kMaxCapacity);
    const int oldCount = particles.GetCount();
    SetSlotCount(particles, count, slotsEverUsed);
    if (count > oldCount)
    {
        ResetParticles(oldCount, count);
    }
}

void cParticleSystem::ResetParticles(int first, int end)
{
    first = std::max(first, 0);
    end = std::min(end, particles.GetCount());
    for (int i = first; i < end; ++i)
    {
        cParticle& slot = particles[i];
        slot.alive = false;
        slot.position = cVector{};
        slot.color = 0;
        slot.width = 0.0f;
        slot.height = 0.0f;
        slot.angle = 0.0f;
        slot.frame = -1;
    }
    rebuild = true;
}

int cParticleSystem::FindFreeSlot()
{
    const int count = particles.GetCount();
    // Mended: an empty pool has no slot to give; emissions into it are dropped.
    if (count <= 0)
    {
        return -1;
    }
    if (aliveCount >= count)
    {
        freeCursor += 1;
        if (freeCursor >= count || freeCursor < 0)
        {
            freeCursor = 0;
        }
        return freeCursor;
    }
    if (freeCursor >= count || freeCursor < 0)
    {
        freeCursor = 0;
    }
    for (int tries = 0; tries < count; ++tries)
    {
        if (!particles[freeCursor].alive)
        {
            return freeCursor;
        }
        freeCursor += 1;
        if (freeCursor >= count)
        {
            freeCursor = 0;
        }
    }
    return freeCursor;
}

// ---- Settings ----------------------------------------------------------------------------

void cParticleSystem::SetBox(const cBox& box)
{
    localBox = box;
    worldBox = box;
}

void cParticleSystem::SetBillboardFromView(const cMatrix& camera)
{
    SetBillboard(BillboardFromView(camera));
}

cParticleSystem::cBillboard cParticleSystem::BillboardFromView(const cMatrix& camera)
{
    cMatrix rotation = camera;
    rotation.SetTranslation(cVector{});
    cMatrix inverse;
    MatrixInverse(rotation, inverse);
    cBillboard billboard{inverse.GetRow(0), inverse.GetRow(1), inverse.GetRow(2)};
    // A singular camera matrix gives no axes.
    billboard.valid = IsFinite(billboard.right) && IsFinite(billboard.up) && IsFinite(billboard.normal);
    return billboard;
}

void cParticleSystem::SetBillboard(const cBillboard& billboard)
{
    if (!billboard.valid)
    {
        return;
    }
    right = billboard.right;
    up = billboard.up;
    normal = billboard.normal;
}

void cParticleSystem::SetAxes(const cVector& newNormal, const cVector& newUp)
{
    normal = newNormal.IsZero() ? cVector{0.0f, 0.0f, 1.0f} : Normalized(newNormal);
    up = newUp.IsZero() ? cVector{0.0f, 1.0f, 0.0f} : Normalized(newUp);
    const float along = Dot(up, normal);
    if (along > 0.0001f)
    {
        up = Normalized(up - normal * along);
    }
    right = Cross(up, normal);
}

void cParticleSystem::SetFrame(int newFrame)
{
    frame = newFrame;
    rebuild = true;
}

void cParticleSystem::SetColumns(int count)
{
    // Guarded: no columns would divide the atlas by zero.
    columns = std::max(count, 1);
    rebuild = true;
}

// ---- Frame -------------------------------------------------------------------------------

void cParticleSystem::Update(float frameTime)
{
    if (!active)
    {
        return;
    }
    cModel::Update(frameTime);
}

void cParticleSystem::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    cMatrix parent = parentWorld;
    if (translationOnly)
    {
        const cVector offset = parentWorld.GetTranslation();
        parent.SetIdentity();
        parent.SetTranslation(offset);
        worldBox.min = localBox.min + offset;
        worldBox.max = localBox.max + offset;
    }
    cModel::UpdateTransform(parent, markForDrawing && active);
    if (!active)
    {
        for (cModelSubset* subset : subsets)
        {
            subset->visible = false;
        }
    }
}

void cParticleSystem::Rebuild()
{
    vertexFormat = kVertexColorUv;
    indexFormat = kIndex16;
    const int count = particles.GetCount();
    if (int64_t(4) * count * GetVertexStride() > vertexCapacity)
    {
        SetVertexCapacity(4 * count);
    }
    EnsureSubsets(1);
    if (int64_t(6) * count * GetIndexSize() > subsets[0]->indexCapacity)
    {
        SetSubsetIndexCapacity(0, 6 * count);
    }
    const int vertexRoom = vertexCapacity / int(GetVertexStride());
    const int indexRoom = subsets[0]->indexCapacity / int(GetIndexSize());
    auto* vertices = reinterpret_cast<cColorUvVertex*>(vertexData);
    auto* indices = reinterpret_cast<uint16_t*>(subsets[0]->indexData);

    const int cellColumns = std::max(columns, 1);
    float cell = 1.0f;
    float baseS = 0.0f;
    float baseT = 0.0f;
    if (frame != -1)
    {
        cell = 1.0f / float(cellColumns);
        baseS = float(frame % cellColumns) * cell;
        baseT = float(frame / cellColumns) * cell;
    }

    // Corner k of a quad takes its place in the vertex list at slot[k]: the top row first
    // (corners 0, 1, then 3, 2); y down swaps the rows.
    static constexpr int kTopRowFirst[4] = {0, 1, 3, 2};
    static constexpr int kBottomRowFirst[4] = {2, 3, 1, 0};
    const int* slot = yDown ? kBottomRowFirst : kTopRowFirst;
    // Written field by field through plain pointers: a record copied whole costs a checked
    // block copy in the sanitizer builds, and this loop runs for every live particle of the
    // world in every frame.
    const cParticle* pool = particles.GetData();
    aliveCount = 0;
    const int end = GetLiveEnd();
    int lastLive = -1;
    bool allSeen = true;
    for (int i = 0; i < end; ++i)
    {
        const cParticle& particle = pool[i];
        if (!particle.alive)
        {
            continue;
        }
        const int n = aliveCount;
        if (4 * n + 4 > vertexRoom || 6 * n + 6 > indexRoom || vertices == nullptr || indices == nullptr)
        {
            allSeen = false;
            break;  // storage could not be made; draw what fits
        }
        lastLive = i;
        float s0 = baseS;
        float t0 = baseT;
        if (particle.frame != -1)
        {
            s0 = float(particle.frame % cellColumns) * cell;
            t0 = float(particle.frame / cellColumns) * cell;
        }
        const float s1 = s0 + cell;
        const float t1 = t0 + cell;

        // Corner 0 is the top-left of the unrotated quad; each next one a quarter turn clockwise.
        float corners[4][2];
        corners[0][0] = -particle.width / 2.0f * particle.scale;
        corners[0][1] = particle.height / 2.0f * particle.scale;
        Rotate(particle.angle, corners[0][0], corners[0][1]);
        for (int k = 1; k < 4; ++k)
        {
            corners[k][0] = corners[k - 1][1];
            corners[k][1] = -corners[k - 1][0];
        }
        const float cornerU[4] = {s0, s1, s1, s0};
        const float cornerV[4] = {t0, t0, t1, t1};
        cColorUvVertex* quad = vertices + 4 * n;
        for (int k = 0; k < 4; ++k)
        {
            const cVector place = particle.position + right * corners[k][0] + up * corners[k][1];
            cColorUvVertex& vertex = quad[slot[k]];
            vertex.x = place.x;
            vertex.y = place.y;
            vertex.z = place.z;
            vertex.color = particle.color;
            vertex.u = cornerU[k];
            vertex.v = cornerV[k];
        }
        WriteQuadIndices(indices + 6 * n, uint16_t(4 * n));
        aliveCount += 1;
    }
    SetVertexCount(4 * aliveCount, false);
    SetSubsetIndexCount(0, 6 * aliveCount, false);
    if (allSeen)
    {
        liveEnd = lastLive + 1;
    }
    rebuild = false;
}
