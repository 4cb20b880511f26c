// The sound service: the two-source pools, the sound switch and its store, the music fade-in,
// the voice, and the scene builder's wiring to the synthesiser's clips.
#include "frame/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "frame/prefs.h"
#include "platform/mixer.h"
#include "platform/settings.h"
#include "platform/synth/synth.h"
#include "support/harness.h"

namespace {

// One second of a quiet constant: long enough to be "playing" for exactly one second.
eng::AudioClip MakeClip(const std::string& name, float seconds = 1.0f) {
    eng::AudioClip c;
    c.name = name;
    c.samples.assign(size_t(seconds * 44100), std::int16_t(3277));
    return c;
}

struct SoundTest : ::testing::Test {
    test::MiniScene s;
    C_Prefs* prefs = nullptr;
    C_Sound* sound = nullptr;
    eng::SpriteRenderer* button = nullptr;
    std::vector<eng::AudioClip> music, clicks, effects, voices;

    void SetUp() override {
        eng::Settings::Get().OpenInMemory();
        eng::Settings::Get().DeleteAll();
        prefs = s.scene->Create("Prefs")->Add<C_Prefs>();
        prefs->f_Init();
        for (int i = 0; i < 12; ++i) music.push_back(MakeClip("music_" + std::to_string(i)));
        for (int i = 0; i < 10; ++i) clicks.push_back(MakeClip("click_" + std::to_string(i)));
        for (int i = 0; i < 41; ++i) effects.push_back(MakeClip("effect_" + std::to_string(i)));
        for (int i = 0; i < 5; ++i) voices.push_back(MakeClip("voice_" + std::to_string(i)));
        Build();
    }
    void Build() {
        auto* o = s.scene->Create("Sound");
        sound = o->Add<C_Sound>();
        sound->ma_bg = o->Add<eng::AudioSource>();
        sound->ma_bg->loop = true;
        sound->ma_click_0 = o->Add<eng::AudioSource>();
        sound->ma_click_1 = o->Add<eng::AudioSource>();
        sound->ma_other_0 = o->Add<eng::AudioSource>();
        sound->ma_other_1 = o->Add<eng::AudioSource>();
        sound->ma_character = o->Add<eng::AudioSource>();
        for (auto& c : music) sound->ma_clipBG.push_back(&c);
        for (auto& c : clicks) sound->ma_clipClick.push_back(&c);
        for (auto& c : effects) sound->ma_clipOther.push_back(&c);
        for (auto& c : voices) sound->ma_clipCharacter.push_back(&c);
        sound->ms_buttonSprite = {"frame/sound_off.svg", "frame/sound_on.svg"};
        button = s.scene->Create("SoundButton")->Add<eng::SpriteRenderer>();
        sound->ms_button = button;
        sound->f_Init();
    }
    std::vector<eng::AudioSource*> all() const {
        return {sound->ma_bg,      sound->ma_click_0, sound->ma_click_1,
                sound->ma_other_0, sound->ma_other_1, sound->ma_character};
    }
    int playing() const {
        int n = 0;
        for (auto* a : all()) n += a->isPlaying();
        return n;
    }
    int storedSound() const { return eng::Settings::Get().GetInt("Sound", -1); }
};

TEST_F(SoundTest, ClickPoolPlaysTwoAndDropsTheThirdWithoutCuttingOff) {
    sound->f_Clik(1);
    s.Step(30);
    sound->f_Clik(2);
    sound->f_Clik(3);  // both busy: dropped
    EXPECT_EQ(sound->ma_click_0->clip, &clicks[1]);
    EXPECT_EQ(sound->ma_click_1->clip, &clicks[2]);
    EXPECT_TRUE(sound->ma_click_0->isPlaying());
    EXPECT_TRUE(sound->ma_click_1->isPlaying());

    // The first ends half a second before the second; the next click takes its source.
    s.Seconds(0.75f);
    EXPECT_FALSE(sound->ma_click_0->isPlaying());
    EXPECT_TRUE(sound->ma_click_1->isPlaying());
    sound->f_Clik(4);
    EXPECT_EQ(sound->ma_click_0->clip, &clicks[4]);
    EXPECT_EQ(sound->ma_click_1->clip, &clicks[2]);
}

TEST_F(SoundTest, TwoLoopingEffectsHoldBothSourcesUntilStopped) {
    sound->f_Sound(13, true);
    sound->f_Sound(14, true);
    sound->f_Sound(10, false);  // dropped
    s.Seconds(5);
    ASSERT_TRUE(sound->ma_other_0->isPlaying());
    ASSERT_TRUE(sound->ma_other_1->isPlaying());
    EXPECT_EQ(sound->ma_other_0->clip, &effects[13]);
    EXPECT_EQ(sound->ma_other_1->clip, &effects[14]);
    sound->f_Sound(18, false);
    EXPECT_EQ(sound->ma_other_0->clip, &effects[13]);

    sound->f_StopSoundOther();
    EXPECT_FALSE(sound->ma_other_0->isPlaying());
    EXPECT_FALSE(sound->ma_other_0->loop);
    EXPECT_FALSE(sound->ma_other_1->loop);
    // A one-shot on a source that looped before does not loop.
    sound->f_Sound(18, false);
    EXPECT_EQ(sound->ma_other_0->clip, &effects[18]);
    s.Seconds(1.2f);
    EXPECT_FALSE(sound->ma_other_0->isPlaying());
}

TEST_F(SoundTest, TapParticleTakesTheFirstFreeOfAllFourSources) {
    sound->f_Clik(0);
    sound->f_Clik(0);
    sound->f_SetParticle();
    EXPECT_EQ(sound->ma_other_0->clip, &effects[0]);
    EXPECT_FALSE(sound->ma_other_0->loop);
    sound->f_SetParticle();
    EXPECT_EQ(sound->ma_other_1->clip, &effects[0]);
    sound->f_SetParticle();  // all four busy: nothing changes
    EXPECT_EQ(playing(), 4);
}

TEST_F(SoundTest, SoundOffPlaysNothingAndStoresZero) {
    sound->f_SetBG(0);
    sound->f_Sound(7, true);
    sound->f_Clik(0);
    sound->f_CharacterReact();
    ASSERT_EQ(playing(), 4);

    sound->f_SetSoundWork();
    EXPECT_FALSE(sound->m_sound);
    EXPECT_EQ(storedSound(), 0);
    EXPECT_EQ(playing(), 0) << "switching off stops everything at once, the music included";
    EXPECT_EQ(button->picture, "frame/sound_off.svg");

    sound->f_Clik(0);
    sound->f_Sound(3, false);
    sound->f_SetParticle();
    sound->f_CharacterReact();
    sound->f_MuveCharacter();
    sound->f_SetBG(2);
    s.Step();
    EXPECT_EQ(playing(), 0);
}

// The switch holds for every source of the game: a level's own working sound (the underbody's
// broken wire has one) stops with the service's six and cannot start while sound is off; the
// mixer behind them falls silent within its stop fade.
TEST_F(SoundTest, TheSwitchSilencesEverySourceOfTheGame) {
    eng::MixerAudioDevice dev;
    struct Device {
        explicit Device(eng::AudioDevice* d) { eng::SetAudio(d); }
        ~Device() { eng::SetAudio(nullptr); }
    } use(&dev);
    auto* levelLoop = s.scene->Create("Wire")->Add<eng::AudioSource>();
    levelLoop->clip = &effects[19];
    levelLoop->loop = true;
    levelLoop->volume = 0.15f;
    levelLoop->Play();
    sound->f_SetBG(0);
    sound->f_Sound(21, true);
    ASSERT_TRUE(levelLoop->isPlaying());
    std::vector<float> buf(2048);
    dev.mixer.MixFloat(buf.data(), int(buf.size()));
    EXPECT_GT(*std::max_element(buf.begin(), buf.end()), 0.05f);

    sound->f_SetSoundWork();  // off
    EXPECT_FALSE(levelLoop->isPlaying());
    levelLoop->Play();
    EXPECT_FALSE(levelLoop->isPlaying()) << "nothing starts while sound is off";
    dev.mixer.MixFloat(buf.data(), int(buf.size()));  // the 15 ms fade
    dev.mixer.MixFloat(buf.data(), int(buf.size()));
    EXPECT_EQ(*std::max_element(buf.begin(), buf.end()), 0.0f) << "the mix is silent";

    sound->f_SetSoundWork();  // on again
    levelLoop->Play();
    EXPECT_TRUE(levelLoop->isPlaying());
    // The sources close their channels on the silent device once this one is gone.
    for (auto* src : all()) src->Stop();
    levelLoop->Stop();
}

TEST_F(SoundTest, CountsWhatEachClipAskedForPlayedAndDropped) {
    sound->f_Sound(7, true);  // the driving loop holds one source
    sound->f_Sound(10, false);
    sound->f_Sound(10, false);  // the second source is still busy with the first coin
    s.Seconds(1.1f);
    sound->f_Sound(10, false);
    sound->f_Clik(0);
    const auto& n = sound->f_Counts();
    ASSERT_EQ(n.count("effect_10"), 1u);
    EXPECT_EQ(n.at("effect_10").requested, 3);
    EXPECT_EQ(n.at("effect_10").played, 2);
    EXPECT_EQ(n.at("effect_10").dropped, 1);
    EXPECT_EQ(n.at("effect_7").played, 1);
    EXPECT_EQ(n.at("click_0").played, 1);
    // While sound is off nothing is asked for.
    sound->f_SetSoundWork();
    sound->f_Sound(10, false);
    EXPECT_EQ(n.at("effect_10").requested, 3);
}

TEST_F(SoundTest, MusicFadesFromSilenceToAboutHalfAndStays) {
    sound->f_SetBG(3);
    EXPECT_EQ(sound->ma_bg->clip, &music[3]);
    EXPECT_TRUE(sound->ma_bg->isPlaying());
    EXPECT_LT(sound->ma_bg->volume, 0.02f);
    s.Seconds(0.35f);
    EXPECT_NEAR(sound->ma_bg->volume, 0.25f, 0.03f);
    s.Seconds(0.5f);
    EXPECT_GE(sound->ma_bg->volume, 0.5f);
    EXPECT_LT(sound->ma_bg->volume, 0.52f);
    float settled = sound->ma_bg->volume;
    s.Seconds(3);
    EXPECT_FLOAT_EQ(sound->ma_bg->volume, settled);
    EXPECT_TRUE(sound->ma_bg->isPlaying()) << "the music loops";

    // A new tune restarts the fade from silence.
    sound->f_SetBG(5);
    EXPECT_EQ(sound->ma_bg->clip, &music[5]);
    EXPECT_LT(sound->ma_bg->volume, 0.02f);
}

TEST_F(SoundTest, SetBGWhileOffThenSwitchingOnPlaysThatTuneFadingIn) {
    sound->f_SetSoundWork();  // off
    sound->f_SetBG(4);
    EXPECT_EQ(sound->ma_bg->clip, &music[4]);
    EXPECT_FALSE(sound->ma_bg->isPlaying());

    sound->f_SetSoundWork();  // on
    EXPECT_EQ(storedSound(), 1);
    EXPECT_EQ(button->picture, "frame/sound_on.svg");
    EXPECT_TRUE(sound->ma_bg->isPlaying());
    EXPECT_EQ(sound->ma_bg->clip, &music[4]);
    EXPECT_LT(sound->ma_bg->volume, 0.02f);
    s.Seconds(0.8f);
    EXPECT_GE(sound->ma_bg->volume, 0.5f);
}

TEST_F(SoundTest, StartsFromTheStoredSwitch) {
    EXPECT_TRUE(sound->m_sound) << "first run: sound on";
    EXPECT_EQ(button->picture, "frame/sound_on.svg");
    eng::Settings::Get().SetInt("Sound", 0);
    C_Sound::mc_this = nullptr;
    Build();
    EXPECT_FALSE(sound->m_sound);
    EXPECT_EQ(button->picture, "frame/sound_off.svg");
    // A button handed over later shows the state at once.
    eng::SpriteRenderer* later = s.scene->Create("Later")->Add<eng::SpriteRenderer>();
    sound->f_SetButton(later);
    EXPECT_EQ(later->picture, "frame/sound_off.svg");
}

TEST_F(SoundTest, ReactionCutsOffTheVoiceButTheMovingVoiceWaits) {
    sound->f_MuveCharacter();
    EXPECT_EQ(sound->ma_character->clip, &voices[4]);
    sound->f_CharacterReact();
    const eng::AudioClip* react = sound->ma_character->clip;
    EXPECT_TRUE(react == &voices[0] || react == &voices[1] || react == &voices[2] || react == &voices[3]);
    sound->f_MuveCharacter();  // the reaction is still playing
    EXPECT_EQ(sound->ma_character->clip, react);
    sound->f_StopCharacter();
    EXPECT_FALSE(sound->ma_character->isPlaying());
    sound->f_MuveCharacter();
    EXPECT_EQ(sound->ma_character->clip, &voices[4]);

    // Every reaction comes up, and never the moving voice.
    std::set<const eng::AudioClip*> seen;
    for (int i = 0; i < 200; ++i) {
        sound->f_CharacterReact();
        seen.insert(sound->ma_character->clip);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.count(&voices[4]), 0u);
}

TEST_F(SoundTest, NumbersOutsideTheListsPlayNothing) {
    sound->f_Sound(41, false);
    sound->f_Clik(-1);
    sound->f_Clik(10);
    sound->f_SetBG(12);
    EXPECT_EQ(playing(), 0);
}

TEST_F(SoundTest, StopSoundStopsTheFadeToo) {
    sound->f_SetBG(1);
    s.Seconds(0.2f);
    sound->f_StopSound();
    float v = sound->ma_bg->volume;
    s.Seconds(1);
    EXPECT_FALSE(sound->ma_bg->isPlaying());
    EXPECT_FLOAT_EQ(sound->ma_bg->volume, v);
}

// The real builder wires every number to the synthesiser's clip of that name.
TEST(SoundScene, BindsEveryNumberToItsRenderedClip) {
    test::MiniScene s;
    eng::Settings::Get().OpenInMemory();
    C_Sound* sound = BuildSound(s.scene->root());
    ASSERT_NE(sound, nullptr);
    struct List {
        const std::vector<const eng::AudioClip*>& clips;
        const char* prefix;
        size_t count;
    };
    for (const List& l :
         {List{sound->ma_clipBG, "music_", 12}, List{sound->ma_clipClick, "click_", 10},
          List{sound->ma_clipOther, "effect_", 41}, List{sound->ma_clipCharacter, "voice_", 5}}) {
        ASSERT_EQ(l.clips.size(), l.count) << l.prefix;
        for (size_t i = 0; i < l.count; ++i) {
            ASSERT_NE(l.clips[i], nullptr) << l.prefix << i;
            std::string want =
                l.prefix + (l.count == 12 && i < 10 ? "0" + std::to_string(i) : std::to_string(i));
            EXPECT_EQ(l.clips[i]->name, want);
        }
    }
    for (auto* src : {sound->ma_bg, sound->ma_click_0, sound->ma_click_1, sound->ma_other_0,
                      sound->ma_other_1, sound->ma_character})
        ASSERT_NE(src, nullptr);
    EXPECT_TRUE(sound->ma_bg->loop);
    sound->f_Init();
    // A tune is rendered when it is first asked for; the music starts once it is ready.
    sound->f_SetBG(11);
    synth::WaitReady(sound->ma_clipBG[11]);
    s.Step(2);
    EXPECT_TRUE(sound->ma_bg->isPlaying());
    EXPECT_FALSE(sound->ma_bg->clip->samples.empty());
}

// The road's one-shots with their real clips: beside the driving loop, which holds one effect
// source for the whole trip, coins and lane changes three frames apart all play (each counts
// as playing only until its notes have started, then rings on); only a second request on the
// same frame finds both sources busy and is dropped, as the two-source rule says.
TEST(SoundScene, BesideTheDrivingLoopTheRoadsOneShotsThreeFramesApartAllPlay) {
    test::MiniScene s;
    eng::Settings::Get().OpenInMemory();
    C_Sound* sound = BuildSound(s.scene->root());
    sound->f_Init();
    sound->f_Sound(7, true);
    s.Step(10);
    const int coin = 10, lane = 9;
    const int row[] = {coin, coin, lane, coin, coin, coin, lane, coin, lane, lane, coin};
    for (int id : row) {
        sound->f_Sound(id, false);
        s.Step(3);
    }
    sound->f_Sound(coin, false);
    sound->f_Sound(coin, false);  // the same frame: both sources busy
    s.Step(3);
    const auto& n = sound->f_Counts();
    EXPECT_EQ(n.at("effect_10").played, 8);
    EXPECT_EQ(n.at("effect_10").dropped, 1);
    EXPECT_EQ(n.at("effect_9").played, 4);
    EXPECT_EQ(n.at("effect_9").dropped, 0);
    EXPECT_TRUE(sound->ma_other_0->isPlaying()) << "the driving loop kept its source";
    // Short to the ear too: a coin rings out well within 0.2 s.
    EXPECT_LT(sound->ma_clipOther[coin]->seconds(), 0.17f);
}

}  // namespace

// The real game: each level starts its own tune, and the screen's sound button is the switch.
struct SoundInGame : ::testing::Test {
    test::Game g;
    C_Sound* sound() const { return C_Sound::mc_this; }
    int tune() const {
        const auto& l = sound()->ma_clipBG;
        auto it = std::find(l.begin(), l.end(), sound()->ma_bg->clip);
        return it == l.end() ? -1 : int(it - l.begin());
    }
    // Runs frames until the music plays at full fade-in volume; false after `seconds`.
    // A tune renders in the background when the recipes were loaded with a worker (another test
    // of this process may have), so the wait covers its rendering, however long that takes.
    bool MusicUp(float seconds = 6) {
        for (int i = 0; i < int(seconds / test::kDt); ++i) {
            if (sound()->ma_bg->isPlaying() && sound()->ma_bg->volume >= 0.5f) return true;
            if (sound()->ma_bg->clip) synth::WaitReady(sound()->ma_bg->clip);
            g.Step();
        }
        return false;
    }
    // Taps the screen button with that detail and gives its press animation time to finish.
    bool TapButton(const std::string& detail) {
        for (eng::BoxCollider* c : g.scene->ActiveColliders())
            if (c->owner && c->owner->driverDetail() == detail) {
                eng::Vec3 p = c->object()->position();
                g.Tap({p.x + c->center.x, p.y + c->center.y});
                g.Seconds(1);
                return true;
            }
        return false;
    }
};

TEST_F(SoundInGame, EachLevelStartsItsOwnTune) {
    ASSERT_TRUE(g.ok());
    struct Case {
        E_Level level;
        int lo, hi;  // the tune drawn lies in lo..hi
    };
    const Case cases[] = {
        {E_Level::Start, 0, 0},  {E_Level::ChoiseCar, 1, 1}, {E_Level::Tuning, 2, 2},
        {E_Level::STO, 3, 3},    {E_Level::Map, 5, 11},      {E_Level::Petrol, 5, 11},
        {E_Level::Kassa, 5, 11}, {E_Level::Start, 0, 0},  // back to a tune freed on the way: it renders again
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(g.Goto(c.level)) << LevelName(c.level);
        g.Seconds(2);  // the fader has uncovered the level
        EXPECT_TRUE(MusicUp()) << LevelName(c.level);
        EXPECT_GE(tune(), c.lo) << LevelName(c.level);
        EXPECT_LE(tune(), c.hi) << LevelName(c.level);
        // Only the tune playing and the one before it stay in memory.
        int inMemory = 0;
        for (const eng::AudioClip* t : sound()->ma_clipBG) inMemory += !t->samples.empty();
        EXPECT_LE(inMemory, int(synth::kKeptTunes)) << LevelName(c.level);
    }
}

TEST_F(SoundInGame, TheSoundButtonSwitchesEverythingOffAndBack) {
    ASSERT_TRUE(g.ok());
    ASSERT_TRUE(g.Goto(E_Level::STO));
    ASSERT_TRUE(MusicUp());
    int playingTune = tune();

    ASSERT_TRUE(TapButton("sound"));
    EXPECT_FALSE(sound()->m_sound);
    EXPECT_EQ(eng::Settings::Get().GetInt("Sound", -1), 0);
    EXPECT_FALSE(sound()->ma_bg->isPlaying());
    EXPECT_FALSE(sound()->ma_click_0->isPlaying());

    ASSERT_TRUE(TapButton("sound"));
    EXPECT_TRUE(sound()->m_sound);
    EXPECT_EQ(eng::Settings::Get().GetInt("Sound", -1), 1);
    EXPECT_TRUE(sound()->ma_bg->isPlaying());
    EXPECT_EQ(tune(), playingTune);
    EXPECT_TRUE(MusicUp(1));
}
