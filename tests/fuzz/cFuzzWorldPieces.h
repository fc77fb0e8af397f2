#pragma once
// Pieces of a world file for the seed corpora: a whole shipped world makes every mutation of it
// cost a shipped battle, so beside the whole files the world's fuzzers start from its pieces
// too. A piece is the world's header (its lines before the first SpawnEntity) with one entity
// of each class tag the world holds (its SpawnEntity line and its "> name" ... "<" block); a
// gate comes with the chain of entities its ConnectTo lines lead through, up to the next gate,
// so a lane of the world is a piece of its own. Lines keep their endings.
#include <map>
#include <set>
#include <string>
#include <vector>

class cFuzzWorldPieces
{
public:
    static std::vector<std::string> Split(const std::string& world)
    {
        cFuzzWorldPieces parsed(world);
        return parsed.Pieces();
    }

private:
    struct sEntity
    {
        std::string tag;
        std::string spawn;  // its SpawnEntity line
        std::string block;  // its "> name" ... "<" lines
        std::vector<std::string> connections;
    };

    explicit cFuzzWorldPieces(const std::string& world)
    {
        std::string open;  // the entity whose block the lines are in
        bool spawned = false;
        for (size_t start = 0; start < world.size();)
        {
            size_t end = world.find('\n', start);
            end = end == std::string::npos ? world.size() : end + 1;
            const std::string line = world.substr(start, end - start);
            start = end;
            const std::string text = Trimmed(line);
            if (!open.empty())
            {
                entities[open].block += line;
                if (text == "<")
                {
                    open.clear();
                }
                else if (text.rfind("ConnectTo ", 0) == 0)
                {
                    entities[open].connections.push_back(Quoted(text, 0));
                }
            }
            else if (text.rfind("SpawnEntity ", 0) == 0)
            {
                spawned = true;
                const std::string name = Quoted(text, 0);
                if (entities.count(name) == 0)
                {
                    order.push_back(name);
                }
                entities[name].spawn = line;
                entities[name].tag = Quoted(text, 1);
            }
            else if (text.rfind("> ", 0) == 0)
            {
                open = Quoted(text, 0);
                entities[open].block += line;
            }
            else if (!spawned)
            {
                header += line;
            }
        }
    }

    std::vector<std::string> Pieces() const
    {
        std::vector<std::string> pieces;
        std::set<std::string> tags;
        for (const std::string& name : order)
        {
            const sEntity& entity = entities.at(name);
            if (!tags.insert(entity.tag).second)
            {
                continue;
            }
            pieces.push_back(Piece(entity.tag == "START" ? Lane(name) : std::vector<std::string>{name}));
        }
        return pieces;
    }

    // The gate and what its first connections lead through, up to and with the next gate.
    std::vector<std::string> Lane(const std::string& gate) const
    {
        std::vector<std::string> lane{gate};
        std::set<std::string> seen{gate};
        for (std::string at = gate;;)
        {
            const auto found = entities.find(at);
            if (found == entities.end() || found->second.connections.empty())
            {
                break;
            }
            at = found->second.connections.front();
            if (!seen.insert(at).second || entities.count(at) == 0)
            {
                break;
            }
            lane.push_back(at);
            if (entities.at(at).tag == "START")
            {
                break;
            }
        }
        return lane;
    }

    std::string Piece(const std::vector<std::string>& names) const
    {
        std::string spawns;
        std::string blocks;
        for (const std::string& name : names)
        {
            spawns += entities.at(name).spawn;
            blocks += entities.at(name).block;
        }
        return header + spawns + blocks;
    }

    static std::string Trimmed(const std::string& line)
    {
        const size_t first = line.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
        {
            return "";
        }
        return line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
    }

    // The index-th quoted text of a line, or "".
    static std::string Quoted(const std::string& text, int index)
    {
        size_t start = 0;
        for (int skipped = 0; skipped <= index; ++skipped)
        {
            start = text.find('"', start);
            if (start == std::string::npos)
            {
                return "";
            }
            const size_t end = text.find('"', start + 1);
            if (end == std::string::npos)
            {
                return "";
            }
            if (skipped == index)
            {
                return text.substr(start + 1, end - start - 1);
            }
            start = end + 1;
        }
        return "";
    }

    std::string header;
    std::vector<std::string> order;  // the entities in the order they are spawned
    std::map<std::string, sEntity> entities;
};
