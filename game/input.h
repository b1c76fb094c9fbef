// The keyboard as the window procedure last reported it.
#pragma once

constexpr int kKeyCount = 256;

extern bool g_keys[kKeyCount];  // key is down, indexed by virtual-key code
