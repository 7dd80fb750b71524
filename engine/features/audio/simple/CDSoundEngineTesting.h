#pragma once
// Seams of the OpenAL set-up for tests, and what they read of an engine.
#include <functional>

#include "audio/simple/CDSoundEngine.h"

namespace cairn {

class CDSoundEngineTesting {
public:
    // The context-level procedure lookup, for "alcMacOSXMixerOutputRate"
    // (which openal-soft lacks); null restores alcGetProcAddress. Setting
    // it forgets the address found before.
    static void setProcAddressLookup(std::function<void*(const char* name)> lookup);
    // Makes context creation fail after the device opened.
    static void setFailContextCreation(bool fail);
    // Forgets a rate set with setMixerSampleRate.
    static void resetMixerSampleRate();
    // Entries of the engine's buffer table.
    static int bufferTotal(CDSoundEngine& engine);
};

}  // namespace cairn
