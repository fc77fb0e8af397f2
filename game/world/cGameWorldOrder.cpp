// A saved game's order of contacts. The physics space answers contacts in the order its hash
// lists them, and those lists grew out of the whole battle; a world read back from a file
// would insert its bodies afresh and list them in another order, so a continued crowd was
// pushed in another order than the saved one. The saved world writes the lists' order as lines
// of its own, "Save_HashSection level x y z" for each finer cell in the order they were made,
// and for each body the space holds that a continue has again, in the space's order:
//   Save_HashOrder "name" "level x0 x1 y0 y1 z0 z1" "cell places" "neighbours"
// (its cells, its place in each cell's list, its neighbours by their line among these; empty
// texts for a body out of the cells). The camera and the picking ray are not saved, and stand
// where the continued game's camera puts them: their lines name them only, so that the others'
// lists keep their places. A world read back takes the lines at the end of its Begin, once the
// bodies the world makes itself (the camera, the ray, the start arrows) are in too; a saved
// game without them continues in the order its bodies are read.
#include <charconv>
#include <unordered_set>

#include "engine/core/cCommand.h"
#include "engine/core/cGroupHandle.h"
#include "engine/physics/cPhysicsSpace.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceMouseRayCast.h"
#include "game/world/cGameWorld.h"

namespace
{
// The numbers of a text written by JoinNumbers; false for anything else.
template <typename tNumber>
bool ReadNumbers(const cString& text, std::vector<tNumber>& out)
{
    out.clear();
    const char* at = text.GetText();
    const char* end = at + text.GetLength();
    while (at < end)
    {
        if (*at == ' ')
        {
            ++at;
            continue;
        }
        tNumber value = 0;
        const std::from_chars_result read = std::from_chars(at, end, value);
        if (read.ec != std::errc() || (read.ptr < end && *read.ptr != ' '))
        {
            return false;
        }
        out.push_back(value);
        at = read.ptr;
    }
    return true;
}

template <typename tNumber>
cString JoinNumbers(const std::vector<tNumber>& numbers)
{
    cString text;
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        if (i > 0)
        {
            text += " ";
        }
        text += cString::Format("%lld", static_cast<long long>(numbers[i]));
    }
    return text;
}
}  // namespace

cString cGameWorld::GetContactOrderScript(std::span<cModule* const> saved) const
{
    if (space == nullptr)
    {
        return cString();
    }
    const std::unordered_set<const cModule*> isSaved(saved.begin(), saved.end());
    static cGroupHandle gizmos("GameGizmos");
    std::vector<cPhysicsEntity*> listed;
    for (int i = 0; i < space->GetEntityCount(); ++i)
    {
        cPhysicsEntity* entity = space->GetEntity(i);
        // The world's own bodies are made again with the same names.
        if (isSaved.count(entity) > 0 || IsCoreEntity(entity) || gizmos.IsJoinedBy(*entity))
        {
            listed.push_back(entity);
        }
    }
    cString text;
    for (const cSectionKey& key : space->DescribeFinerSections())
    {
        text += cString::Format("Save_HashSection %d %d %d %d\r\n", key.level, key.x, key.y, key.z);
    }
    const std::vector<cHeldPlace> places = space->DescribeOrder(listed);
    for (size_t i = 0; i < listed.size(); ++i)
    {
        // The camera and the picking ray stand where the continued game's camera puts them (a
        // camera is not saved): named, so that the others' lists keep their places, but their own
        // cells are not kept.
        cHeldPlace place = places[i];
        if (listed[i] == static_cast<const cPhysicsEntity*>(camera) ||
            listed[i] == static_cast<const cPhysicsEntity*>(rayCast))
        {
            place = cHeldPlace();
        }
        cString cells;
        if (place.inCells)
        {
            const cHashRange& range = place.range;
            cells = JoinNumbers(std::vector<int64_t>{range.level, range.x0, range.x1, range.y0, range.y1, range.z0,
                                                     range.z1});
        }
        text += "Save_HashOrder " + Quoted(listed[i]->GetName()) + " " + Quoted(cells) + " " +
                Quoted(JoinNumbers(place.cellPlaces)) + " " + Quoted(JoinNumbers(place.neighbours)) + "\r\n";
    }
    return text;
}

void cGameWorld::ReadHashSection(const cCommand& command)
{
    // Decimal, as written (an argument's integer reads hexadecimal); a line that does not read is
    // left out, and the cell it named comes after those that do.
    std::vector<int32_t> numbers;
    for (int i = 0; i < 4; ++i)
    {
        std::vector<int32_t> one;
        if (!ReadNumbers(command.GetArg(i).GetText(), one) || one.size() != 1)
        {
            return;
        }
        numbers.push_back(one[0]);
    }
    savedOrder.finer.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
}

void cGameWorld::ReadHashOrder(const cCommand& command)
{
    // A line that does not read is kept as a body out of the cells: the lines' indexes hold.
    cHeldPlace place;
    std::vector<int64_t> cells;
    if (ReadNumbers(command.GetArg(1).GetText(), cells) && cells.size() == 7 &&
        ReadNumbers(command.GetArg(2).GetText(), place.cellPlaces) &&
        ReadNumbers(command.GetArg(3).GetText(), place.neighbours) && cells[0] >= 0 && cells[0] <= INT32_MAX)
    {
        place.inCells = true;
        place.range.level = int32_t(cells[0]);
        place.range.x0 = cells[1];
        place.range.x1 = cells[2];
        place.range.y0 = cells[3];
        place.range.y1 = cells[4];
        place.range.z0 = cells[5];
        place.range.z1 = cells[6];
    }
    else
    {
        place.cellPlaces.clear();
        place.neighbours.clear();
    }
    savedOrder.names.push_back(command.GetArg(0).GetText());
    savedOrder.places.push_back(std::move(place));
}

void cGameWorld::TakeSavedOrder()
{
    // The picking ray cast as the saved world's last step cast it (through the mouse, from the
    // camera), so that its first step finds it in the cells it was saved in rather than where
    // it was made. Its cast refreshes its box; with no contacts yet it picks nothing.
    if (rayCast != nullptr && !savedOrder.names.empty())
    {
        rayCast->SetScreenPosition(ReadMousePosition());
        rayCast->Update(0.0f, 0.0f);
    }
    if (space != nullptr && !savedOrder.names.empty())
    {
        std::vector<cPhysicsEntity*> listed;
        for (const cString& name : savedOrder.names)
        {
            listed.push_back(dynamic_cast<cPhysicsEntity*>(FindChild(name)));
        }
        space->TakeOrder(listed, savedOrder.places, savedOrder.finer);
    }
    savedOrder = cSavedOrder();
}
