// The OpenAL device and context the game's sounds play through.
#pragma once

// Opens the default audio device, makes a new context on it current and
// clears any pending error. Without a device it says so in a box and on
// stderr, then ends the process with exit code -1.
void OpenAudioDevice();
// Makes no context current, destroys the current one and closes its device.
void CloseAudioDevice();
