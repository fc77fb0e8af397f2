#include "engine/platform/cMessagePump.h"

#include "engine/platform/cKeyboardState.h"
#include "engine/platform/cMessageSource.h"

#include <SDL.h>
#include <algorithm>

cMessagePump::cMessagePump() : cMessagePump(cKeyboardState::Get()) {}

cMessagePump::cMessagePump(cKeyboardState& keyboard) : translator(keyboard) {}

void cMessagePump::Collect()
{
    scratch.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        translator.Translate(event, scratch);
    }
    for (cMessageSource* source : sources)
    {
        source->CollectMessages(scratch);
    }
    queue.insert(queue.end(), scratch.begin(), scratch.end());
}

bool cMessagePump::Peek(cWindowMessage& message)
{
    if (queue.empty())
    {
        Collect();
    }
    if (queue.empty())
    {
        return false;
    }
    message = std::move(queue.front());
    queue.pop_front();
    return true;
}

void cMessagePump::Post(const cWindowMessage& message)
{
    queue.push_back(message);
}

void cMessagePump::AddSource(cMessageSource* source)
{
    if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
    {
        sources.push_back(source);
    }
}

void cMessagePump::RemoveSource(cMessageSource* source)
{
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}
