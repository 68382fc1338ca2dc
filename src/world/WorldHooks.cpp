/*
 * Small adapters carry events and questions from graphics and media to the world's functions and
 * globals. They hold no state of their own, so each call acts on the world as it is at that
 * moment.
 */
#include "world/Terrain.h"
#include "world/WorldHooks.h"

#include "graphics/ArtImages.h"
#include "graphics/BackBuffer.h"
#include "media/Sound.h"
#include "media/SoundPackets.h"
#include "world/EffectChains.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/View.h"
#include "world/WorldLists.h"

namespace {

class ViewRepaint final : public BackBufferObserver {
public:
    void OnBackBufferCreated() override { InvalidateWholeView(); }
};

class ArtRefresh final : public ArtPatchObserver {
public:
    void OnArtPatched(int32_t artNumber) override
    {
        // Land and object art share one numbering: numbers from kLandArtCount up are object
        // graphics shifted by that count, so art kLandArtCount is graphic 0.
        if (artNumber < kLandArtCount)
            InvalidateLandTilesOfGraphic(artNumber);
        else
            ReinsertObjectsOfGraphic(artNumber - kLandArtCount);
    }
};

class PlayerAudioSource final : public AudioWorldSource {
public:
    AudioWorldState GetState() override
    {
        AudioWorldState state;
        // With no player the defaults go back untouched, facet and wrap sizes included.
        if (ThePlayer == nullptr)
            return state;
        state.hasPlayer = true;
        state.x = ThePlayer->m_x;
        state.y = ThePlayer->m_y;
        state.warMode = ThePlayer->m_war != 0;
        state.facet = CurrentFacet;
        state.wrapWidth = WrapWidth;
        state.wrapHeight = WrapHeight;
        return state;
    }
};

class EffectChainSounds final : public SoundStepRecorder {
public:
    bool RecordSound(uint16_t id, uint16_t x, uint16_t y, uint16_t z) override
    {
        // False means nothing was recorded; true means the sound is now a step of the chain.
        if (!IsRecordingEffectChain())
            return false;
        RecordSoundStep({id, x, y, z});
        return true;
    }
};

} // namespace

void RegisterWorldHooks()
{
    // The registrations keep these addresses after the function returns, so the objects are
    // static; a repeated call passes the same ones.
    static ViewRepaint repaint;
    static ArtRefresh art;
    static PlayerAudioSource audio;
    static EffectChainSounds sounds;
    AddBackBufferObserver(&repaint);
    AddArtPatchObserver(&art);
    SetAudioWorldSource(&audio);
    SetSoundStepRecorder(&sounds);
}
