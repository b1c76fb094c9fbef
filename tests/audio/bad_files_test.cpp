// Sound files whose contents set off faults in the libraries that read them
// are refused before those libraries see them: nothing dies, nothing large is
// allocated. Built with AddressSanitizer, which here fails the test on any
// single allocation above 64 MiB (a header that talks a loader into one).
#include "audio_fixtures.h"

#include "audio/file_checks.h"
#include "audio/ogg_stream.h"
#include "audio/snd_public.h"

#include <AL/al.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=64:allocator_may_return_null=0"; }

namespace {

using Bytes = std::vector<unsigned char>;

const std::string kData = AUDIO_TEST_DATA;

void Put32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

// A RIFF chunk: its id, the length its header declares and the bytes it holds.
Bytes Chunk(const char* id, uint32_t declared, const Bytes& body) {
    Bytes b(id, id + 4);
    Put32(b, declared);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// 16-bit mono PCM at 8000 Hz.
const Bytes kFmtBody = {1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0};

Bytes Wav(const std::vector<Bytes>& chunks) {
    Bytes b = {'R', 'I', 'F', 'F'};
    Put32(b, 0);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}

class BadSoundFiles : public AudioTest {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = Path(name);
        WriteBytes(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
};

TEST_F(BadSoundFiles, WavChunksMustFitTheFileAsTheLoaderWalksThem) {
    const Bytes data8 = Chunk("data", 8, Bytes(8, 0x11));
    const struct {
        const char* what;
        Bytes file;
        bool accepted;
    } cases[] = {
        // clang-format off
        {"fmt and data", Wav({Chunk("fmt ", 16, kFmtBody), data8}), true},
        {"an odd chunk and its pad byte", Wav({Chunk("junk", 3, {1, 2, 3, 0}), Chunk("fmt ", 16, kFmtBody), data8}),
         true},
        {"data to the last byte", Wav({Chunk("fmt ", 16, kFmtBody), Chunk("data", 8, Bytes(8, 0))}), true},
        // The three files that made the loader allocate 2 to 4 GiB.
        {"data declaring 2 GiB", Wav({Chunk("fmt ", 16, kFmtBody), Chunk("data", 0x81065601, Bytes(12, 0))}), false},
        {"fmt declaring 4 GiB", Wav({Chunk("fmt ", 0xFFFFFF10, Bytes(85, 0))}), false},
        {"unknown chunk declaring 2 GiB", Wav({Chunk("EfmV", 0xAC440000, Bytes(8, 0))}), false},
        {"data one byte longer than the file", Wav({Chunk("fmt ", 16, kFmtBody), Chunk("data", 9, Bytes(8, 0))}),
         false},
        // Read without its pad byte, the chunk after it would declare 2 GiB.
        {"an odd chunk whose pad byte is missing",
         Wav({Chunk("junk", 3, {1, 2, 3}), Chunk("fmt ", 16, kFmtBody), data8}), false},
        {"no data chunk", Wav({Chunk("fmt ", 16, kFmtBody)}), false},
        {"not WAVE", [&] { Bytes b = Wav({Chunk("fmt ", 16, kFmtBody), data8}); b[8] = 'X'; return b; }(), false},
        {"not RIFF", [&] { Bytes b = Wav({Chunk("fmt ", 16, kFmtBody), data8}); b[0] = 'X'; return b; }(), false},
        {"eleven bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, false},
        // clang-format on
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(CheckWavChunks(c.file.data(), c.file.size(), &why), c.accepted);
        EXPECT_EQ(why.empty(), c.accepted) << why;
        // The game's effects and music agree: what is accepted plays. (Each
        // file has a name of its own: music buffers are cached by name.)
        const std::string path = Write(std::to_string(index++) + ".wav", c.file);
        EXPECT_EQ(CheckWavChunks(path.c_str(), nullptr), c.accepted);
        SoundSource effect{};
        effect.LoadWav(path.c_str(), false);
        EXPECT_EQ(effect.sourceId != 0, c.accepted);
        effect.Release();
        Sound music;
        EXPECT_EQ(music.Open(path, false, false), c.accepted);
        music.Release();
    }
    std::string why;
    const Bytes twoGib = Wav({Chunk("fmt ", 16, kFmtBody), Chunk("data", 0x81065601, Bytes(12, 0))});
    CheckWavChunks(twoGib.data(), twoGib.size(), &why);
    EXPECT_EQ(why, "its \"data\" chunk declares 2164676097 bytes where 12 remain");
}

TEST_F(BadSoundFiles, OggFilesThatCrashOrExhaustTheDecoderAreRefusedWholeAndStreamed) {
    const struct {
        const char* file;
        const char* refusal;  // the header check's reason; empty when the headers pass
    } cases[] = {
        // A byte of the setup header changed: codebook 35 no longer makes a
        // complete code, and the decoder would divide by zero.
        {"ogg-setup-divides-by-zero.ogg",
         "its Vorbis setup header's codebook 35 has codeword lengths that do not make "
         "a complete code"},
        // The same setup header after a gap in the page numbers (found by
        // fuzzing): the decoder still takes it.
        {"ogg-setup-after-page-gap.ogg",
         "its Vorbis setup header's codebook 35 has codeword lengths that do not make "
         "a complete code"},
        {"ogg-second-stream-start.ogg",
         "its Vorbis setup header's codebook 1 has codeword lengths that do not make a "
         "complete code"},
        {"ogg-sample-count-overflows.ogg",
         "its Vorbis setup header's codebook 1 has codeword lengths that do not "
         "make a complete code"},
        // Header pages only, declaring 536,870,911 samples, and a count whose
        // byte size overflows to just under the old size check.
        {"ogg-sample-count-2gib.ogg", ""},
        {"ogg-sample-count-2gib-by-overflow.ogg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kData + "/" + c.file;
        const Bytes bytes = testsupport::ReadBytes(path);
        ASSERT_FALSE(bytes.empty());
        std::string why;
        EXPECT_EQ(CheckVorbisHeaders(bytes.data(), bytes.size(), &why), *c.refusal == '\0');
        EXPECT_EQ(why, c.refusal);
        for (bool streamed : {false, true}) {
            SCOPED_TRACE(streamed ? "streamed" : "whole");
            Sound music;
            // Headers that pass give a stream with no audio: it opens and
            // plays nothing. Whole, no samples is no sound.
            EXPECT_EQ(music.Open(path, true, streamed), streamed && *c.refusal == '\0');
            music.Play();
            music.Update();
            EXPECT_LE(SourceInt(music.sourceId, AL_BUFFERS_QUEUED), 0);
            music.Release();
        }
        // The stream player that reads a file into memory refuses it too.
        if (*c.refusal != '\0') {
            OggStream stream;
            try {
                stream.Open(path);
                ADD_FAILURE() << "opened";
            } catch (const OggStreamError& e) {
                EXPECT_EQ(e.what(), "Can't play Ogg file: " + std::string(c.refusal));
            }
            EXPECT_FALSE(stream.IsOpen());
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

// Sets the granule position of the page at offset and renews its checksum.
void SetGranule(Bytes& file, size_t offset, int64_t granule) {
    for (int k = 0; k < 8; ++k) file[offset + 6 + k] = uint8_t(uint64_t(granule) >> (8 * k));
    ogg_page page;
    page.header = file.data() + offset;
    page.header_len = 27 + file[offset + 26];
    page.body = page.header + page.header_len;
    page.body_len = 0;
    for (int s = 0; s < file[offset + 26]; ++s) page.body_len += file[offset + 27 + s];
    ogg_page_checksum_set(&page);
}

// Offset of the file's last page.
size_t LastPage(const Bytes& file) {
    size_t last = 0;
    for (size_t at = 0;
         at + 27 <= file.size() && std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "OggS");) {
        last = at;
        size_t body = 0;
        for (int s = 0; s < file[at + 26]; ++s) body += file[at + 27 + s];
        at += 27 + file[at + 26] + body;
    }
    return last;
}

TEST_F(BadSoundFiles, AWholeFileHoldsTheSamplesItDecodesNotTheCountItDeclares) {
    ASSERT_TRUE(WriteOgg(Path("tone.ogg"), 22050, 2, 0.5));
    Sound honest;
    ASSERT_TRUE(honest.Open(Path("tone.ogg"), false, false));
    const int realBytes = BufferInt(ALuint(SourceInt(honest.sourceId, AL_BUFFER)), AL_SIZE);
    EXPECT_EQ(realBytes, 22050 / 2 * 4);
    honest.Release();

    // Declared counts of 2 GiB of samples, of one whose size overflowed to just
    // under the old check, and of one whose size overflowed a signed 64-bit
    // integer: the decoded half second is what is kept.
    const Bytes file = testsupport::ReadBytes(Path("tone.ogg"));
    const int64_t declared[] = {536870911, 4611686018964258815, 6989587033996354951};
    for (int64_t samples : declared) {
        SCOPED_TRACE(samples);
        Bytes lying = file;
        SetGranule(lying, LastPage(lying), samples);
        const std::string name = "lying" + std::to_string(samples) + ".ogg";
        WriteBytes(Path(name), std::string(lying.begin(), lying.end()));
        Sound music;
        ASSERT_TRUE(music.Open(Path(name), false, false));
        // At most the last block more: the declared end no longer trims it.
        const int bytes = BufferInt(ALuint(SourceInt(music.sourceId, AL_BUFFER)), AL_SIZE);
        EXPECT_GE(bytes, realBytes);
        EXPECT_LE(bytes, realBytes + 2048 * 4);
        music.Release();
    }
}

// ---- The setup header check over small setup headers written here ---------

// A setup header of one codebook (the given codeword lengths, dimension,
// no value lookup), one floor of type 1 without partitions and one residue of
// type 2 classified by that codebook.
Bytes SetupHeader(const std::vector<int>& lengths, int dimension) {
    oggpack_buffer b;
    oggpack_writeinit(&b);
    for (unsigned char c : {'\5', 'v', 'o', 'r', 'b', 'i', 's'}) oggpack_write(&b, c, 8);
    oggpack_write(&b, 0, 8);  // one codebook
    oggpack_write(&b, 0x564342, 24);
    oggpack_write(&b, unsigned(dimension), 16);
    oggpack_write(&b, lengths.size(), 24);
    oggpack_write(&b, 0, 1);  // not ordered
    oggpack_write(&b, 1, 1);  // sparse: a used flag per entry
    for (int length : lengths) {
        oggpack_write(&b, length > 0, 1);
        if (length > 0) oggpack_write(&b, unsigned(length - 1), 5);
    }
    oggpack_write(&b, 0, 4);    // no lookup
    oggpack_write(&b, 0, 6);    // one time-domain transform
    oggpack_write(&b, 0, 16);   // of type 0
    oggpack_write(&b, 0, 6);    // one floor
    oggpack_write(&b, 1, 16);   // of type 1
    oggpack_write(&b, 0, 5);    // no partitions
    oggpack_write(&b, 0, 2);    // multiplier 1
    oggpack_write(&b, 7, 4);    // range bits
    oggpack_write(&b, 0, 6);    // one residue
    oggpack_write(&b, 2, 16);   // of type 2
    oggpack_write(&b, 0, 24);   // begin
    oggpack_write(&b, 64, 24);  // end
    oggpack_write(&b, 15, 24);  // partition size 16
    oggpack_write(&b, 0, 6);    // one classification
    oggpack_write(&b, 0, 8);    // classified by codebook 0
    oggpack_write(&b, 0, 3);    // no cascade books
    oggpack_write(&b, 0, 1);
    Bytes packet(oggpack_get_buffer(&b), oggpack_get_buffer(&b) + oggpack_bytes(&b));
    oggpack_writeclear(&b);
    return packet;
}

TEST(VorbisSetupCheck, CodebooksMustMakeACompleteCodeAndResidueBooksHaveADimension) {
    const std::string incomplete =
        "its Vorbis setup header's codebook 0 has codeword lengths that do not make a "
        "complete code";
    const struct {
        const char* what;
        std::vector<int> lengths;  // 0: an unused entry
        int dimension;
        std::string refusal;
    } cases[] = {
        {"two one-bit codewords", {1, 1}, 2, ""},
        {"1, 2, 2", {1, 2, 2}, 1, ""},
        {"four two-bit codewords and unused entries", {2, 0, 2, 2, 0, 2}, 1, ""},
        {"one entry of one bit", {1}, 1, ""},
        {"one entry of two bits", {2}, 1, incomplete},
        {"1, 2: the tree is not filled", {1, 2}, 1, incomplete},
        {"1, 1, 2: the tree overflows", {1, 1, 2}, 1, incomplete},
        {"a residue classified by a book of dimension 0",
         {1, 1},
         0,
         "its Vorbis setup header's residue 0 uses codebook 0, whose dimension is 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes packet = SetupHeader(c.lengths, c.dimension);
        std::string why;
        EXPECT_EQ(CheckVorbisSetupPacket(packet.data(), packet.size(), &why), c.refusal.empty());
        EXPECT_EQ(why, c.refusal);
        // Cut anywhere before its residue ends, it cannot be read.
        for (size_t n = 0; c.refusal.empty() && n + 1 < packet.size(); ++n) {
            why.clear();
            EXPECT_FALSE(CheckVorbisSetupPacket(packet.data(), n, &why)) << n;
        }
    }
}

// ---- The setup header check against the decoder's own reading ---------------

// A setup header of one codebook, one floor, one residue classified by that
// codebook, one mapping and one mode: a stream the decoder can start.
struct SetupSpec {
    const char* what;
    int dimension = 1;
    std::vector<int> lengths;  // codeword lengths, 0 for an unused entry
    bool ordered = false;      // lengths written as runs of increasing length
    int lookup = 0;            // value lookup type 0, 1 or 2
    int floorType = 1;
    int cutBytes = 0;           // bytes taken off the end
    bool libraryStarts = true;  // libvorbis takes the header and starts decoding
    bool checkPasses = true;
    int stageDimension = -1;           // >= 0: a residue of type 0 with a cascade book of this dimension
    bool libraryNeverReturns = false;  // libvorbis would not return from starting: not asked
};

// Writes a codebook: the codeword lengths (0: unused), and for lookup types 1
// and 2 the value table of 4-bit values.
void WriteBook(oggpack_buffer* b, int dimension, const std::vector<int>& lengths, bool ordered, int lookup) {
    oggpack_write(b, 0x564342, 24);
    oggpack_write(b, unsigned(dimension), 16);
    oggpack_write(b, lengths.size(), 24);
    oggpack_write(b, ordered, 1);
    if (ordered) {
        // Runs of equal lengths, each one longer than the one before.
        oggpack_write(b, unsigned(lengths.front() - 1), 5);
        size_t i = 0;
        for (int length = lengths.front(); i < lengths.size(); ++length) {
            size_t run = 0;
            while (i + run < lengths.size() && lengths[i + run] == length) ++run;
            int bits = 0;
            for (unsigned long v = lengths.size() - i; v; v >>= 1) ++bits;
            oggpack_write(b, run, bits);
            i += run;
        }
    } else {
        oggpack_write(b, 1, 1);  // sparse
        for (int length : lengths) {
            oggpack_write(b, length > 0, 1);
            if (length > 0) oggpack_write(b, unsigned(length - 1), 5);
        }
    }
    oggpack_write(b, unsigned(lookup), 4);
    if (lookup > 0) {
        oggpack_write(b, 0x60000000, 32);  // minimum
        oggpack_write(b, 0x60000000, 32);  // delta
        oggpack_write(b, 3, 4);            // 4-bit values
        oggpack_write(b, 0, 1);
        long values = long(lengths.size()) * dimension;
        if (lookup == 1) {
            auto power = [&](long v) {
                long p = 1;
                for (int k = 0; k < dimension; ++k) p *= v;
                return p;
            };
            values = dimension == 0 ? 0 : 1;
            while (values > 0 && power(values + 1) <= long(lengths.size())) ++values;
        }
        for (long v = 0; v < values; ++v) oggpack_write(b, unsigned(v & 15), 4);
    }
}

Bytes FullSetupHeader(const SetupSpec& spec) {
    oggpack_buffer b;
    oggpack_writeinit(&b);
    for (unsigned char c : {'\5', 'v', 'o', 'r', 'b', 'i', 's'}) oggpack_write(&b, c, 8);
    const bool stage = spec.stageDimension >= 0;
    oggpack_write(&b, stage ? 1 : 0, 8);  // one or two codebooks
    WriteBook(&b, spec.dimension, spec.lengths, spec.ordered, spec.lookup);
    if (stage) WriteBook(&b, spec.stageDimension, {1, 1}, false, 2);
    oggpack_write(&b, 0, 6);  // one time-domain transform
    oggpack_write(&b, 0, 16);
    oggpack_write(&b, 0, 6);  // one floor
    oggpack_write(&b, unsigned(spec.floorType), 16);
    if (spec.floorType == 0) {
        oggpack_write(&b, 8, 8);       // order
        oggpack_write(&b, 44100, 16);  // rate
        oggpack_write(&b, 256, 16);    // bark map size
        oggpack_write(&b, 6, 6);       // amplitude bits
        oggpack_write(&b, 40, 8);      // amplitude offset
        oggpack_write(&b, 0, 4);       // one book
        oggpack_write(&b, 0, 8);
    } else {
        oggpack_write(&b, 0, 5);  // no partitions
        oggpack_write(&b, 0, 2);
        oggpack_write(&b, 7, 4);
    }
    oggpack_write(&b, 0, 6);  // one residue
    oggpack_write(&b, stage ? 0 : 2, 16);
    oggpack_write(&b, 0, 24);
    oggpack_write(&b, 64, 24);
    oggpack_write(&b, 15, 24);
    oggpack_write(&b, 0, 6);              // one classification
    oggpack_write(&b, 0, 8);              // by codebook 0
    oggpack_write(&b, stage ? 1 : 0, 3);  // with codebook 1 in the first cascade stage
    oggpack_write(&b, 0, 1);
    if (stage) oggpack_write(&b, 1, 8);
    oggpack_write(&b, 0, 6);   // one mapping
    oggpack_write(&b, 0, 16);  // of type 0
    oggpack_write(&b, 0, 1);   // one submap
    oggpack_write(&b, 0, 1);   // no coupling
    oggpack_write(&b, 0, 2);
    oggpack_write(&b, 0, 8);  // the submap's unused time, floor 0, residue 0
    oggpack_write(&b, 0, 8);
    oggpack_write(&b, 0, 8);
    oggpack_write(&b, 0, 6);  // one mode
    oggpack_write(&b, 0, 1);  // short blocks
    oggpack_write(&b, 0, 16);
    oggpack_write(&b, 0, 16);
    oggpack_write(&b, 0, 8);  // mapping 0
    oggpack_write(&b, 1, 1);  // framing
    Bytes packet(oggpack_get_buffer(&b), oggpack_get_buffer(&b) + oggpack_bytes(&b) - spec.cutBytes);
    oggpack_writeclear(&b);
    return packet;
}

// Whether libvorbis takes the setup header after a mono stream's
// identification and comment headers and can start decoding.
bool LibraryStarts(const Bytes& setup) {
    vorbis_info encoderInfo;
    vorbis_info_init(&encoderInfo);
    vorbis_encode_init_vbr(&encoderInfo, 1, 44100, 0.1f);
    vorbis_dsp_state encoder;
    vorbis_analysis_init(&encoder, &encoderInfo);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    ogg_packet id, comments, encoderSetup;
    vorbis_analysis_headerout(&encoder, &comment, &id, &comments, &encoderSetup);

    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_comment readComment;
    vorbis_comment_init(&readComment);
    ogg_packet packet = encoderSetup;
    packet.packet = const_cast<unsigned char*>(setup.data());
    packet.bytes = long(setup.size());
    bool starts = vorbis_synthesis_headerin(&info, &readComment, &id) == 0 &&
                  vorbis_synthesis_headerin(&info, &readComment, &comments) == 0 &&
                  vorbis_synthesis_headerin(&info, &readComment, &packet) == 0;
    if (starts) {
        vorbis_dsp_state decoder;
        starts = vorbis_synthesis_init(&decoder, &info) == 0;
        if (starts) vorbis_dsp_clear(&decoder);
    }
    vorbis_comment_clear(&readComment);
    vorbis_info_clear(&info);
    vorbis_comment_clear(&comment);
    vorbis_dsp_clear(&encoder);
    vorbis_info_clear(&encoderInfo);
    return starts;
}

TEST(VorbisSetupCheck, PassesWhatTheDecoderCanStartAndRefusesWhatItCannot) {
    const std::vector<int> nine = {1, 2, 3, 4, 5, 6, 7, 8, 8};
    const std::vector<SetupSpec> cases = {
        {"two one-bit codewords", 1, {1, 1}},
        {"sparse, with unused entries", 1, {2, 0, 2, 2, 0, 2}},
        {"ordered lengths", 1, {1, 2, 3, 3}, true},
        {"ordered lengths that do not fill the tree", 1, {1, 2}, true, 0, 1, 0, false, false},
        {"over-full sparse lengths", 1, {1, 1, 2}, false, 0, 1, 0, false, false},
        {"lattice values (9 entries of dimension 2: 3 values)", 2, nine, false, 1},
        {"lattice values (10 entries of dimension 2: 3 values)", 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, false, 1},
        {"a value per entry and dimension", 2, {2, 2, 2, 2}, false, 2},
        {"a floor of type 0", 2, nine, false, 1, 0},
        {"cut inside its codebook", 2, nine, false, 1, 1, 40, false, false},
        {"an unknown lookup type", 1, {1, 1}, false, 3, 1, 0, false, false},
        // The decoder refuses a classification book of dimension 0 but takes
        // a cascade book of dimension 0, by which a residue of type 0 then
        // divides: the check refuses both.
        {"a classification book of dimension 0", 0, {1, 1}, false, 0, 1, 0, false, false},
        {"a cascade book of dimension 1", 1, {1, 1}, false, 0, 1, 0, true, true, 1},
        {"a cascade book of dimension 0", 1, {1, 1}, false, 0, 1, 0, true, false, 0},
        // Building a value lattice of dimension 0 never ends.
        {"a value lattice of dimension 0", 0, {1, 1}, false, 1, 1, 0, false, false, -1, true},
    };
    for (const SetupSpec& spec : cases) {
        SCOPED_TRACE(spec.what);
        const Bytes packet = FullSetupHeader(spec);
        if (!spec.libraryNeverReturns) {
            EXPECT_EQ(LibraryStarts(packet), spec.libraryStarts);
        }
        std::string why;
        EXPECT_EQ(CheckVorbisSetupPacket(packet.data(), packet.size(), &why), spec.checkPasses) << why;
    }
}

}  // namespace
