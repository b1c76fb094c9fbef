// The glare of the sun over a finished frame: a streak, a glow, a faint veil
// and thirteen coloured hexagons on the line from the sun through the centre
// of the view, weaker away from the centre and where scenery hides the sun.
#pragma once

// How much of the sun at g_sunPosition shows, 0..1: of 81 depth samples
// around its projection (in steps of a 300th of the view), the share not in
// front of it; 0 when it projects outside the view or its own pixel is
// hidden. Only pixels inside both the viewport and the window of the given
// size are read. Reads the current matrices and depth buffer.
float SunVisibility(int windowWidth, int windowHeight);
// Draws the flare over the current frame (after the scene, whose depths it
// reads through SunVisibility). Ends with lighting, face culling, depth test
// and texturing on, blending off, the matrices as they were.
void DrawLensFlare(int windowWidth, int windowHeight);
