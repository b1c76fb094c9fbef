// Reading OpenAL back: one property of a source or a buffer, as the tests of
// what a player hears check it.
#pragma once

#include <AL/al.h>

namespace testsupport {

// One integer or float property of a source or a buffer, -1 when OpenAL gives none.
inline int SourceInt(ALuint source, ALenum param) {
    ALint v = -1;
    alGetSourcei(source, param, &v);
    return v;
}
inline float SourceFloat(ALuint source, ALenum param) {
    float v = -1.0f;
    alGetSourcef(source, param, &v);
    return v;
}
inline int BufferInt(ALuint buffer, ALenum param) {
    ALint v = -1;
    alGetBufferi(buffer, param, &v);
    return v;
}
// True while the source plays.
inline bool SourcePlaying(ALuint source) { return SourceInt(source, AL_SOURCE_STATE) == AL_PLAYING; }

}  // namespace testsupport
