// The hash's order as a saved game keeps it. A world read back from a file inserts its objects
// afresh in creation order, so its cell lists and neighbour lists (which decide the order in
// which contacts are found and answered) would otherwise come in another order than the saved
// world's, whose lists grew out of every arrival, move and removal of the battle.
#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/physics/cHashSpace.h"

namespace
{
void DescribeTree(const cHashSection* section, std::vector<cSectionKey>& out)
{
    for (const cHashSection* child : section->GetChildren())
    {
        out.push_back({child->GetLevel(), child->GetX(), child->GetY(), child->GetZ()});
        DescribeTree(child, out);
    }
}
}  // namespace

std::vector<cHeldPlace> cHashSpace::DescribeOrder(std::span<cBoundedObject* const> objects) const
{
    std::unordered_map<const cBoundedObject*, int32_t> indexes;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        indexes.try_emplace(objects[i], int32_t(i));
    }
    std::vector<cHeldPlace> places(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const cBoundedObject* object = objects[i];
        if (object == nullptr || object->hashOwner != this || object->hashState != kInCells)
        {
            continue;
        }
        cHeldPlace& place = places[i];
        place.inCells = true;
        place.range = object->hashRange;
        // Its place among the described objects of each cell: the others (a projectile, say) are
        // not there when the description is taken.
        for (const cHashSection* section : object->sections)
        {
            int32_t rank = 0;
            for (const cBoundedObject* member : section->GetObjects())
            {
                if (member == object)
                {
                    break;
                }
                rank += indexes.count(member) > 0 ? 1 : 0;
            }
            place.cellPlaces.push_back(rank);
        }
        for (const cBoundedObject::cNeighbourEntry& link : object->links)
        {
            auto found = indexes.find(link.object);
            if (found != indexes.end())
            {
                place.neighbours.push_back(found->second);
            }
        }
    }
    return places;
}

std::vector<cSectionKey> cHashSpace::DescribeFinerSections() const
{
    // The roots by their coordinates: the table's own order follows its history.
    std::vector<const cHashSection*> roots;
    table.ForEach([&roots](const cHashSection* section) {
        if (section->GetLevel() == 0 && section->GetChildren().GetCount() > 0)
        {
            roots.push_back(section);
        }
    });
    std::sort(roots.begin(), roots.end(), [](const cHashSection* a, const cHashSection* b) {
        return std::make_tuple(a->GetX(), a->GetY(), a->GetZ()) < std::make_tuple(b->GetX(), b->GetY(), b->GetZ());
    });
    std::vector<cSectionKey> finer;
    for (const cHashSection* root : roots)
    {
        DescribeTree(root, finer);
    }
    return finer;
}

bool cHashSpace::IsInsertableRange(const cHashRange& range) const
{
    auto span = [](int64_t low, int64_t high) {
        return low <= high && low >= -kCoordinateLimit && high <= kCoordinateLimit ? high - low + 1 : 0;
    };
    const int64_t cells = span(range.x0, range.x1) * span(range.y0, range.y1);
    // Each span is at most 2^31, and two within the cell limit leave no overflow for the third.
    return range.level >= 0 && range.level < kTabledLevels && cells > 0 && cells <= kMaxCells &&
           cells * span(range.z0, range.z1) > 0 && cells * span(range.z0, range.z1) <= kMaxCells;
}

void cHashSpace::OrderFinerSections(std::span<const cSectionKey> finer)
{
    std::unordered_map<const cHashSection*, size_t> ranks;
    std::vector<cHashSection*> parents;
    for (size_t i = 0; i < finer.size(); ++i)
    {
        const cSectionKey& key = finer[i];
        auto outside = [](int32_t coordinate) { return std::abs(int64_t(coordinate)) > kCoordinateLimit; };
        if (key.level < 1 || key.level >= kTabledLevels || outside(key.x) || outside(key.y) || outside(key.z))
        {
            continue;
        }
        // Described parents first: a cell whose parent is not there yet is left out, so that no
        // line (of a hostile file, say) makes more than a cell and its root.
        if (key.level > 1 && GetSection(key.level - 1, key.x >> 1, key.y >> 1, key.z >> 1, false) == nullptr)
        {
            continue;
        }
        cHashSection* section = GetSection(key.level, key.x, key.y, key.z, true);
        if (ranks.try_emplace(section, i).second)
        {
            parents.push_back(section->parent);
        }
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    // A cell described made first; one the description did not name after them, as it came.
    auto rank = [&ranks](const cHashSection* section) {
        auto found = ranks.find(section);
        return found != ranks.end() ? found->second : SIZE_MAX;
    };
    for (cHashSection* parent : parents)
    {
        std::stable_sort(parent->children.begin(), parent->children.end(),
                         [&rank](const cHashSection* a, const cHashSection* b) { return rank(a) < rank(b); });
    }
}

void cHashSpace::AddInOrder(std::span<cBoundedObject* const> objects, std::span<const cHeldPlace> places,
                            std::span<const cSectionKey> finer)
{
    OrderFinerSections(finer);
    // Those placed in their described cells, with their descriptions.
    std::vector<cBoundedObject*> placed;
    std::vector<const cHeldPlace*> placedAs;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        cBoundedObject* object = objects[i];
        if (object == nullptr || Holds(object))
        {
            continue;
        }
        AddObject(object);
        if (i >= places.size() || !places[i].inCells || !IsInsertableRange(places[i].range) ||
            object->hashState != kInCells)
        {
            continue;
        }
        cHashRange range = places[i].range;
        range.cellCount = (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) * (range.z1 - range.z0 + 1);
        if (places[i].cellPlaces.size() != size_t(range.cellCount))
        {
            continue;
        }
        // In the cells it had, not those its box chooses now: the next step re-bins it exactly
        // where the saved world's would.
        TakeOut(object);
        object->hashState = kInCells;
        InsertAt(object, range);
        placed.push_back(object);
        placedAs.push_back(&places[i]);
    }
    OrderCellLists(placed, placedAs);
    OrderNeighbourLists(objects, placed, placedAs);
}

void cHashSpace::OrderCellLists(std::span<cBoundedObject* const> placed, std::span<const cHeldPlace* const> places)
{
    // (cell, described place, object), grouped by cell. Each placed object goes back to its
    // place; the others of the cell (those whose own cells were not described, as the camera
    // is not) fill the places left, in their order, so that where a cell holds what it held
    // they stand where they stood.
    std::vector<std::tuple<cHashSection*, int32_t, cBoundedObject*>> entries;
    const std::unordered_set<const cBoundedObject*> isPlaced(placed.begin(), placed.end());
    for (size_t i = 0; i < placed.size(); ++i)
    {
        cBoundedObject* object = placed[i];
        for (int k = 0; k < object->sections.GetCount(); ++k)
        {
            entries.emplace_back(object->sections[k], places[i]->cellPlaces[size_t(k)], object);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::get<0>(a) != std::get<0>(b) ? std::less<>()(std::get<0>(a), std::get<0>(b))
                                                : std::get<1>(a) < std::get<1>(b);
    });
    std::vector<cBoundedObject*> slots;
    std::vector<cBoundedObject*> rest;
    for (size_t begin = 0; begin < entries.size();)
    {
        cHashSection* section = std::get<0>(entries[begin]);
        cArray<cBoundedObject*>& list = section->objects;
        slots.assign(size_t(list.GetCount()), nullptr);
        rest.clear();
        size_t end = begin;
        for (; end < entries.size() && std::get<0>(entries[end]) == section; ++end)
        {
            const int32_t at = std::get<1>(entries[end]);
            if (at >= 0 && at < list.GetCount() && slots[size_t(at)] == nullptr)
            {
                slots[size_t(at)] = std::get<2>(entries[end]);
            }
        }
        for (cBoundedObject* member : list)
        {
            if (isPlaced.count(member) == 0)
            {
                rest.push_back(member);
            }
        }
        // Placed objects whose place was taken or beyond the list come after those.
        for (size_t e = begin; e < end; ++e)
        {
            const int32_t at = std::get<1>(entries[e]);
            if (!(at >= 0 && at < list.GetCount() && slots[size_t(at)] == std::get<2>(entries[e])))
            {
                rest.push_back(std::get<2>(entries[e]));
            }
        }
        size_t next = 0;
        for (int j = 0; j < list.GetCount(); ++j)
        {
            list[j] = slots[size_t(j)] != nullptr ? slots[size_t(j)] : rest[next++];
        }
        begin = end;
    }
}

void cHashSpace::OrderNeighbourLists(std::span<cBoundedObject* const> objects, std::span<cBoundedObject* const> placed,
                                     std::span<const cHeldPlace* const> places)
{
    // Each placed object's list sorted as described (earlier neighbours still first, a neighbour
    // not described after those that are); the new place of every old one kept, so that the
    // partners' back references can follow.
    std::unordered_map<const cBoundedObject*, std::vector<int32_t>> moves;
    std::unordered_map<const cBoundedObject*, int32_t> ranks;
    std::vector<int32_t> order;
    std::vector<cBoundedObject::cNeighbourEntry> sorted;
    for (size_t i = 0; i < placed.size(); ++i)
    {
        cBoundedObject* object = placed[i];
        ranks.clear();
        const std::vector<int32_t>& described = places[i]->neighbours;
        for (size_t j = 0; j < described.size(); ++j)
        {
            const int32_t index = described[j];
            if (index >= 0 && size_t(index) < objects.size() && objects[size_t(index)] != nullptr)
            {
                ranks.try_emplace(objects[size_t(index)], int32_t(j));
            }
        }
        const int32_t count = object->links.GetCount();
        auto key = [&](int32_t k) {
            const cBoundedObject::cNeighbourEntry& link = object->links[k];
            auto found = ranks.find(link.object);
            const int32_t rank = found != ranks.end() ? found->second : INT32_MAX;
            return std::make_pair(k < object->earlierCount ? 0 : 1, rank);
        };
        order.resize(size_t(count));
        for (int32_t k = 0; k < count; ++k)
        {
            order[size_t(k)] = k;
        }
        std::stable_sort(order.begin(), order.end(), [&key](int32_t a, int32_t b) { return key(a) < key(b); });
        std::vector<int32_t>& moved = moves[object];
        moved.resize(size_t(count));
        sorted.resize(size_t(count));
        for (int32_t k = 0; k < count; ++k)
        {
            sorted[size_t(k)] = object->links[order[size_t(k)]];
            moved[size_t(order[size_t(k)])] = k;
        }
        std::copy(sorted.begin(), sorted.end(), object->links.begin());
    }
    // Back references: an entry's own into its partner's list, then the partner's into this one.
    for (cBoundedObject* object : placed)
    {
        for (cBoundedObject::cNeighbourEntry& link : object->links)
        {
            auto partner = moves.find(link.object);
            if (partner != moves.end())
            {
                link.back = partner->second[size_t(link.back)];
            }
        }
    }
    for (cBoundedObject* object : placed)
    {
        object->nearEntries.SetCount(0);
        object->nearStale = false;
        for (int32_t k = 0; k < object->links.GetCount(); ++k)
        {
            const cBoundedObject::cNeighbourEntry& link = object->links[k];
            link.object->links[link.back].back = k;
            if (link.slot >= 0)
            {
                object->nearEntries.Add({k, link.slot});
            }
        }
    }
}
