// The race's 3D drawings over the race state: the four cars, the trees
// around the player's car, the marker of the player's next waypoint and the
// rain above the player's car, all seen from the camera at g_viewerPos.
#pragma once

// Draws cars 3, 2, 1, 0 (the player's last) from their bodies; a car without
// a body is skipped.
void DrawCars();
// The trees nearest the player's car.
void DrawRaceVegetation();
// The marker over the player's next waypoint, while the race is not finished.
void DrawRaceCheckpointMarker();
// One frame of rain around a point 20 above the player's car; starts the
// looping rain sound when effects are on and it is not playing.
void DrawRaceRain();

extern float g_arrowHeading;  // degrees from +x to the player's next waypoint, set by DrawWaypointArrow

// Debug drawings that the race does not call: a sphere at every waypoint, and
// the heading toward the player's next waypoint (stored in g_arrowHeading;
// the arrow's frame is set up and taken down again with nothing drawn).
void DrawWaypointSpheres();
void DrawWaypointArrow();
