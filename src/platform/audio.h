// The sound output behind AudioSource: a real device (SDL_mixer) or the silent one.
#pragma once

#include "platform/components.h"

namespace eng {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual int OpenChannel() { return -1; }
    virtual void CloseChannel(int) {}
    virtual void Play(int /*channel*/, const AudioClip& /*clip*/, bool /*loop*/, float /*volume*/) {}
    virtual void Stop(int /*channel*/) {}
    virtual void SetVolume(int /*channel*/, float /*volume*/) {}
    virtual void PauseAll(bool /*paused*/) {}
    // True while a channel still reads this clip's samples (a fading sound included): the
    // clip's samples must not be freed until it answers false.
    virtual bool Uses(const AudioClip& /*clip*/) const { return false; }
};

AudioDevice& Audio();
void SetAudio(AudioDevice* dev);  // nullptr: the silent device

}  // namespace eng
