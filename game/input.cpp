#include "game/input.h"

// Storage for the key table; every key starts up (false).
bool g_keys[kKeyCount] = {};
