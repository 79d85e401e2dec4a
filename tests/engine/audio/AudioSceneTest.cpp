/*
 * Plays sources in a small scene on the silent backend and judges the sound by the backend's voice
 * count and gains. A source has a main voice and may start one-shots beside it; their gain follows
 * the source's volume and, unless the source ignores it, the listener volume. That volume is set
 * through the class and not through one listener, so it stays when a scene's listener goes. The
 * fixture's Frame matters for order: play on awake happens early in a frame, and delayed removals
 * take effect at its end.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/support/AllocCounter.h"

using namespace eng;
using tw_test::AudioFixture;

TEST_F(AudioFixture, GainIsVolumeTimesListenerVolumeUnlessTheSourceIgnoresIt) {
    struct Case {
        float volume;
        bool ignore;
        float listenerVolume;
        float oneShotScale;
        float gain;  // of the clip; the one-shot's is gain x scale
    };
    // For example, volume 0.8 under a listener at 0.5 gives 0.4, and a one-shot scaled by 0.5 then
    // plays at 0.2. A source that ignores the listener keeps 0.8 even when the listener is at 0.
    const Case cases[] = {
        {1.0f, false, 1.0f, 1.0f, 1.0f},
        {0.5f, false, 0.15389f, 1.0f, 0.5f * 0.15389f},
        {0.5f, true, 0.15389f, 1.0f, 0.5f},
        {0.8f, false, 0.5f, 0.5f, 0.4f},
        {0.8f, true, 0.0f, 0.5f, 0.8f},
        {0.3f, false, 0.0f, 1.0f, 0.0f},
    };
    AudioClipPtr clip = Clip(10.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " ignore " << c.ignore << " listener "
                                        << c.listenerVolume << " scale " << c.oneShotScale);
        // The listener volume is shared, so the case before has left its own value here.
        AudioListener::SetVolume(1.0f);
        AudioSource* s = Source(clip);
        s->Play();
        // A one-shot has a voice of its own, and this id is the way to ask for its gain; Voice()
        // gives the main one.
        const VoiceId shot = s->PlayOneShot(clip, c.oneShotScale);
        // Changed while playing: the live voices must follow.
        s->SetVolume(c.volume);
        s->SetIgnoreListenerVolume(c.ignore);
        AudioListener::SetVolume(c.listenerVolume);
        EXPECT_FLOAT_EQ(s->EffectiveGain(), c.gain);
        EXPECT_FLOAT_EQ(audio.Backend().Gain(s->Voice()), c.gain);
        EXPECT_FLOAT_EQ(audio.Backend().Gain(shot), c.gain * c.oneShotScale);
        // Set before playing: a fresh voice starts at the same gain.
        s->Play();
        // The voice is asked for again, since the id from before the second Play need not be the
        // current one.
        EXPECT_FLOAT_EQ(audio.Backend().Gain(s->Voice()), c.gain);
        s->Stop();
    }
}

// Values outside the range go to its nearer end and are not ignored: -0.5 set after 1.0 must read
// 0, not remain 1.
TEST_F(AudioFixture, VolumesAreClampedToTheUnitRange) {
    AudioSource* s = Source();
    s->SetVolume(1.5f);
    EXPECT_EQ(s->Volume(), 1.0f);
    s->SetVolume(-0.5f);
    EXPECT_EQ(s->Volume(), 0.0f);
    AudioListener::SetVolume(2.0f);
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    AudioListener::SetVolume(-1.0f);
    EXPECT_EQ(AudioListener::Volume(), 0.0f);
}

TEST_F(AudioFixture, ListenerVolumeOutlivesSceneLoadsAndTheirListeners) {
    AudioClipPtr track = Clip(30.0f, "track");
    AudioClipPtr effect = Clip(5.0f, "effect");
    AudioSource* sceneEffect = nullptr;
    // Runs on each scene load and points sceneEffect at the source just made, so after the second
    // load it is the level's and no longer the menu's.
    auto build = [&](SceneGraph& g) {
        Node* n = g.CreateNode("scene audio");
        n->AddComponent<AudioListener>();
        sceneEffect = n->AddComponent<AudioSource>();
        sceneEffect->PlayOneShot(effect);
    };
    scene.RegisterScene({"menu", "scenes/menu", build});
    scene.RegisterScene({"level1", "scenes/level1", build});
    scene.RemoveNow(hub);  // this test's listeners come with the scenes
    ASSERT_TRUE(scene.LoadSceneNow(0));

    Node* controller = scene.CreateNode("controller");
    // Without this mark the controller and its music would go with the menu scene at the next
    // load.
    scene.MarkPersistent(controller);
    auto* music = controller->AddComponent<AudioSource>(track);
    music->SetIgnoreListenerVolume(true);
    music->SetVolume(0.15389f);
    music->SetLoop(true);
    music->Play();
    AudioListener::SetVolume(0.3f);
    // A Ref turns empty when its target is removed, where a plain pointer would dangle, so the
    // checks after the load can ask whether the old source is gone.
    Ref<AudioSource> oldEffect = sceneEffect;
    Ref<AudioListener> oldListener = audio.Listener();
    ASSERT_TRUE(oldListener);
    EXPECT_EQ(Voices(), 2);

    ASSERT_TRUE(scene.LoadSceneNow(1));
    EXPECT_FALSE(oldEffect) << "the menu's source went with its scene";
    EXPECT_EQ(Voices(), 2) << "its one-shot stopped; the level's started; the music plays on";
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.3f);
    EXPECT_NE(audio.Listener(), nullptr);
    EXPECT_NE(audio.Listener(), oldListener.Get()) << "the new scene's listener took over";
    // The level's source has its volume still at 1, so its gain is 1 x 0.3. The music ignores the
    // listener and stays at its own volume.
    EXPECT_FLOAT_EQ(sceneEffect->EffectiveGain(), 0.3f);
    EXPECT_FLOAT_EQ(music->EffectiveGain(), 0.15389f);
}

TEST_F(AudioFixture, RemovingThePlayingSourcesNodeStopsItsVoicesAtFrameEnd) {
    AudioClipPtr clip = Clip(10.0f);
    Node* parent = scene.CreateNode("parent");
    auto* s = parent->AddComponent<AudioSource>(clip);
    s->SetLoop(true);
    s->Play();
    s->PlayOneShot(clip);
    auto* childSource = scene.CreateNode("child", parent)->AddComponent<AudioSource>(clip);
    childSource->Play();
    auto* kept = Source(clip, "kept");
    kept->Play();
    Ref<AudioSource> ref = s;
    Ref<AudioSource> childRef = childSource;
    // The parent's loop and its one-shot, the child's voice and the kept one.
    EXPECT_EQ(Voices(), 4);

    scene.Remove(parent);
    EXPECT_TRUE(ref->IsPlaying()) << "removal waits for the end of the frame";
    Frame(0.01f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(Voices(), 1);
    EXPECT_TRUE(kept->IsPlaying());

    // A component removed on its own goes the same way, and so does a tree
    // removed at once.
    scene.Remove(kept);
    Frame(0.01f);
    EXPECT_EQ(Voices(), 0);
    Node* tree = scene.CreateNode("tree");
    tree->AddComponent<AudioSource>(clip)->Play();
    // Removal at once must stop the voice itself, as no frame runs before the count is checked.
    scene.RemoveNow(tree);
    EXPECT_EQ(Voices(), 0);
    Run(0.5f);  // nothing left pointing at the removed sources (ASan)
}

TEST_F(AudioFixture, CopiesOfASourceStartSilentAndPlayOnAwakeOnTheirOwnVoices) {
    AudioClipPtr clip = Clip(10.0f);
    Node* tpl = scene.CreateTemplate("chime");
    // Neither the template nor its copies are told to play: a new source plays on awake unless
    // that is switched off. The template itself must remain silent.
    auto* tplSource = tpl->AddComponent<AudioSource>(clip);
    tplSource->SetVolume(0.4f);
    Node* a = scene.Instantiate(*tpl);
    Node* b = scene.Instantiate(*tpl);
    EXPECT_EQ(Voices(), 0) << "plays before the first frame, not at creation";
    Frame(0.01f);
    EXPECT_TRUE(a->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_TRUE(b->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_FALSE(tplSource->IsPlaying());
    EXPECT_FLOAT_EQ(audio.Backend().Gain(a->GetComponent<AudioSource>()->Voice()), 0.4f);
    EXPECT_EQ(Voices(), 2);

    AudioSource* quiet = Source(clip, "quiet");
    // Has to be switched off before the source's first frame, because that is when it would start.
    quiet->playOnAwake = false;
    Frame(0.01f);
    EXPECT_FALSE(quiet->IsPlaying());

    // A copy of a playing source shares none of its voices.
    AudioSource* copy = scene.Instantiate(*a)->GetComponent<AudioSource>();
    // If the copy had taken over the voice id of the source it was made from, this Stop would
    // silence that source.
    copy->Stop();
    EXPECT_TRUE(a->GetComponent<AudioSource>()->IsPlaying());
}

TEST_F(AudioFixture, NoAllocationsPerFrameWhileTenSourcesPlay) {
    // The loops differ in length so that they wrap at different times; even the longest, 2.5 s,
    // comes round within the 5 s measured below.
    AudioClipPtr loops[3] = {Clip(1.0f), Clip(0.7f), Clip(2.5f)};
    AudioClipPtr blip = Clip(0.05f);
    AudioSource* sources[10];
    for (int i = 0; i < 10; ++i) {
        sources[i] = Source(loops[i % 3]);
        sources[i]->SetLoop(true);
        sources[i]->Play();
    }
    // A few frames run uncounted, so that work done only at the start of playing stays out of the
    // measurement.
    for (int i = 0; i < 5; ++i) Frame(1.0f / 60);

    tw_test::AllocationScope scope;
    int playing = 0;
    for (int f = 0; f < 300; ++f) {
        AudioSource* s = sources[f % 10];
        // A blip lasts 0.05 s, three frames at 60 a second, so one-shots keep starting and ending
        // during the whole run and their voices come and go under the count.
        s->PlayOneShot(blip, 0.5f);
        s->SetVolume(0.2f + 0.001f * static_cast<float>(f));
        AudioListener::SetVolume(0.5f);
        for (AudioSource* each : sources) playing += each->IsPlaying() ? 1 : 0;
        Frame(1.0f / 60);
    }
    EXPECT_EQ(scope.Count(), 0u);
    // Ten sources over 300 frames: a loop that stopped at its end in even one frame would lower
    // the sum.
    EXPECT_EQ(playing, 3000);
}
