// The career's progress (base/career.inf) and the career selections the
// menus and the race share.
#pragma once

#include <string>

// Where the career lives, relative to the working folder.
constexpr const char* kCareerPath = "base/career.inf";

constexpr int kCarTypeSlots = 15;  // car-open flags kept in the file (types 1..15)
constexpr int kCareerTrackRecords = 24;
constexpr int kCareerStages = 15;  // career tracks 1..15

struct CareerTrackRecord {
    bool flag = false;  // stored and restored; nothing else reads it
    int place = 0;      // 0 not yet placed, else the place 1..4
};

extern bool g_carOpen[kCarTypeSlots];                          // car type k+1 may be chosen in the garage
extern CareerTrackRecord g_careerTracks[kCareerTrackRecords];  // record t: career track t+1
extern int g_careerSpareA;                                     // stored and restored (4 in a new career)
extern int g_careerStage;       // career track raced next, 1..15 (16 once the last is done)
extern int g_careerPoints;      // career points
extern int g_careerSpareB;      // stored and restored (0 in a new career)
extern int g_careerTrack;       // career track in progress
extern int g_playerCarModel;    // selected car type, 0-based
extern int g_careerTrackGroup;  // group of career tracks; a quick race's end sets 0, nothing reads it
extern bool g_careerMode;       // the race being started is a career race (its end awards once, then clears it)
extern bool g_careerSession;    // the player came from the career garage (Restart, Exit and the race end read it)

// Reads the 67 fields. Missing fields take the new-career values; a place
// outside 0..4 reads as 0; a stage outside 1..15 starts a new career (in
// memory). Returns whether the whole file was read and valid.
bool ReadCareer(const char* path = kCareerPath);
// Writes the 67 fields (268 bytes); false when it failed, with why in
// *failure (or on stderr when failure is null).
bool WriteCareer(const char* path = kCareerPath, std::string* failure = nullptr);
// Starts a new career: cars 1..3 open, no places (flags kept), stage 1,
// track 1, car type 1, no points; then writes the career file.
void ResetCareer(const char* path = kCareerPath);
