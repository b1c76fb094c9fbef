// The 800 x 600 frame with y up in which text, the HUD and the race overlays
// draw, whatever the window size.
#pragma once

// Pushes the projection (set to the 800 x 600 frame) and the model-view
// matrix (set to the identity); the model-view matrix stays selected.
void BeginScreenSpace();
// Pops both again; the model-view matrix stays selected.
void EndScreenSpace();
// A quad from (x0, y0) to (x1, y1) showing the whole bound texture upright,
// repeated `across` times horizontally and `up` times vertically.
void DrawScreenQuad(float x0, float y0, float x1, float y1, float across = 1, float up = 1);
// A masked picture over the quad: the mask texture multiplies what is behind,
// then the picture texture is added (numbered textures); blending is on
// during the draw and off after it.
void DrawMaskedScreenQuad(int mask, int picture, float x0, float y0, float x1, float y1);
