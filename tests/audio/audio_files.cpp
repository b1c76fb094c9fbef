// WAV and Ogg Vorbis files written on the spot for the sound tests and benchmarks.
#include "audio_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace {

// Appends the low 16 bits of v as two little-endian bytes and drops anything higher, so 0x1234
// becomes 0x34 then 0x12.
void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Writes four little-endian bytes by putting the low half before the high half, so 0xAABBCCDD
// comes out as DD CC BB AA.
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

// Builds the sample bytes, the fmt chunk and an optional smpl chunk in separate strings first,
// because every RIFF size field must be known before its payload is appended. The 8-bit path is
// taken only when bits / 8 is 1; every other bit depth takes the 16-bit branch.
bool WriteWav(const std::string& path, const WavSpec& spec) {
    const int bytesPerSample = spec.bits / 8;
    std::string data;
    for (int i = 0; i < spec.frames; ++i) {
        // A 440 Hz sine at half of full scale, and every channel of a frame gets the same value.
        const double s = std::sin(2.0 * M_PI * 440.0 * i / spec.rate) * 0.5;
        for (int c = 0; c < spec.channels; ++c) {
            if (bytesPerSample == 1) {
                // Samples of one byte are unsigned and centred on 128, so s in [-0.5, 0.5] maps to
                // roughly 64..191, with the int cast truncating 64.5 to 64.
                data.push_back(static_cast<char>(static_cast<int>(128 + s * 127)));
            } else {
                // Signed 16-bit samples peak at about ±16383, which is half of 32767.
                Put16(data, static_cast<uint16_t>(static_cast<int16_t>(s * 32767)));
            }
        }
    }
    // The fmt payload is six fields totalling 16 bytes. With the defaults (22050 Hz, mono, 16
    // bits) the byte rate is 22050 * 1 * 2 = 44100 and the block align is 2.
    std::string fmt;
    Put16(fmt, 1);  // PCM
    Put16(fmt, static_cast<uint32_t>(spec.channels));
    Put32(fmt, static_cast<uint32_t>(spec.rate));
    Put32(fmt, static_cast<uint32_t>(spec.rate * spec.channels * bytesPerSample));
    Put16(fmt, static_cast<uint32_t>(spec.channels * bytesPerSample));
    Put16(fmt, static_cast<uint32_t>(spec.bits));

    std::string body = "WAVE";
    body += "fmt ";
    // Each chunk's size field counts only its payload, not the 8 bytes of id and size.
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    // The smpl payload is nine header words followed by one six-word loop record, 15 * 4 = 60
    // bytes. The loop runs from frame 0 through frame frames - 1, an inclusive end.
    if (spec.fileLoops) {
        std::string smpl;
        for (int i = 0; i < 7; ++i) Put32(smpl, 0);           // manufacturer .. SMPTE offset
        Put32(smpl, 1);                                       // one loop
        Put32(smpl, 0);                                       // no sampler data
        Put32(smpl, 0);                                       // loop id
        Put32(smpl, 0);                                       // forward loop
        Put32(smpl, 0);                                       // start
        Put32(smpl, static_cast<uint32_t>(spec.frames - 1));  // end
        Put32(smpl, 0);                                       // fraction
        Put32(smpl, 0);                                       // play for ever
        body += "smpl";
        Put32(body, static_cast<uint32_t>(smpl.size()));
        body += smpl;
    }
    body += "data";
    Put32(body, static_cast<uint32_t>(data.size()));
    body += data;

    // The RIFF size is body.size(), which covers "WAVE" and every chunk but not the 8 bytes of
    // "RIFF" and the size itself.
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(body.size()));
    file += body;
    return WriteBytes(path, file);
}

// The file is opened before the encoder is set up, so an encoder that refuses the rate or channel
// count returns false after an empty file has already been created.
bool WriteOgg(const std::string& path, int rate, int channels, double seconds) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(out);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "test tone");
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed stream serial number, shared by every file written here.
    ogg_stream_init(&os, 20261212);

    ogg_packet header, headerComment, headerCode;
    // The three header packets must go in before any audio. The flush just below forces them onto
    // their own pages, so the first audio packet starts a new page.
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page page;
    // Writes whatever the shared page variable holds at the moment of the call, header bytes first
    // and then body bytes.
    auto writePage = [&] {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
    };
    while (ogg_stream_flush(&os, &page) != 0) writePage();

    // Takes every block the analysis has ready, encodes it, and passes the resulting packets
    // through the bitrate manager into the stream. Only full pages are written here; the partial
    // last page waits for the final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) writePage();
            }
        }
    };
    // Frames per channel, truncated: for example 22050 * 0.5 gives 11025.
    const long total = static_cast<long>(rate * seconds);
    long done = 0;
    while (done < total) {
        // Feeds the encoder at most 1024 frames at a time, so 11025 frames become ten blocks of
        // 1024 and one of 785.
        const long n = std::min(1024L, total - done);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
            const double t = static_cast<double>(done + i) / rate;
            for (int c = 0; c < channels; ++c) {
                // Each channel gets its own tone, 330 Hz plus 110 Hz per channel index, so channel
                // 0 is 330 Hz and channel 1 is 440 Hz, at 0.4 amplitude.
                buffer[c][i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * (330.0 + 110.0 * c) * t));
            }
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
        done += n;
    }
    // Writing zero frames marks the end of input. Only after this does the encoder emit its last
    // blocks and the end-of-stream packet, which the following drain and flush then put into the
    // file.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0) writePage();

    // Cleared in reverse order of setup, with the vorbis_info last because the dsp state and block
    // were initialised from it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // The result is whether fclose succeeds.
    return std::fclose(out) == 0;
}
