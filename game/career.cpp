/*
 * Keeps the career's progress in globals and moves it to and from a file of integers laid out as
 * 15 car-open flags, then a flag and a place for each of the 24 track records, then spare A, the
 * stage, the points and spare B. ReadCareer fills a buffer with the new-career field values first,
 * so a short file still sets every global, and then range-checks the places and the stage.
 * WriteCareer writes back the same layout.
 */
#include "game/career.h"

#include "game/int_file.h"

bool g_carOpen[kCarTypeSlots] = {};
CareerTrackRecord g_careerTracks[kCareerTrackRecords];
int g_careerSpareA = 0;
int g_careerStage = 0;
int g_careerPoints = 0;
int g_careerSpareB = 0;
int g_careerTrack = 0;
int g_playerCarModel = 0;
int g_careerTrackGroup = 0;
bool g_careerMode = false;
bool g_careerSession = false;

namespace {

constexpr int kFieldCount = kCarTypeSlots + 2 * kCareerTrackRecords + 4;  // 67
constexpr int kTracksAt = kCarTypeSlots;
constexpr int kSpareAAt = kTracksAt + 2 * kCareerTrackRecords;  // 63

// The new-career values of every field, flags of the track records included.
void NewCareerFields(int* v) {
    // Fields 0..2, which are car types 1..3, start open.
    for (int k = 0; k < kCarTypeSlots; ++k) v[k] = k < 3 ? 1 : 0;
    for (int t = 0; t < kCareerTrackRecords; ++t) {
        v[kTracksAt + 2 * t] = 0;
        v[kTracksAt + 2 * t + 1] = 0;
    }
    // The stage field defaults to 1, so a file that stops before the stage still passes the stage
    // check below.
    v[kSpareAAt] = 4;
    v[kSpareAAt + 1] = 1;
    v[kSpareAAt + 2] = 0;
    v[kSpareAAt + 3] = 0;
}

// The new-career values in memory; the track records keep their flags.
void SetNewCareer() {
    for (int k = 0; k < kCarTypeSlots; ++k) g_carOpen[k] = k < 3;
    // Only each record's place is cleared; its flag keeps whatever was last read.
    for (CareerTrackRecord& r : g_careerTracks) r.place = 0;
    g_careerSpareA = 4;
    g_careerStage = 1;
    // g_careerTrack is set only here; neither ReadCareer nor WriteCareer touches it.
    g_careerTrack = 1;
    g_playerCarModel = 0;
    g_careerPoints = 0;
    g_careerSpareB = 0;
}

}  // namespace

bool ReadCareer(const char* path) {
    int v[kFieldCount];
    NewCareerFields(v);
    // The file counts as whole only when all 67 fields were read; a file of 40 fields still loads,
    // but this returns false.
    bool whole = ReadIntFile(path, v, kFieldCount) == kFieldCount;
    for (int k = 0; k < kCarTypeSlots; ++k) g_carOpen[k] = v[k] != 0;
    for (int t = 0; t < kCareerTrackRecords; ++t) {
        g_careerTracks[t].flag = v[kTracksAt + 2 * t] != 0;
        int place = v[kTracksAt + 2 * t + 1];
        // A place such as 7 reads as 0 and marks the file as not whole.
        if (place < 0 || place > 4) {
            place = 0;
            whole = false;
        }
        g_careerTracks[t].place = place;
    }
    g_careerSpareA = v[kSpareAAt];
    g_careerStage = v[kSpareAAt + 1];
    g_careerPoints = v[kSpareAAt + 2];
    g_careerSpareB = v[kSpareAAt + 3];
    if (g_careerStage < 1 || g_careerStage > kCareerStages) {
        // The stage indexes the career tables: a bad one cannot be continued.
        SetNewCareer();
        whole = false;
    }
    return whole;
}

// Mirrors ReadCareer's layout field for field; g_careerTrack and g_playerCarModel are not stored.
bool WriteCareer(const char* path, std::string* failure) {
    int v[kFieldCount];
    for (int k = 0; k < kCarTypeSlots; ++k) v[k] = g_carOpen[k] ? 1 : 0;
    for (int t = 0; t < kCareerTrackRecords; ++t) {
        v[kTracksAt + 2 * t] = g_careerTracks[t].flag ? 1 : 0;
        v[kTracksAt + 2 * t + 1] = g_careerTracks[t].place;
    }
    v[kSpareAAt] = g_careerSpareA;
    v[kSpareAAt + 1] = g_careerStage;
    v[kSpareAAt + 2] = g_careerPoints;
    v[kSpareAAt + 3] = g_careerSpareB;
    return WriteIntFile(path, v, kFieldCount, failure);
}

void ResetCareer(const char* path) {
    SetNewCareer();
    // The write's result is dropped; with a null failure string, any failure reason goes to
    // stderr.
    WriteCareer(path);
}
