#include "engine/platform/cMessagePump.h"

#include "engine/platform/cKeyboardState.h"
#include "engine/platform/cMessageSource.h"

#include <SDL.h>
#include <algorithm>

cMessagePump::cMessagePump() : cMessagePump(cKeyboardState::Get()) {}

cMessagePump::cMessagePump(cKeyboardState& keyboard) : mTranslator(keyboard) {}

void cMessagePump::Collect()
{
    mScratch.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        mTranslator.Translate(event, mScratch);
    }
    for (cMessageSource* source : mSources)
    {
        source->CollectMessages(mScratch);
    }
    mQueue.insert(mQueue.end(), mScratch.begin(), mScratch.end());
}

bool cMessagePump::Peek(cWindowMessage& message)
{
    if (mQueue.empty())
    {
        Collect();
    }
    if (mQueue.empty())
    {
        return false;
    }
    message = std::move(mQueue.front());
    mQueue.pop_front();
    return true;
}

void cMessagePump::Post(const cWindowMessage& message)
{
    mQueue.push_back(message);
}

void cMessagePump::AddSource(cMessageSource* source)
{
    if (source && std::find(mSources.begin(), mSources.end(), source) == mSources.end())
    {
        mSources.push_back(source);
    }
}

void cMessagePump::RemoveSource(cMessageSource* source)
{
    mSources.erase(std::remove(mSources.begin(), mSources.end(), source), mSources.end());
}
