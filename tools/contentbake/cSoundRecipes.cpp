// The recipes of the game's sound effects: each a small piece of synthesis.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/cSoundBaker.h"

namespace
{
using S = cSynth;

// A falling FM body with a short burst of filtered noise on its attack. The body drops from 900 to
// 630 Hz in 0.09 s while its index decays with a time constant of about 17 ms, so it starts bright
// and ends almost as a sine.
cSignal ButtonClick()
{
    cSignal body = S::Fm(0.09f, [](float t) { return 900.0f - t * 3000.0f; }, 1.5f, [](float t) { return 2.5f * std::exp(-t * 60); });
    S::Shape(body, [](float t) { return S::Pluck(t, 0.002f, 0.018f); });
    cSignal tick = S::Noise(0.03f, 7);
    S::BandPass(tick, [](float) { return 3200.0f; }, 2.0f);
    S::Shape(tick, [](float t) { return S::Pluck(t, 0.001f, 0.006f); });
    S::Add(body, tick, 0.0f, 0.8f);
    return body;
}

cSignal MouseOver()
{
    cSignal tone = S::Tone(0.12f, [](float t) { return 1500.0f + t * 2500.0f; });
    S::Shape(tone, [](float t) { return S::Pluck(t, 0.01f, 0.03f); });
    return tone;
}

// Two buzzes, the second lower. The pitch changes at 0.14 s, inside the silent gap from 0.13 to
// 0.16 s, so the jump itself isn't heard.
cSignal Wrong()
{
    cSignal buzz = S::Fm(0.32f, [](float t) { return t < 0.14f ? 220.0f : 165.0f; }, 1.0f, [](float) { return 2.2f; });
    S::Shape(buzz, [](float t) {
        const float gate = (t < 0.13f || t > 0.16f) ? 1.0f : 0.0f;
        // Restarts the envelope for the second buzz: at t = 0.17 Pluck gets 0.01, just past its
        // attack.
        return gate * S::Pluck(t < 0.15f ? t : t - 0.16f, 0.008f, 0.12f);
    });
    // Filtering after the gate rounds off the hard cut at 0.13 s, where the envelope is still at
    // about 0.36.
    S::LowPass(buzz, [](float) { return 1800.0f; });
    return buzz;
}

cSignal BugStart()
{
    // The pitch climbs from 300 to 1200 Hz while the index swings between 0.5 and 2.5 about 22
    // times a second, which makes the tone flutter.
    cSignal chirp = S::Fm(0.35f, [](float t) { return 300.0f + 900.0f * t / 0.35f; }, 2.0f,
                          [](float t) { return 1.5f + std::sin(t * 140.0f); });
    S::Shape(chirp, [](float t) { return S::Pluck(t, 0.03f, 0.12f); });
    cSignal whirr = S::Noise(0.35f, 21);
    S::BandPass(whirr, [](float t) { return 600.0f + 2000.0f * t; }, 3.0f);
    // The sine runs at 260 radians a second, about 41 Hz, and moves the level between 0.2 and 1.
    S::Shape(whirr, [](float t) { return S::Pluck(t, 0.05f, 0.1f) * (0.6f + 0.4f * std::sin(t * 260.0f)); });
    S::Add(chirp, whirr, 0.0f, 0.8f);
    return chirp;
}

// Pulses alternate between high and low and start 1.1 pulse lengths apart. Danger01's start at 0,
// 0.154, 0.308 and 0.462 s, with 14 ms of silence between them.
cSignal Alarm(float high, float low, int pulses, float pulseLength)
{
    cSignal alarm;
    for (int i = 0; i < pulses; ++i)
    {
        const float frequency = i % 2 == 0 ? high : low;
        cSignal pulse = S::Fm(pulseLength, [=](float) { return frequency; }, 2.0f, [](float) { return 1.2f; });
        // A 10 ms rise and a 30 ms fall that reaches zero at the pulse's end, so the gaps begin
        // without a click.
        S::Shape(pulse, [=](float t) { return std::min(1.0f, t / 0.01f) * std::min(1.0f, (pulseLength - t) / 0.03f); });
        S::Add(alarm, pulse, float(i) * pulseLength * 1.1f, 1.0f);
    }
    S::LowPass(alarm, [](float) { return 4000.0f; });
    return alarm;
}
// A recipe's maker is a plain function without arguments, so shared synthesis needs a wrapper like
// this for each set of numbers.
cSignal Danger01() { return Alarm(880.0f, 660.0f, 4, 0.14f); }
cSignal Danger02() { return Alarm(330.0f, 247.0f, 3, 0.25f); }

// Noise under a closing low-pass makes the blast and a falling sine the thump. thumpFrom is the
// drop above a 40 Hz floor, so 120 starts at 160 Hz. Both decays are fractions of seconds, so a
// longer explosion also dies away more slowly.
cSignal Explosion(float seconds, float thumpFrom, float brightness, uint32_t seed)
{
    cSignal noise = S::Noise(seconds, seed);
    S::LowPass(noise, [=](float t) { return brightness * std::exp(-t * 4.0f) + 200.0f; }, 0.8f);
    S::Shape(noise, [=](float t) { return S::Pluck(t, 0.004f, seconds * 0.28f); });
    cSignal thump = S::Tone(seconds, [=](float t) { return 40.0f + thumpFrom * std::exp(-t * 12.0f); });
    S::Shape(thump, [=](float t) { return S::Pluck(t, 0.003f, seconds * 0.18f); });
    S::Add(noise, thump, 0.0f, 1.2f);
    return noise;
}
cSignal Explosion01() { return Explosion(0.9f, 120.0f, 5000.0f, 31); }
cSignal Explosion03() { return Explosion(1.4f, 90.0f, 3000.0f, 33); }
// The cut-off asked for starts at 8200 Hz, but the filter clamps it to about 6785 Hz for roughly
// the first 49 ms.
cSignal Explosion06() { return Explosion(0.5f, 200.0f, 8000.0f, 36); }

cSignal AntiAirHit()
{
    cSignal snap = S::Noise(0.25f, 41);
    S::HighPass(snap, [](float) { return 1500.0f; });
    S::Shape(snap, [](float t) { return S::Pluck(t, 0.001f, 0.02f); });
    // A ratio of 1.41 puts the sidebands off the harmonic series, which sounds metallic. As the
    // index falls the ping settles to a plain sine.
    cSignal ping = S::Fm(0.25f, [](float) { return 1250.0f; }, 1.41f, [](float t) { return 3.0f * std::exp(-t * 20); });
    S::Shape(ping, [](float t) { return S::Pluck(t, 0.001f, 0.06f); });
    S::Add(snap, ping, 0.0f, 0.7f);
    return snap;
}

cSignal AntiAirMiss()
{
    cSignal whoosh = S::Noise(0.4f, 43);
    S::BandPass(whoosh, [](float t) { return 2500.0f - 4000.0f * t; }, 2.5f);
    // Half a sine period: silent at both ends and loudest at 0.2 s, while the band sinks from 2500
    // to 900 Hz.
    S::Shape(whoosh, [](float t) { return std::sin(3.14159f * std::min(1.0f, t / 0.4f)); });
    return whoosh;
}

// The ratio 3.5 adds partials at 2.5 and 4.5 times the frequency, between the harmonics, for the
// bell colour. The decay scales with seconds, so a bell of any length used here has fallen to
// about 4 percent when it ends.
cSignal Bell(float frequency, float seconds, float brightness)
{
    cSignal bell = S::Fm(seconds, [=](float) { return frequency; }, 3.5f, [=](float t) { return brightness * std::exp(-t * 6); });
    S::Shape(bell, [=](float t) { return S::Pluck(t, 0.002f, seconds * 0.3f); });
    return bell;
}

cSignal NectarCount()
{
    cSignal tick = Bell(1320.0f, 0.1f, 1.2f);
    S::Add(tick, Bell(2640.0f, 0.08f, 0.5f), 0.0f, 0.3f);
    return tick;
}

cSignal EssenceCount()
{
    // A ratio just off 2 puts a sideband at 1.01 times the carrier, so the two beat at about 20 Hz
    // and the ping shimmers.
    cSignal ping = S::Fm(0.2f, [](float) { return 1975.0f; }, 2.01f, [](float t) { return 1.5f * std::exp(-t * 15); });
    S::Shape(ping, [](float t) { return S::Pluck(t, 0.002f, 0.05f); });
    return ping;
}

// Equal temperament: 0 gives 440 Hz, 12 gives 880 Hz and 3 gives about 523 Hz, the C above.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f); }

// Starts one bell every step seconds and lets each ring for tail, so notes overlap when tail is
// longer than step. Five notes at 0.09 s with a 1 s tail last 1.36 s. The sum may pass full scale;
// cSoundBaker::Make scales it afterwards.
cSignal Arpeggio(const std::vector<int>& notes, float step, float tail, float brightness)
{
    cSignal line;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        S::Add(line, Bell(Note(notes[i]), tail, brightness), float(i) * step, 0.6f);
    }
    return line;
}

// A C major chord climbing from C5 to E6.
cSignal Medal() { return Arpeggio({3, 7, 10, 15, 19}, 0.09f, 1.0f, 1.8f); }
// C6 and G6 only 20 ms apart, heard almost as one stroke.
cSignal MedalHit() { return Arpeggio({15, 22}, 0.02f, 0.7f, 2.2f); }

cSignal Victory()
{
    cSignal line = Arpeggio({-9, -5, -2, 3, 7, 10}, 0.12f, 0.8f, 1.4f);
    // The closing chord, held.
    for (int note : {3, 7, 10, 15})
    {
        // The sine bends the pitch by 0.3 percent about five times a second, a light vibrato.
        cSignal voice = S::Fm(1.8f, [=](float t) { return Note(note) * (1.0f + 0.003f * std::sin(t * 30)); }, 1.0f,
                              [](float) { return 0.8f; });
        S::Shape(voice, [](float t) { return std::min(1.0f, t / 0.05f) * std::exp(-t * 1.5f); });
        // 0.72 s is six steps of 0.12 s, where a seventh note of the run would fall. Changing the
        // run's step or note count means moving this too.
        S::Add(line, voice, 0.72f, 0.3f);
    }
    return line;
}

// Four falling notes, G, F, E and C, played an octave below the written numbers. Each sags in
// pitch by 1 percent a second.
cSignal Lose()
{
    cSignal line;
    const int notes[4] = {-2, -4, -5, -9};
    for (int i = 0; i < 4; ++i)
    {
        // Notes start every 0.4 s, so 0.42 s overlaps the next by 20 ms. The last one is held, and
        // the whole lasts 2.6 s.
        const float length = i == 3 ? 1.4f : 0.42f;
        cSignal voice = S::Fm(length, [=](float t) { return Note(notes[i] - 12) * (1.0f - 0.01f * t); }, 1.0f,
                              [](float) { return 1.1f; });
        S::Shape(voice, [=](float t) { return std::min(1.0f, t / 0.03f) * std::exp(-t * (i == 3 ? 1.8f : 3.0f)); });
        S::LowPass(voice, [](float) { return 1500.0f; });
        S::Add(line, voice, float(i) * 0.4f, 0.7f);
    }
    return line;
}

// Twelve ticks alternating between two pitches and speeding up, as each gap is 0.88 of the one
// before: 0.3, 0.264, 0.232 s and so on. The last gap, about 84 ms, is still longer than a 50 ms
// tick, so ticks don't run together.
cSignal TimeRunsOut()
{
    cSignal ticks;
    float at = 0.0f;
    float gap = 0.3f;
    for (int i = 0; i < 12; ++i)
    {
        cSignal tick = S::Fm(0.05f, [=](float) { return i % 2 ? 1800.0f : 1500.0f; }, 1.0f, [](float) { return 2.0f; });
        S::Shape(tick, [](float t) { return S::Pluck(t, 0.001f, 0.01f); });
        S::Add(ticks, tick, at, 0.8f);
        at += gap;
        gap *= 0.88f;
    }
    return ticks;
}

// Attack sounds for the bug classes (their AttackSfx, AttackBSfx and ProjectileSfx).
cSignal Bite()
{
    cSignal snap = S::Noise(0.12f, 61);
    S::BandPass(snap, [](float t) { return 2500.0f - 8000.0f * t; }, 2.0f);
    // Two snaps, the second softer and 50 ms later. Pluck returns 0 for negative time, which keeps
    // the second silent until then.
    S::Shape(snap, [](float t) { return S::Pluck(t, 0.001f, 0.015f) + 0.6f * S::Pluck(t - 0.05f, 0.001f, 0.012f); });
    cSignal crunch = S::Fm(0.12f, [](float) { return 320.0f; }, 2.3f, [](float t) { return 4.0f * std::exp(-t * 30); });
    S::Shape(crunch, [](float t) { return S::Pluck(t, 0.001f, 0.02f); });
    S::Add(snap, crunch, 0.0f, 0.6f);
    return snap;
}

cSignal Sting()
{
    // With a ratio this close to 1 the partials lie slightly off the harmonics and beat against
    // each other, which roughens the buzz.
    cSignal buzz = S::Fm(0.22f, [](float t) { return 520.0f + 300.0f * t; }, 1.01f, [](float) { return 3.0f; });
    S::Shape(buzz, [](float t) { return S::Pluck(t, 0.01f, 0.06f); });
    cSignal prick = S::Noise(0.05f, 63);
    S::HighPass(prick, [](float) { return 4000.0f; });
    S::Shape(prick, [](float t) { return S::Pluck(t, 0.001f, 0.008f); });
    // The prick comes 80 ms in and ends at 0.13 s, within the buzz, so the sound keeps its length.
    S::Add(buzz, prick, 0.08f, 0.8f);
    return buzz;
}

cSignal Spit()
{
    cSignal splat = S::Noise(0.25f, 65);
    S::LowPass(splat, [](float t) { return 3000.0f * std::exp(-t * 8.0f) + 300.0f; }, 1.5f);
    S::Shape(splat, [](float t) { return S::Pluck(t, 0.005f, 0.05f); });
    // The blob slides from 600 down to 200 Hz at the end; a longer signal would need a gentler
    // slope to stay above zero.
    cSignal blob = S::Tone(0.25f, [](float t) { return 600.0f - 1600.0f * t; });
    S::Shape(blob, [](float t) { return S::Pluck(t, 0.003f, 0.04f); });
    S::Add(splat, blob, 0.0f, 0.5f);
    return splat;
}

cSignal Web()
{
    // The pitch relaxes from 220 towards 180 Hz like a plucked string. The whole-number ratio
    // keeps the partials harmonic.
    cSignal twang = S::Fm(0.35f, [](float t) { return 180.0f + 40.0f * std::exp(-t * 10); }, 3.0f, [](float t) { return 2.0f * std::exp(-t * 8); });
    S::Shape(twang, [](float t) { return S::Pluck(t, 0.002f, 0.1f); });
    cSignal hiss = S::Noise(0.35f, 67);
    S::BandPass(hiss, [](float) { return 5000.0f; }, 1.0f);
    S::Shape(hiss, [](float t) { return 0.3f * S::Pluck(t, 0.02f, 0.08f); });
    S::Add(twang, hiss, 0.0f, 1.0f);
    return twang;
}

cSignal Bomb() { return Explosion(0.7f, 150.0f, 4000.0f, 69); }

cSignal Charge()
{
    cSignal rumble = S::Noise(0.5f, 71);
    S::LowPass(rumble, [](float t) { return 200.0f + 600.0f * t; }, 1.2f);
    // Swells for the run-up, then dies away after the impact.
    S::Shape(rumble, [](float t) { return t < 0.3f ? t / 0.3f : std::exp(-(t - 0.3f) / 0.08f); });
    cSignal thud = S::Tone(0.5f, [](float t) { return 60.0f + 60.0f * std::exp(-t * 20); });
    // Delays the thud to 0.3 s, the moment the rumble's swell peaks, so the two times must change
    // together.
    S::Shape(thud, [](float t) { return S::Pluck(t - 0.3f, 0.002f, 0.06f); });
    S::Add(rumble, thud, 0.0f, 1.0f);
    return rumble;
}

cSignal Projectile()
{
    cSignal whizz = S::Noise(0.3f, 73);
    // The band falls from 4000 to 2200 Hz, and the high resonance narrows the noise towards a
    // whistle.
    S::BandPass(whizz, [](float t) { return 4000.0f - 6000.0f * t; }, 4.0f);
    S::Shape(whizz, [](float t) { return std::sin(3.14159f * std::min(1.0f, t / 0.3f)); });
    return whizz;
}

// A meadow: wind in the grass, crickets and a bird now and then; the wind
// swells and falls so the loop is quiet at its seam.
cSignal AmbientField()
{
    const float seconds = 8.0f;
    cSignal wind = S::Noise(seconds, 51);
    // The band's centre drifts between 250 and 750 Hz, once in about 7 s.
    S::BandPass(wind, [](float t) { return 500.0f + 250.0f * std::sin(t * 0.9f); }, 0.8f);
    S::Shape(wind, [=](float t) { return 0.6f * std::sin(3.14159f * t / seconds); });
    cSignal crickets = S::Tone(seconds, [](float) { return 4400.0f; });
    S::Shape(crickets, [](float t) {
        // Chirps for 0.18 s in every 0.7 s; the 28 Hz pulsing below fits about five beats into
        // each. At 8 s the cycle is in its silent part, so no chirp is cut off at the loop's end.
        const float chirp = std::fmod(t, 0.7f) < 0.18f ? 1.0f : 0.0f;
        return chirp * (0.5f + 0.5f * std::sin(t * 2.0f * 3.14159f * 28.0f)) * 0.08f;
    });
    S::Add(wind, crickets, 0.0f, 1.0f);
    const float birds[3] = {1.3f, 3.9f, 6.1f};
    for (float start : birds)
    {
        // A warble of 1200 Hz either way, about 9.5 times a second, on a pitch that rises from
        // 3000 to 3700 Hz.
        cSignal bird = S::Tone(0.35f, [](float t) { return 3000.0f + 1200.0f * std::sin(t * 60.0f) + 2000.0f * t; });
        S::Shape(bird, [](float t) { return std::sin(3.14159f * t / 0.35f) * (0.5f + 0.5f * std::sin(t * 90.0f)); });
        S::Add(wind, bird, start, 0.25f);
    }
    // Holds the loop to exactly 8 s even if a bird is moved so late that Add lengthens the signal.
    wind.resize(S::Frames(seconds));
    return wind;
}
}

// Each name becomes the output path through OutputPath, so names must be unique or two recipes
// would write the same file.
std::vector<cSoundRecipe> cSoundBaker::Recipes()
{
    return {
        {"sfx/menu_buttonclick_02", ButtonClick},
        {"sfx/menu_mouseover_01", MouseOver},
        {"sfx/menu_wrong_01", Wrong},
        {"sfx/bugstart_01", BugStart},
        {"sfx/danger_01", Danger01},
        {"sfx/danger_02", Danger02},
        {"sfx/explosion_01", Explosion01},
        {"sfx/explosion_03", Explosion03},
        {"sfx/explosion_06", Explosion06},
        {"sfx/attack_antiairhit", AntiAirHit},
        {"sfx/attack_antiairmiss", AntiAirMiss},
        {"sfx/nectarcount_03", NectarCount},
        {"sfx/essencecount_01", EssenceCount},
        {"sfx/medal_04", Medal},
        {"sfx/medal_hitonly", MedalHit},
        {"sfx/victory_03", Victory},
        {"sfx/lose_03", Lose},
        {"sfx/timerunsout", TimeRunsOut},
        {"sfx/ambient_field_01", AmbientField},
        {"sfx/attack_bite_01", Bite},
        {"sfx/attack_sting_01", Sting},
        {"sfx/attack_spit_01", Spit},
        {"sfx/attack_web_01", Web},
        {"sfx/attack_bomb_01", Bomb},
        {"sfx/attack_charge_01", Charge},
        {"sfx/projectile_01", Projectile},
    };
}
