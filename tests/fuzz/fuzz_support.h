// Shared pieces of the fuzzing harnesses: the readers that take a file name
// get the input through a scratch file of their own, message boxes go to the
// fake platform, and the sound readers get an OpenAL context on the null
// backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A path for this process's scratch file or folder ending in name.
std::string ScratchPath(const std::string& name);
// Removes the file or folder when the process exits.
void RemoveAtExit(const std::string& path);
// Writes the input to this process's scratch file with the given extension
// and returns its path (the readers pick a decoder by the extension).
std::string WriteScratchFile(const uint8_t* data, size_t size, const char* extension);

// Message boxes and the window layer go to the fake platform.
void UseFakePlatform();

// Opens OpenAL Soft on its null backend once per process.
void OpenNullAudio();
// Deletes the music buffers the decoded-buffer cache holds, so that the next
// input is decoded again rather than found by its file name.
void ForgetDecodedSounds();

}  // namespace fuzz
