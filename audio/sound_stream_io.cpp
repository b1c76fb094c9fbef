// The Ogg decoder's file callbacks, the bounded PCM reader and the file-name
// extension used to pick a decoder.
#include "audio/snd_local.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>

std::string UpperExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

size_t SoundStreamRead(void* buffer, size_t size, size_t count, void* stream) {
    auto* file = static_cast<std::ifstream*>(stream);
    if (size == 0 || count == 0) return 0;
    // The decoder tells a read failure from the end of the file by errno.
    errno = 0;
    file->read(static_cast<char*>(buffer), static_cast<std::streamsize>(size * count));
    const std::streamsize got = file->gcount();
    if (file->bad()) errno = EIO;
    return static_cast<size_t>(got) / size;
}

int SoundStreamSeek(void* stream, int64_t offset, int whence) {
    auto* file = static_cast<std::ifstream*>(stream);
    file->clear();
    std::ios_base::seekdir dir;
    switch (whence) {
    case SEEK_SET: dir = std::ios::beg; break;
    case SEEK_CUR: dir = std::ios::cur; break;
    case SEEK_END: dir = std::ios::end; break;
    default: return -1;
    }
    file->seekg(static_cast<std::streamoff>(offset), dir);
    return file->fail() ? -1 : 0;
}

long SoundStreamTell(void* stream) {
    auto* file = static_cast<std::ifstream*>(stream);
    if (file->fail() && !file->bad()) file->clear();  // a read that hit the end sets failbit
    return static_cast<long>(file->tellg());
}

int SoundStreamClose(void*) {
    return 0;  // the file closes with its music object
}

int ReadPcm(PcmReadFn read, void* decoder, char* out, int count, bool* full) {
    int fill = 0;
    int errorsInRow = 0;
    while (fill < count) {
        const long got = read(decoder, out + fill, count - fill);
        if (got > 0) {
            fill += static_cast<int>(got);
            errorsInRow = 0;
        } else if (got == 0) {
            break;  // end of the data
        } else if (++errorsInRow >= kMaxReadErrorsInRow) {
            break;  // a broken stream: give up as if it ended
        }
    }
    *full = fill >= count;
    return fill;
}
