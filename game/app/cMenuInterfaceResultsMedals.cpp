// The row of ten medals on the results and status pages: each medal's tier (brass up to 9,
// silver up to 24, gold from 25) picks its image, its count text and colours; they are
// prepared hidden, a medal won in the battle (counted when the battle was recorded) is revealed
// one by one, and the closing fade brings up the rest.
#include <cstdint>

#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/GameSound.h"

namespace
{
struct cMedalTier
{
    const char* metal;
    const char* denominator;  // null: the count alone
    uint32_t top;             // count colours without alpha
    uint32_t bottom;
};

// Below 5 the medal is a grey brass one still to earn. Mended: the counts are light shades of
// their tiers, opaque; grey and brown at 80 % could not be read on the green panel.
const cMedalTier kGreyTier = {"brass", "/5", 0xE0E0E0, 0xC0C0C0};
const cMedalTier kBrassTier = {"brass", "/10", 0xFFB040, 0xE8A848};
const cMedalTier kSilverTier = {"silver", "/25", 0xFFFFFF, 0xCFCFCF};
const cMedalTier kGoldTier = {"gold", nullptr, 0xFFFF80, 0xFFFF00};

constexpr uint32_t kHiddenAlpha = 0x00000000;
constexpr uint32_t kCountAlpha = 0xFF000000;
// The counts of grey medals not won in this battle, a step darker on the results page.
constexpr uint32_t kDarkerCountTop = 0xFFC0C0C0;
constexpr uint32_t kDarkerCountBottom = 0xFFB4B4B4;
constexpr uint32_t kGreyImage = 0x808080;

const cMedalTier& TierOf(int32_t count)
{
    if (count < 5)
    {
        return kGreyTier;
    }
    if (count < 10)
    {
        return kBrassTier;
    }
    return count < 25 ? kSilverTier : kGoldTier;
}

cString CountText(int32_t count)
{
    const cMedalTier& tier = TierOf(count);
    return tier.denominator != nullptr ? cString::FromInt(count) + tier.denominator : cString::FromInt(count);
}

cString ImageName(int medal, int32_t count)
{
    return cString("GUI/main/medal_") + TierOf(count).metal + "_" + cString::FromInt(medal + 1, -2);
}

int32_t MedalOf(const cProfile* profile, int medal)
{
    return profile != nullptr ? profile->GetMedal(medal) : 0;
}

// The medal's full size, where the status page shows it and a revealed one grows to.
void PlaceLarge(ciImagePanel* image, int medal)
{
    image->SetRect(95.0f * float(medal) + 40.0f, 154.0f, 90.0f, 90.0f);
}
}  // namespace

void cMenuInterface::PrepareMedals(int page, cProfile* profile)
{
    for (int i = 0; i < kMedalCount; ++i)
    {
        ciImagePanel* image = medalImages[i];
        cText* count = medalCounts[i];
        const int32_t n = MedalOf(profile, i);
        const cMedalTier& tier = TierOf(n);
        image->SetFrame(0x00FFFFFF);
        image->SetImage(ImageName(i, n));
        if (&tier == &kGreyTier)
        {
            image->SetFrame(kHiddenAlpha | kGreyImage);
        }
        count->SetText(CountText(n));
        count->FadeColors(kHiddenAlpha | tier.top, kHiddenAlpha | tier.bottom, 0.0f);
        if (page == kStatusPage)
        {
            PlaceLarge(image, i);
        }
        else
        {
            image->SetRect(95.0f * float(i) + 55.0f, 169.0f, 60.0f, 60.0f);
        }
        image->SetActive(false);
        count->SetActive(false);
    }
}

void cMenuInterface::RevealMedal(int medal, cProfile* profile)
{
    // Counted when the battle was recorded: the reveal shows the count as it is.
    const int32_t m = profile->GetMedal(medal);
    const cMedalTier& tier = TierOf(m);
    ciImagePanel* image = medalImages[medal];
    cText* count = medalCounts[medal];
    image->SetActive(true);
    count->SetActive(true);
    GameSound::PlayMenu("sfx/medal_hitonly", 1.0f);
    image->SetFrame(0xFFFFFFFF);
    image->SetImage(ImageName(medal, m));
    if (&tier == &kGreyTier)
    {
        image->SetFrame(0xFF000000 | kGreyImage);
    }
    count->SetText(CountText(m));
    count->FadeColors(kCountAlpha | tier.top, kCountAlpha | tier.bottom, 0.0f);
    PlaceLarge(image, medal);
}

void cMenuInterface::RunClosingFade()
{
    // Reached from the status path and from the end of the reveal: once per entry.
    if (closingFadeRun)
    {
        return;
    }
    closingFadeRun = true;
    if (host != nullptr && host->IsTwoPlayer())
    {
        for (cText* count : medalCounts)
        {
            count->FadeColors(0x00000000, 0x00000000, 1.0f);
        }
        return;
    }
    cProfile* profile = host != nullptr ? host->GetProfile(0) : nullptr;
    const bool results = currentPage == kResultsPage;
    for (int i = 0; i < kMedalCount; ++i)
    {
        ciImagePanel* image = medalImages[i];
        cText* count = medalCounts[i];
        // The medals revealed just now keep their colours.
        if (image->IsActive() && !image->IsHidden())
        {
            continue;
        }
        const float duration = 1.0f + 0.2f * float(i);
        const int32_t m = MedalOf(profile, i);
        const cMedalTier& tier = TierOf(m);
        const bool grey = &tier == &kGreyTier;
        image->SetActive(true);
        count->SetActive(true);
        // On the results page the medals not won in this battle come up darker.
        uint32_t imageColour = grey ? 0xFF000000 | kGreyImage : 0xFFFFFFFF;
        uint32_t top = kCountAlpha | tier.top;
        uint32_t bottom = kCountAlpha | tier.bottom;
        if (results)
        {
            imageColour = grey ? 0xFF404040 : 0xFFC0C0C0;
            if (grey)
            {
                top = kDarkerCountTop;
                bottom = kDarkerCountBottom;
            }
        }
        image->Animate(imageColour, duration);
        count->FadeColors(top, bottom, duration);
    }
}
