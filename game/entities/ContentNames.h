#pragma once
// The fixed names of the game's content: every texture, sound, piece of
// music, font, start-up image, model, bug type and text id that code or a
// baker names by writing it in. Code and bakers take the name from here, and
// the content check (tests/tools/test_content*.cpp) proves that each exists in
// Data/ after the bake, so the two cannot drift apart. Names keep the
// spelling their readers use; the file layer resolves case and "\".
// Families numbered at run time ("GUI/main/medal_gold_" + "01".."10") are
// listed once with their range. Names that content files (levels, cards, bug
// classes) give are checked from those files, not listed here.
#include <string_view>

namespace ContentNames
{
// A name built as prefix + number, for first..last, zero-padded to digits.
struct cNumberedName
{
    std::string_view prefix;
    int first;
    int last;
    int digits;
};

// Textures, looked up as "Textures/" + name + ".qtx".
inline constexpr std::string_view kTextures[] = {
    // Resource manager: the water material's reflection
    "water_reflection_01",
    // GUI root: the mouse pointer
    "GUI/gizmos/cursor_v1_a",
    "GUI/gizmos/cursor_v1_b",
    // Main menu
    "GUI/menu/company_logo_01",
    "GUI/menu/logo_01",
    "GUI/menu/menu_button_story_a",
    "GUI/menu/menu_button_story_b",
    "GUI/menu/menu_button_two_a",
    "GUI/menu/menu_button_two_b",
    "GUI/menu/menu_button_options_a",
    "GUI/menu/menu_button_options_b",
    "GUI/menu/menu_button_status_a",
    "GUI/menu/menu_button_status_b",
    "GUI/menu/menu_button_quit_a",
    "GUI/menu/menu_button_quit_b",
    "GUI/menu/menu_popup_button",
    "GUI/menu/menu_pause_button",
    "GUI/menu/menu_profile_button",
    "GUI/menu/menu_profilecreate_button",
    "GUI/menu/menu_delete_button",
    "GUI/menu/menu_button_small",
    "GUI/menu/menu_popup_panel",
    "GUI/menu/menu_pause_panel",
    "GUI/menu/menu_profile_panel",
    "GUI/menu/menu_profilecreate_panel",
    "GUI/menu/menu_status_panel",
    "GUI/menu/menu_briefing_panel",
    "GUI/Menu/menu_briefing_panel",
    "GUI/menu/check_out",
    "GUI/menu/check_in",
    // Story map
    "GUI/map/map_bg_hires",
    "GUI/map/map_bg_lowres",
    "GUI/map/map_button_gather",
    "GUI/map/map_button_battle",
    "GUI/map/map_button_defense",
    "GUI/map/map_button_rescue",
    "GUI/map/map_button_challenge",
    "GUI/map/map_button_random",
    "GUI/Map/map_button_empty",
    "GUI/map/map_completed",
    // Battle HUD
    "GUI/main/maingui_black",
    "GUI/Main/maingui_top",
    "GUI/Main/maingui_top_right",
    "GUI/Main/maingui_base_small",
    "GUI/Main/maingui_base_small_right",
    "GUI/Main/maingui_basebar_small",
    "GUI/main/bug_01",
    "GUI/main/maingui_circle",
    "GUI/main/maingui_bar",
    // Gizmos and particles
    "GUI/Gizmos/glow_star_01",
    "GUI/gizmos/glow_star_01",
    "GUI/gizmos/circlebutton_01",
    "GUI/gizmos/startarrow_01",
    "GUI/gizmos/warning_01",
    "Particles/blob_01",
    "Particles/nectar_01",
    "Particles/essence_01",
    "Particles/pe_spiderweb",
    "particles/pe_dandelion",
};

inline constexpr cNumberedName kNumberedTextures[] = {
    {"GUI/main/medal_brass_", 1, 10, 2},
    {"GUI/main/medal_silver_", 1, 10, 2},
    {"GUI/main/medal_gold_", 1, 10, 2},
    {"GUI/menu/help_page_0", 1, 6, 1},
};

// Start-up images, read by path from the working folder.
inline constexpr std::string_view kStartupImages[] = {
    "screenbranding\\loading.jpg",
    "screenbranding\\loading2.jpg",
    "screenbranding\\loading3.jpg",
};

// Sound effects and music, played as "Data/Audio/" + name + ".ogg".
inline constexpr std::string_view kSounds[] = {
    "sfx/menu_buttonclick_02",
    "sfx/menu_mouseover_01",
    "sfx/menu_wrong_01",
    "sfx/bugstart_01",
    "sfx/danger_01",
    "sfx/danger_02",
    "sfx/explosion_01",
    "sfx/explosion_03",
    "sfx/explosion_06",
    "sfx/attack_antiairhit",
    "sfx/attack_antiairmiss",
    "sfx/nectarcount_03",
    "sfx/essencecount_01",
    "sfx/medal_04",
    "sfx/medal_hitonly",
    "sfx/victory_03",
    "sfx/lose_03",
    "sfx/timerunsout",
    "sfx/ambient_field_01",
};

inline constexpr std::string_view kMusic[] = {
    "music/title",
};

// For the models: models ("Models/" + name + ".q3d") and animations ("Models/" + name +
// ".qan") that code loads by name: the flowers with their blooms and their still variants
// for rescue levels, the loading screen's walking ant and the spikes.
// The spikes the spike throwers hold and fire, baked in the skin of the bug that throws them.
inline constexpr char kCaterpillarSpike[] = "Props/caterpillar_spike";
inline constexpr char kPoisonPillarSpike[] = "Props/poisonpillar_spike";
inline constexpr char kWaspHeroSpike[] = "Props/wasphero_spike";

inline constexpr std::string_view kModels[] = {
    "Props/flower_a", "Props/flower_a_swap", "Props/flower_b", "Props/cactus_a", "Props/cactus_a_swap", "Bugs/ant",
    kCaterpillarSpike, kPoisonPillarSpike, kWaspHeroSpike,
};

inline constexpr std::string_view kAnimations[] = {
    "Props/flower_a",
    "Props/flower_b",
    "Props/cactus_a",
    "Bugs/ant_walk",
};

// Fonts: "Textures/Fonts/" + name + ".qtx" and "FontMetrics/" + name + ".qfm".
inline constexpr std::string_view kFonts[] = {
    "system",
    "menufont_01",
    "menufont_02",
};

// Bug types, each named once: the class a bug is made of
// ("Scripts/Bugs/" + name + ".qsc") and the card a player owns. Code and the
// bakers that name a type by hand take its name from here.
inline constexpr char kAnt[] = "ant";
inline constexpr char kMilitant[] = "militant";
inline constexpr char kBee[] = "bee";
inline constexpr char kWildBee[] = "wildbee";
inline constexpr char kLittleBeetle[] = "littlebeetle";
inline constexpr char kRhinoBeetle[] = "rhinobeetle";
inline constexpr char kStagBeetle[] = "stagbeetle";
inline constexpr char kStinkBug[] = "stinkbug";
inline constexpr char kToxicBug[] = "toxicbug";
inline constexpr char kSpider[] = "spider";
inline constexpr char kCaterpillar[] = "caterpillar";
inline constexpr char kPoisonPillar[] = "poisonpillar";
inline constexpr char kBigBangBug[] = "bigbangbug";
inline constexpr char kWasp[] = "wasp";
inline constexpr char kBomberBee[] = "bomberbee";
inline constexpr char kWaterBeetle[] = "waterbeetle";
inline constexpr char kGiantWaterBeetle[] = "giantwaterbeetle";
inline constexpr char kBeetleHero[] = "beetlehero";
inline constexpr char kToxicHero[] = "toxichero";
inline constexpr char kWaspHero[] = "wasphero";
// Classes without a card: the rider and the heroes that carry it.
inline constexpr char kTick[] = "tick";
inline constexpr char kWaspHeroTick[] = "wasphero_tick";
inline constexpr char kBeetleHeroTick[] = "beetlehero_tick";
inline constexpr char kToxicHeroTick[] = "toxichero_tick";

// Bug types that code names, each of which needs a card
// ("Scripts/BugInfos/" + name + ".qsc"): the status page's roster of every
// type a player can own, in its order.
inline constexpr const char* kBugTypeCards[] = {
    kAnt, kMilitant, kBee, kWildBee, kLittleBeetle, kRhinoBeetle, kStagBeetle, kStinkBug, kToxicBug, kSpider,
    kCaterpillar, kPoisonPillar, kBigBangBug, kWasp, kBomberBee, kWaterBeetle, kGiantWaterBeetle, kBeetleHero,
    kToxicHero, kWaspHero,
};
// A new profile's starter types.
inline constexpr const char* kStarterBugTypes[] = {kAnt, kBee, kLittleBeetle};
// The types every two-player battle offers besides those the players own.
inline constexpr const char* kTwoPlayerBugTypes[] = {kStinkBug, kRhinoBeetle};
// The heroes of the hero offer, in its order.
inline constexpr const char* kHeroBugTypes[] = {kBeetleHero, kToxicHero, kWaspHero};

// Text ids looked up in the language table.
inline constexpr std::string_view kTextIds[] = {
    "GAME_LEGAL", "GUI_WELCOME", "GUI_WELCOMEX", "GUI_WELCOMENEW", "GUI_PLAYSTORY", "GUI_PLAYSTORYB", "GUI_2PLAYER", "GUI_OPTIONS",
    "GUI_STATS", "GUI_QUIT", "GUI_CHANGEPLAYER", "GUI_MENU", "GUI_HELP", "GUI_STATUS", "GUI_BACK", "GUI_OK",
    "GUI_YES", "GUI_NO", "GUI_START", "GUI_SPACE", "GUI_WAIT", "GUI_READY", "GUI_CHOOSEPLAYER", "GUI_NEWPLAYER",
    "GUI_ENTERNAME", "GUI_EXISTS", "GUI_BLANKWARNING", "GUI_DELETEPROFILE", "GUI_DELETESURE", "GUI_2NDPLAYER",
    "GUI_PAUSED", "GUI_CONTINUEGAME", "GUI_CONTINUEMISSION", "GUI_ABORT", "GUI_ABORTSURE", "GUI_SAVEQUIT",
    "GUI_SFX", "GUI_MUSIC", "GUI_FULLSCREEN", "GUI_HIRES", "GUI_CUSTOMC", "GUI_STARTSURE", "GUI_TRYAGAIN",
    "GUI_PLAYAGAIN", "GUI_GOTOMAP", "GUI_CHOOSEMISSION", "HINT_MAP_BEGIN", "HINT_MAP_CHOOSE", "HINT_FIELD_FULL", "GUI_STARTHEREMAP",
    "GUI_NEWMISSION", "GUI_NEWCHALLENGE", "GUI_LOCKED", "GUI_BRIEFING", "GUI_STARTMISSION", "GUI_CHOOSEBUGS",
    "GUI_CHOOSEHERO", "GUI_LASTHERO", "GUI_VERSUS", "GUI_STARTHERE", "GUI_BURNING", "GUI_DANGER", "GUI_WARNING",
    "GUI_KEYBOARD", "GUI_MOUSE", "GUI_YUMMIE", "GUI_CHARGE", "GUI_JUMP", "GUI_ENDMONO", "GUI_POWERFUL",
    "GUI_BOMBER", "GUI_WASP", "GUI_WILDBEE", "GUI_RESCUED", "GUI_MISSIONCOMPLETE", "GUI_VICTORY", "GUI_DEFEAT",
    "GUI_SURVIVED", "GUI_TIMEUP", "GUI_PLDESTROYED", "GUI_ENEMYDESTROYED", "GUI_SYWINS", "GUI_WON", "GUI_LOST",
    "GUI_THEEND", "GUI_MISSIONRESULTS", "GUI_CURRENTSTATUS", "GUI_NECTARGATHERED", "GUI_NECTARSPENT",
    "GUI_BUGSCREATED", "GUI_BUGSLOST", "GUI_BUGSDEFEATED", "GUI_MISSIONSUNLOCKED", "GUI_COMPLETEDPERIOD",
    "GUI_CHALLENGESUNLOCKED", "GUI_BUGSUNLOCKED", "GUI_TIMEPLAYED", "GUI_HOURS", "GUI_MINUTES",
    "GUI_MISSIONSPLAYED", "GUI_WINS", "GUI_LOSSES", "GUI_2PLPLAYED", "GUI_2PLUNLOCKED", "GUI_SURVIVEDFOR",
    "GUI_HIGHSCORES", "GUI_1STPLACE", "GUI_2NDPLACE", "GUI_3RDPLACE", "GUI_4THPLACE", "GUI_5THPLACE", "GUI_MEDAL",
    "GUI_ESSENCE", "GUI_YOUNEED", "GUI_MOREESSENCE1", "GUI_MOREESSENCE2", "GUI_MOREESSENCE3", "GUI_HELP_TITLE",
    "GUI_HELP_PAGE", "GUI_HELP_NEXT", "GUI_HELP_PREV", "TOOLTIP_NECTARPOINTS", "TOOLTIP_NECTARPOINTS_DETAILS",
    "TOOLTIP_ESSENCEPOINTS", "TOOLTIP_ESSENCEPOINTS_DETAILS", "TOOLTIP_CURMAX", "TOOLTIP_CURMAX_DETAILS",
    "TOOLTIP_HIVESTATUS", "TOOLTIP_HIVESTATUS_DETAILS", "TOOLTIP_EHIVESTATUS", "TOOLTIP_EHIVESTATUS_DETAILS",
    "TOOLTIP_NEEDMORENECTAR", "TOOLTIP_TOOMANYBUGS", "TOOLTIP_WAITRELOAD", "GUI_CREDITS_01", "GUI_CREDITS_02",
    "GUI_PROGDES", "GUI_ARTDES", "GUI_MUSSFX", "GUI_TESTING", "GUI_BETATEST",
};

inline constexpr cNumberedName kNumberedTextIds[] = {
    {"MEDAL_NAME_", 1, 10, 2},
    {"MEDAL_CAUSE_", 1, 10, 2},
    {"MEDAL_DESC_", 1, 10, 2},
    {"GUI_HELP_PAGE_0", 1, 6, 1},
    {"GUI_HELP_DESC_0", 1, 6, 1},
};
}
