// The sky box around a race track and the weather that chooses its pictures.
#pragma once

extern int g_weather;  // 1 rain, 2 dry; chosen by the race start; the menus draw their sky with 2 and put it back

// Draws the four sides and the top of the box whose floor is centred at
// (x, y, z): pictures g_textures[1..5] in rain, [34..38] when dry (any other
// weather keeps the bound texture). No bottom face; no other state changes.
void DrawSkyBox(float x, float y, float z, float width, float height, float depth);
