// The decoded-buffer cache and the OpenAL error check of the music objects.
#include "audio/snd_local.h"

#include "platform/platform.h"

#include <AL/al.h>

// Every buffer made from a decoded file, keyed by OpenAL buffer id; streamed buffers are stored
// too, so FillBuffer can find each buffer's format and rate here.
std::map<unsigned int, SoundBufferEntry> g_soundBufferCache;

// Returns the last matching whole-file entry, or null; streamed entries never match, so each
// stream keeps its own buffers.
const SoundBufferEntry* FindWholeFileBuffer(const std::string& fileName) {
    const SoundBufferEntry* found = nullptr;
    for (const auto& [bufferId, entry] : g_soundBufferCache) {
        if (!entry.streamed && entry.fileName == fileName) found = &entry;
    }
    return found;
}

// Reading the error also clears it; true only when none was pending.
bool CheckAlError() {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    const char* what = alGetString(error);
    std::string text = "OpenAL error: ";
    text += what != nullptr ? what : "unknown";
    PlatMessageBox(nullptr, text.c_str(), "Error", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
    return false;
}
