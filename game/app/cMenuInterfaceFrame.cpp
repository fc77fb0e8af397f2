// The menu's frame: what runs on a clock after a page was entered.
#include "game/app/cMenuInterface.h"

void cMenuInterface::Update(float t, float u)
{
    menuClock += t;
    if (followUpDelay != 0.0f)
    {
        followUpDelay -= t;
        if (followUpDelay <= 0.0f)
        {
            followUpDelay = 0.0f;
            SetPage(followUpPage);
        }
    }
    // Whole half-second and count-up ticks completed in this frame.
    int halfSeconds = 0;
    halfSecondAccumulator += t;
    while (halfSecondAccumulator > 0.5f)
    {
        halfSecondAccumulator -= 0.5f;
        halfSeconds++;
    }
    int countUps = 0;
    countUpAccumulator += t;
    while (countUpAccumulator > 0.05f)
    {
        countUpAccumulator -= 0.05f;
        countUps++;
    }
    if (currentPage == kResultsPage || currentPage == kStatusPage)
    {
        UpdateResults(halfSeconds, countUps);
    }
    UpdateStoryMap(t);
    cInterfaceObject::Update(t, u);
}
