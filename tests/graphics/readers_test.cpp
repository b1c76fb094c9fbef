// The BMP, TGA and MilkShape 3D readers on small files made here. This
// executable is built with AddressSanitizer: a read or write past any buffer,
// or a picture left unreleased, fails it.
#include "fixtures.h"
#include "tests/support/message_boxes.h"
#include "tests/support/scratch_folder.h"

#include "graphics/model.h"
#include "graphics/textures.h"
#include "platform/bmp.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace fixtures;
using testsupport::BoxRecorder;
using testsupport::ScratchFolder;

namespace {

// Releases an AuxImage through PlatFreeImage when the owning pointer goes out of scope, so a
// decoded picture is freed even when an assertion ends the test early and the leak check at exit
// stays quiet.
struct ImageDeleter {
    void operator()(AuxImage* image) const { PlatFreeImage(image); }
};
using ImagePtr = std::unique_ptr<AuxImage, ImageDeleter>;

// A refused file gives a null pointer, which converts to false in the ASSERT_TRUE and EXPECT_FALSE
// checks.
ImagePtr Decode(const Bytes& b) { return ImagePtr(PlatDecodeBmp(b.data(), b.size())); }

// Expects tightly packed RGB: three bytes per pixel, rows of width * 3 bytes with no padding, row
// 0 first, each pixel matching PixelColour(x, y). The ASSERTs return only from this helper, so the
// first mismatch stops checking this picture.
void ExpectPixels(const AuxImage& image, int width, int height) {
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = image.data + (y * width + x) * 3;
            const Rgb c = PixelColour(x, y);
            ASSERT_EQ(p[0], c.r) << x << "," << y;
            ASSERT_EQ(p[1], c.g) << x << "," << y;
            ASSERT_EQ(p[2], c.b) << x << "," << y;
        }
}

}  // namespace

// ---- BMP ---------------------------------------------------------------------

TEST(BmpReader, RowsArePackedBottomRowFirstForWidthsOneToFive) {
    // Widths 1 to 5 give 24-bit rows of 3 to 15 bytes, which a BMP file pads to multiples of four;
    // the output rows must come back without that padding.
    for (int width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        ImagePtr image = Decode(Bmp24(width, 3));
        ASSERT_TRUE(image);
        ExpectPixels(*image, width, 3);
    }
}

TEST(BmpReader, TopDownFileIsTurnedBottomUp) {
    for (int width : {1, 3, 4}) {
        // The same pixels stored with rows in the opposite order must decode to the same layout as
        // a bottom-up file.
        ImagePtr image = Decode(Bmp24(width, 4, /*topDown=*/true));
        ASSERT_TRUE(image);
        ExpectPixels(*image, width, 4);
    }
}

TEST(BmpReader, PalettisedFileIsExpandedThroughItsPalette) {
    for (int width : {1, 2, 3, 5}) {
        SCOPED_TRACE(width);
        ImagePtr image = Decode(Bmp8(width, 3, 6));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, width);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                // Pixel (x, y) uses palette entry (x + y) % 6, whose colour is (i * 40, 255 - i *
                // 40, i); for example (2, 1) uses entry 3 and comes out as 120, 135, 3.
                const int i = (x + y) % 6;
                const unsigned char* p = image->data + (y * width + x) * 3;
                EXPECT_EQ(p[0], i * 40);
                EXPECT_EQ(p[1], 255 - i * 40);
                EXPECT_EQ(p[2], i);
            }
    }
}

TEST(BmpReader, UnsupportedOrInconsistentFilesAreRefused) {
    struct Case {
        const char* what;
        size_t offset;
        std::vector<unsigned char> bytes;  // written at offset
    } cases[] = {
        {"magic", 0, {'X'}},
        {"run-length compression", 30, {1}},
        {"16 bits", 28, {16}},
        {"32 bits", 28, {32}},
        {"zero width", 18, {0, 0, 0, 0}},
        {"negative width", 18, {0xff, 0xff, 0xff, 0xff}},
        {"zero height", 22, {0, 0, 0, 0}},
        {"header size below 40", 14, {12, 0, 0, 0}},
        {"pixels beyond the file", 10, {0xf0, 0xff, 0, 0}},
        {"absurd size", 18, {0xff, 0xff, 0, 0}},
    };
    // Each case writes over a few bytes of a valid 3 x 2 file at the given offset, so only that
    // one field is wrong and the file keeps its length.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = Bmp24(3, 2);
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + c.offset);
        EXPECT_FALSE(Decode(b));
    }
    Bytes palette = Bmp8(2, 2, 4);
    palette[46] = 0x01, palette[47] = 0x01;  // 257 palette entries
    EXPECT_FALSE(Decode(palette));
}

// The whole file is first shown to decode, so each failure below comes from the cut alone; every
// length from 0 up to one byte short must be refused.
TEST(BmpReader, FileCutAtEveryByteIsRefused) {
    for (const Bytes& whole : {Bmp24(5, 3), Bmp24(3, 2, true), Bmp8(3, 3, 5)}) {
        ASSERT_TRUE(Decode(whole));
        for (size_t n = 0; n < whole.size(); ++n) {
            Bytes cut(whole.begin(), whole.begin() + n);
            EXPECT_FALSE(Decode(cut)) << n;
        }
    }
}

// The loader returns null in three ways: a null name and a missing file show no box, while a file
// one byte short shows exactly one box captioned Error.
TEST(BmpLoader, MissingFileGivesNothingSilentlyAndABadFileGivesAnErrorBox) {
    ScratchFolder folder;
    BoxRecorder boxes;
    EXPECT_EQ(LoadBmp(nullptr), nullptr);
    EXPECT_EQ(LoadBmp("absent.bmp"), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());

    Bytes bad = Bmp24(2, 2);
    bad.resize(bad.size() - 1);
    ASSERT_TRUE(WriteFile("bad.bmp", bad));
    EXPECT_EQ(LoadBmp("bad.bmp"), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");

    ASSERT_TRUE(WriteFile("good.bmp", Bmp24(3, 2)));
    AuxImage* image = LoadBmp("good.bmp");
    ASSERT_NE(image, nullptr);
    ExpectPixels(*image, 3, 2);
    // A picture from LoadBmp is released with FreeBmp rather than through the ImagePtr deleter.
    FreeBmp(image);
}

// ---- TGA ---------------------------------------------------------------------

namespace {

// The reader's return value, the TgaImage it filled, and every message box shown while it ran.
struct TgaResult {
    bool ok;
    TgaImage image;
    std::vector<testsupport::Box> boxes;
};

// The bytes go to picture.tga in the current folder, so each caller sets up a ScratchFolder first.
// r{} starts pixels at null, which lets the failure tests check that a refused file leaves it
// null.
TgaResult ReadTga(const Bytes& file) {
    BoxRecorder recorder;
    WriteFile("picture.tga", file);
    TgaResult r{};
    r.ok = LoadTga(&r.image, "picture.tga");
    r.boxes = recorder.boxes();
    return r;
}

// A header byte below 128 begins a raw chunk of header + 1 pixels; 128 or more begins a run whose
// one pixel is written once. For example, {130, 9} writes the byte 130 followed by pixel 9 alone.
Bytes RleFile(int width, int height, int bits, const std::vector<std::pair<int, int>>& chunks) {
    // chunks: (header byte, first pixel number); raw chunks carry consecutive pixels
    Bytes b = TgaHeader(10, width, height, bits);
    for (auto [header, first] : chunks) {
        b.push_back(uint8_t(header));
        const int raw = header < 128 ? header + 1 : 1;
        for (int i = 0; i < raw; ++i) PutTgaPixel(b, first + i, bits);
    }
    return b;
}

// File pixel n holds the bytes 250 - n, 100 + n, 3n and, at 32 bits, 7n, with each value cut to
// eight bits; pixel 201 gives 3 * 201 = 603, which is stored as 91.
void ExpectTgaPixel(const TgaImage& image, int index, int filePixel) {
    const unsigned bytes = image.bitsPerPixel / 8;
    const unsigned char* p = image.pixels + index * bytes;
    EXPECT_EQ(p[0], uint8_t(250 - filePixel)) << index;
    EXPECT_EQ(p[1], uint8_t(100 + filePixel)) << index;
    EXPECT_EQ(p[2], uint8_t(filePixel * 3)) << index;
    if (bytes == 4) {
        EXPECT_EQ(p[3], uint8_t(filePixel * 7)) << index;
    }
}

}  // namespace

TEST(TgaReader, UncompressedAndRunLengthFilesOfBothDepthsGiveRgbOrRgbaPixels) {
    ScratchFolder folder;
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        // The 32-bit files mark their rows as stored from the top; rows are
        // still taken in file order.
        const unsigned char descriptor = bits == 32 ? 0x28 : 0;
        TgaResult plain = ReadTga([&] {
            Bytes b = TgaUncompressed(3, 2, bits);
            b[17] = descriptor;
            return b;
        }());
        ASSERT_TRUE(plain.ok);
        EXPECT_EQ(plain.image.width, 3u);
        EXPECT_EQ(plain.image.height, 2u);
        EXPECT_EQ(plain.image.bitsPerPixel, unsigned(bits));
        EXPECT_EQ(plain.image.format, bits == 24 ? unsigned(GL_RGB) : unsigned(GL_RGBA));
        for (int i = 0; i < 6; ++i) ExpectTgaPixel(plain.image, i, i);
        // LoadTga's pixel buffer is released with delete[]; under AddressSanitizer a mismatched
        // release or a missed one would fail the run.
        delete[] plain.image.pixels;

        TgaResult rle = ReadTga([&] {
            Bytes b = RleFile(3, 2, bits, {{129, 0}, {0, 4}, {130, 9}});
            b[17] = descriptor;
            return b;
        }());
        ASSERT_TRUE(rle.ok);
        EXPECT_EQ(rle.image.format, bits == 24 ? unsigned(GL_RGB) : unsigned(GL_RGBA));
        // Chunk 129 repeats pixel 0 twice, chunk 0 gives the single raw pixel 4, and chunk 130
        // repeats pixel 9 three times: six pixels for the 3 x 2 picture.
        const int expected[6] = {0, 0, 4, 9, 9, 9};
        for (int i = 0; i < 6; ++i) ExpectTgaPixel(rle.image, i, expected[i]);
        delete[] rle.image.pixels;
        EXPECT_TRUE(rle.boxes.empty());
    }
}

TEST(TgaReader, RunLengthHeadersZero127And128And255) {
    ScratchFolder folder;
    // 1 raw pixel, 128 raw pixels, a run of 1, a run of 128: 258 pixels.
    TgaResult r = ReadTga(RleFile(258, 1, 24, {{0, 0}, {127, 1}, {128, 200}, {255, 201}}));
    ASSERT_TRUE(r.ok);
    // The first two raw chunks give file pixels 0 and 1 to 128, so output pixels 0 to 128 carry
    // their own numbers.
    for (int i = 0; i < 129; ++i) ExpectTgaPixel(r.image, i, i);
    ExpectTgaPixel(r.image, 129, 200);
    for (int i = 130; i < 258; ++i) ExpectTgaPixel(r.image, i, 201);
    delete[] r.image.pixels;
    // The most pixels a file's length allows: two full runs in 8 bytes.
    TgaResult full = ReadTga(RleFile(256, 1, 24, {{255, 0}, {255, 1}}));
    ASSERT_TRUE(full.ok);
    // Pixel 127 is the last of the first 128-pixel run; 255 is the last of the second.
    ExpectTgaPixel(full.image, 127, 0);
    ExpectTgaPixel(full.image, 255, 1);
    delete[] full.image.pixels;
}

// Every refused file must show exactly one box with its own text and caption, and must leave
// pixels null.
TEST(TgaReader, EachFailureShowsItsTextAndCaption) {
    ScratchFolder folder;
    Bytes shortPixels = TgaUncompressed(2, 2, 24);
    // The last byte of the last pixel is missing.
    shortPixels.pop_back();
    Bytes noRunPixel = RleFile(2, 1, 24, {{0, 0}});
    // A run header with no pixel after it, where the second pixel should be.
    noRunPixel.push_back(128);
    Bytes noRawPixel = RleFile(2, 1, 24, {{0, 0}});
    // A raw header with no pixel after it.
    noRawPixel.push_back(0);
    Bytes sixteenBits = TgaUncompressed(2, 2, 24);
    // Byte 16 holds the bits per pixel; 16 is not among the depths read.
    sixteenBits[16] = 16;
    // A valid 1 x 1 header, cut below to 11 and to 17 bytes for the two short-header cases.
    const Bytes header = TgaHeader(2, 1, 1, 24);
    struct Case {
        const char* what;
        Bytes file;
        const char* text;
        const char* caption;
    } cases[] = {
        // clang-format off
        {"short header", Bytes(header.begin(), header.begin() + 11), "Could not read file header", "ERROR"},
        {"image id", [] { Bytes b = TgaUncompressed(1, 1, 24); b[0] = 1; return b; }(),
         "TGA file be type 2 or type 10 ", "Invalid Image"},
        {"colour map", [] { Bytes b = TgaUncompressed(1, 1, 24); b[1] = 1; return b; }(),
         "TGA file be type 2 or type 10 ", "Invalid Image"},
        {"origin", [] { Bytes b = TgaUncompressed(1, 1, 24); b[8] = 3; return b; }(),
         "TGA file be type 2 or type 10 ", "Invalid Image"},
        {"type 3", [] { Bytes b = TgaUncompressed(1, 1, 24); b[2] = 3; return b; }(),
         "TGA file be type 2 or type 10 ", "Invalid Image"},
        {"short info", Bytes(header.begin(), header.begin() + 17), "Could not read info header", "ERROR"},
        {"zero width", TgaHeader(2, 0, 1, 24), "Invalid texture information", "ERROR"},
        {"zero height", TgaHeader(10, 1, 0, 32), "Invalid texture information", "ERROR"},
        {"16 bits", sixteenBits, "Invalid texture information", "ERROR"},
        {"absurd size", TgaHeader(2, 65535, 65535, 32), "Could not allocate memory for image", "ERROR"},
        {"absurd run-length size", TgaHeader(10, 65535, 40000, 24), "Could not allocate memory for image",
         "ERROR"},
        {"pixels missing", shortPixels, "Could not read image data", "ERROR"},
        // A packet of 1 + 4 bytes gives at most 128 pixels: 18 bytes cannot
        // give 8192 x 8192, and two packets cannot give 257 pixels.
        {"run-length pixels the file cannot give", TgaHeader(10, 8192, 8192, 32), "Could not read image data",
         "ERROR"},
        {"one pixel more than two runs give", RleFile(257, 1, 24, {{255, 0}, {255, 1}}), "Could not read image data",
         "ERROR"},
        {"chunk header missing", RleFile(2, 1, 24, {{0, 0}}), "Could not read RLE header", "ERROR"},
        {"run pixel missing", noRunPixel, "Could not read from file", "ERROR"},
        {"raw pixel missing", noRawPixel, "Could not read image data", "ERROR"},
        {"run past the picture", RleFile(2, 1, 24, {{0, 0}, {129, 1}}), "Too many pixels read", "ERROR"},
        {"raw chunk past the picture", RleFile(2, 2, 32, {{4, 0}}), "Too many pixels read", "ERROR"},
        // clang-format on
    };
    // ReadTga makes a new BoxRecorder for each file, so the box count covers that file alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TgaResult r = ReadTga(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.image.pixels, nullptr);
        ASSERT_EQ(r.boxes.size(), 1u);
        EXPECT_EQ(r.boxes[0].text, c.text);
        EXPECT_EQ(r.boxes[0].caption, c.caption);
    }
    // A file that does not exist fails before any header is read, with its own text.
    BoxRecorder recorder;
    TgaImage image;
    EXPECT_FALSE(LoadTga(&image, "absent.tga"));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "Could not open texture file");
    EXPECT_EQ(recorder.boxes()[0].caption, "ERROR");
}

TEST(TgaReader, FileCutAtEveryByteFailsWithOneBox) {
    ScratchFolder folder;
    // The run-length file covers 4 x 2: two raw pixels, a run of three, then three raw pixels.
    const Bytes files[] = {TgaUncompressed(3, 2, 32), RleFile(4, 2, 24, {{1, 0}, {130, 2}, {2, 3}})};
    for (const Bytes& whole : files) {
        TgaResult full = ReadTga(whole);
        ASSERT_TRUE(full.ok);
        delete[] full.image.pixels;
        // Each prefix, from empty up to one byte short, must fail with exactly one box and no
        // pixels left behind.
        for (size_t n = 0; n < whole.size(); ++n) {
            TgaResult r = ReadTga(Bytes(whole.begin(), whole.begin() + n));
            EXPECT_FALSE(r.ok) << n;
            EXPECT_EQ(r.boxes.size(), 1u) << n;
            EXPECT_EQ(r.image.pixels, nullptr);
        }
    }
}

// The sprite loader shows no box for any failure, which the single recorder checks at the end; its
// pixels must stay null after each failed attempt.
TEST(TgaSprite, EveryFailureIsSilentAndLeavesNoPixels) {
    ScratchFolder folder;
    BoxRecorder boxes;
    TgaTexture texture;
    EXPECT_FALSE(LoadTgaTexture(&texture, "absent.tga"));
    const Bytes whole = TgaUncompressed(3, 3, 32);
    for (size_t n = 0; n < whole.size(); ++n) {
        WriteFile("sprite.tga", Bytes(whole.begin(), whole.begin() + n));
        EXPECT_FALSE(LoadTgaTexture(&texture, "sprite.tga")) << n;
        EXPECT_EQ(texture.pixels, nullptr);
    }
    WriteFile("sprite.tga", [] {
        Bytes b = TgaUncompressed(1, 1, 24);
        // Byte 2 is the image type; here it becomes 10 while the body is still written
        // uncompressed, and the sprite loader refuses the file.
        b[2] = 10;
        return b;
    }());
    EXPECT_FALSE(LoadTgaTexture(&texture, "sprite.tga"));
    WriteFile("sprite.tga", [] {
        Bytes b = TgaUncompressed(1, 1, 24);
        // The depth byte becomes 8, which the sprite loader refuses.
        b[16] = 8;
        return b;
    }());
    EXPECT_FALSE(LoadTgaTexture(&texture, "sprite.tga"));
    WriteFile("sprite.tga", TgaHeader(2, 65535, 65535, 32));  // absurd size, no pixels
    EXPECT_FALSE(LoadTgaTexture(&texture, "sprite.tga"));
    EXPECT_TRUE(boxes.boxes().empty());
}

// ---- Numbered textures ---------------------------------------------------------

TEST(NumberedTextures, OneMissingFileLoadsNoneAndReleasesEveryImage) {
    ScratchFolder folder;
    ScratchFolder::MakeDirs("base/textures");
    // Writes tex00 to tex100, skipping tex57 only; %02d still gives tex100 for the last. One gap
    // must make the whole load fail.
    for (int k = 0; k <= 100; ++k) {
        if (k == 57) continue;
        char name[64];
        std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", k);
        ASSERT_TRUE(WriteFile(name, Bmp24(2, 2)));
    }
    // Zeroing g_textures first means any texture name written before the failure would show up
    // below.
    std::fill(std::begin(g_textures), std::end(g_textures), 0u);
    EXPECT_FALSE(LoadNumberedTextures());
    for (unsigned name : g_textures) EXPECT_EQ(name, 0u);
    // Leak detection at exit reports any of the 57 images left allocated.
}

// ---- MilkShape 3D --------------------------------------------------------------

namespace {

// Unlike the GL helper of the same name, this one reports success through ok rather than expecting
// it, so refused files can be tested.
std::unique_ptr<Ms3dModel> LoadModel(const Bytes& b, bool* ok) {
    auto model = std::make_unique<Ms3dModel>();
    *ok = model->LoadFromMemory(b.data(), b.size());
    return model;
}

// An empty model has zero counts and null vertex and mesh arrays.
void ExpectEmpty(const Model& m) {
    EXPECT_EQ(m.vertexCount, 0);
    EXPECT_EQ(m.triangleCount, 0);
    EXPECT_EQ(m.meshCount, 0);
    EXPECT_EQ(m.materialCount, 0);
    EXPECT_EQ(m.vertices, nullptr);
    EXPECT_EQ(m.meshes, nullptr);
}

// The file is refused and the model left empty.
void ExpectRefused(const Bytes& file) {
    bool ok;
    auto model = LoadModel(file, &ok);
    EXPECT_FALSE(ok);
    ExpectEmpty(*model);
}

}  // namespace

TEST(Ms3dReader, VersionsThreeAndFourLoadAlikeAndOthersAreRefused) {
    // Only 3 and 4 are accepted; the list covers the values next to them, a negative one, and one
    // above 255.
    for (int version : {2, 3, 4, 5, -1, 0x104}) {
        SCOPED_TRACE(version);
        MsModel source = Square(1.0f, "car.bmp");
        source.version = version;
        bool ok;
        auto model = LoadModel(Ms3d(source), &ok);
        const bool wanted = version == 3 || version == 4;
        EXPECT_EQ(ok, wanted);
        if (!wanted) {
            ExpectEmpty(*model);
            continue;
        }
        EXPECT_EQ(model->vertexCount, 4);
        EXPECT_EQ(model->triangleCount, 2);
        EXPECT_EQ(model->meshCount, 1);
        EXPECT_EQ(model->materialCount, 1);
        EXPECT_STREQ(model->materials[0].textureFile, "car.bmp");
    }
}

TEST(Ms3dReader, IdDifferingInAnyByteIsRefused) {
    const Bytes good = Ms3d(Square());
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        Bytes b = good;
        // Flips one bit of each of the first ten bytes in turn; any single change must be refused.
        b[i] ^= 0x20;
        ExpectRefused(b);
    }
}

TEST(Ms3dReader, FieldsAreReadAndTIsStoredAsOneMinusT) {
    MsModel source = Square(0.5f, "base/x.bmp");
    source.vertices[2] = {1.5f, 2.5f, -3.5f, 7};
    source.triangles[0].t[1] = 0.25f;
    source.triangles[0].s[2] = 0.125f;
    source.triangles[0].normal[0] = 0.6f;
    source.triangles[0].normal[2] = 0.8f;
    bool ok;
    // The reader stores each t as 1 - t, so a file t of 0.25 becomes 0.75.
    auto m = LoadModel(Ms3d(source), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(m->triangles[0].t[1], 0.75f);
    EXPECT_FLOAT_EQ(m->triangles[0].t[0], 0.0f);  // file t 1
    EXPECT_FLOAT_EQ(m->triangles[0].s[2], 0.125f);
    EXPECT_FLOAT_EQ(m->triangles[0].normals[1][0], 0.6f);
    EXPECT_FLOAT_EQ(m->triangles[0].normals[1][2], 0.8f);
    EXPECT_EQ(m->triangles[0].vertexIndices[2], 2);
    EXPECT_EQ(m->triangles[1].vertexIndices[2], 3);
    EXPECT_FLOAT_EQ(m->vertices[2].position[0], 1.5f);
    EXPECT_FLOAT_EQ(m->vertices[2].position[2], -3.5f);
    EXPECT_EQ(m->vertices[2].boneId, 7);
    EXPECT_EQ(m->meshes[0].triangleCount, 2);
    EXPECT_EQ(m->meshes[0].materialIndex, 0);
    EXPECT_FLOAT_EQ(m->materials[0].transparency, 0.5f);
    EXPECT_FLOAT_EQ(m->materials[0].diffuse[0], 0.8f);
    // Loading only reads the texture name and makes no texture, so textureId stays 0.
    EXPECT_EQ(m->materials[0].textureId, 0u);
}

// The table marks the bands: below 0.1 gives 0, from 0.1 below 0.333 gives 1, from 0.333 below
// 0.666 gives 2, from 0.666 to 1 gives 3, and anything above 1 or negative gives 0. nextafter
// picks the float just below each edge.
TEST(Ms3dReader, SurfaceClassesFollowTheMaterialTransparency) {
    const struct {
        float transparency;
        int surfaceClass;
    } table[] = {{0.05f, 0}, {std::nextafter(0.1f, 0.0f), 0},   {0.1f, 1},
                 {0.2f, 1},  {std::nextafter(0.333f, 0.0f), 1}, {0.333f, 2},
                 {0.5f, 2},  {std::nextafter(0.666f, 0.0f), 2}, {0.666f, 3},
                 {1.0f, 3},  {std::nextafter(1.0f, 2.0f), 0},   {1.5f, 0},
                 {-0.5f, 0}};
    MsModel source = Square();
    source.triangles.clear();
    source.groups.clear();
    source.materials.clear();
    // Triangle i, mesh i and material i go together, so each triangle's class can come only from
    // its own table entry.
    for (unsigned i = 0; i < std::size(table); ++i) {
        MsTriangle t;
        t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
        source.triangles.push_back(t);
        source.groups.push_back({{i}, int(i)});
        MsMaterial mat;
        mat.transparency = table[i].transparency;
        source.materials.push_back(mat);
    }
    // One triangle no mesh lists, one in a mesh without a material.
    MsTriangle unlisted;
    unlisted.v[0] = 0, unlisted.v[1] = 1, unlisted.v[2] = 3;
    source.triangles.push_back(unlisted);
    source.triangles.push_back(unlisted);
    // This mesh lists only the second extra triangle and has no material; the first extra triangle
    // is listed by no mesh.
    source.groups.push_back({{unsigned(std::size(table)) + 1}, -1});
    bool ok;
    auto m = LoadModel(Ms3d(source), &ok);
    ASSERT_TRUE(ok);
    // Filling every class with 9 first shows which triangles ClassifySurfaces actually writes.
    for (int i = 0; i < m->triangleCount; ++i) m->triangles[i].surfaceClass = 9;
    m->ClassifySurfaces();
    for (unsigned i = 0; i < std::size(table); ++i)
        EXPECT_EQ(m->triangles[i].surfaceClass, table[i].surfaceClass) << table[i].transparency;
    EXPECT_EQ(m->triangles[std::size(table)].surfaceClass, 9);  // not listed: untouched
    EXPECT_EQ(m->triangles[std::size(table) + 1].surfaceClass, 0);
    EXPECT_EQ(m->meshes[std::size(table)].materialIndex, -1);

    // Straight after loading, before any ClassifySurfaces call, even the unlisted triangle has
    // class 0.
    auto fresh = LoadModel(Ms3d(source), &ok);
    EXPECT_EQ(fresh->triangles[std::size(table)].surfaceClass, 0);  // defined before classifying
}

TEST(Ms3dReader, TriangleListFillsSlotsInMeshOrderUpToFiveThousand) {
    MsModel source = Square();
    source.vertices[2] = {4, 5, 6};
    // Mesh 0 lists triangle 1 sixty times and mesh 1 lists triangle 0 sixty times; each repeat
    // takes its own slot, giving 120.
    source.groups = {{std::vector<unsigned>(60, 1), 0}, {std::vector<unsigned>(60, 0), -1}};
    bool ok;
    auto m = LoadModel(Ms3d(source), &ok);
    ASSERT_TRUE(ok);
    m->BuildTriangleList();
    EXPECT_EQ(m->sortedTriangleCount, 120);
    EXPECT_EQ(m->sortedTriangles[0].materialIndex, 0);
    EXPECT_EQ(m->sortedTriangles[119].materialIndex, -1);
    // Slot 0 is triangle 1: vertices 0, 2, 3.
    EXPECT_FLOAT_EQ(m->sortedTriangles[0].corners[1].position[0], 4);
    EXPECT_FLOAT_EQ(m->sortedTriangles[0].centroid[0], (-1 + 4 - 1) / 3.0f);
    EXPECT_FLOAT_EQ(m->sortedTriangles[0].centroid[1], (-1 + 5 + 1) / 3.0f);
    // Slot 119 is triangle 0, whose file t values are 1, 1, 0.
    EXPECT_FLOAT_EQ(m->sortedTriangles[119].corners[0].t, 0.0f);
    EXPECT_FLOAT_EQ(m->sortedTriangles[119].corners[2].t, 1.0f);

    // 5200 references go past the table: the count stops at kMaxSortedTriangles, and the last slot
    // falls in mesh 1, so it is triangle 1, whose second corner is vertex 2 at x 4.
    source.groups = {{std::vector<unsigned>(2600, 0), 0}, {std::vector<unsigned>(2600, 1), 0}};
    auto big = LoadModel(Ms3d(source), &ok);
    ASSERT_TRUE(ok);
    big->BuildTriangleList();
    EXPECT_EQ(big->sortedTriangleCount, kMaxSortedTriangles);
    EXPECT_FLOAT_EQ(big->sortedTriangles[kMaxSortedTriangles - 1].corners[1].position[0], 4);
}

TEST(Ms3dReader, CorruptedCountsAndIndicesAreRefused) {
    struct Case {
        const char* what;
        void (*corrupt)(MsModel&);
    } cases[] = {
        {"vertex index beyond the vertices", [](MsModel& m) { m.triangles[1].v[2] = 4; }},
        {"vertex index far beyond", [](MsModel& m) { m.triangles[0].v[0] = 65535; }},
        {"triangle index beyond the triangles", [](MsModel& m) { m.groups[0].triangles.push_back(2); }},
        {"material index beyond the materials", [](MsModel& m) { m.groups[0].material = 1; }},
        {"material index with no materials", [](MsModel& m) { m.materials.clear(); }},
    };
    // Each case breaks one index in an otherwise valid square; the whole file must be refused and
    // the model left empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MsModel source = Square();
        c.corrupt(source);
        ExpectRefused(Ms3d(source));
    }
    // Counts larger than the file holds.
    const Bytes good = Ms3d(Square());
    // Each offset is where one 16-bit count sits in the square's file; writing 0xff then 0x7f
    // there makes that count far larger than the records that follow.
    const size_t countOffsets[] = {14, 14 + 2 + 4 * 15, 14 + 2 + 60 + 2 + 2 * 70};
    for (size_t at : countOffsets) {
        SCOPED_TRACE(at);
        Bytes b = good;
        b[at] = 0xff;
        b[at + 1] = 0x7f;
        ExpectRefused(b);
    }
}

TEST(Ms3dReader, FileCutAtEveryByteIsRefusedOnceTheMaterialsAreShort) {
    MsModel source = Square(1.0f, "t.bmp");
    // With no trailer the file ends after the materials, so every shorter prefix cuts some record
    // the reader needs.
    source.trailer = false;
    const Bytes whole = Ms3d(source);
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        ExpectRefused(Bytes(whole.begin(), whole.begin() + n));
    }
    bool ok;
    LoadModel(whole, &ok);
    EXPECT_TRUE(ok);
}

TEST(Ms3dReader, TextureNameWithoutTerminatorIsBoundedAndEmptyNameStaysEmpty) {
    // A 128-character name has no terminator in the file; the reader still keeps all 128
    // characters, and a default material gives an empty name.
    MsModel source = Square(1.0f, std::string(128, 'n'));
    source.materials.push_back(MsMaterial{});
    source.trailer = false;
    bool ok;
    auto m = LoadModel(Ms3d(source), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(m->materials[0].textureFile), std::string(128, 'n'));
    EXPECT_STREQ(m->materials[1].textureFile, "");
    m->LoadTextures();  // an empty name makes no texture (no GL needed)
    EXPECT_EQ(m->materials[1].textureId, 0u);
}

// Load fails for a missing path and for a null name, and leaves the model empty.
TEST(Ms3dReader, MissingFileLeavesTheModelEmpty) {
    Ms3dModel model;
    EXPECT_FALSE(model.Load("no/such/model.ms3d"));
    EXPECT_FALSE(model.Load(nullptr));
    ExpectEmpty(model);

    // A model that held an earlier file is emptied too.
    ScratchFolder folder;
    ASSERT_TRUE(WriteFile("square.ms3d", Ms3d(Square())));
    ASSERT_TRUE(model.Load("square.ms3d"));
    EXPECT_EQ(model.triangleCount, 2);
    // A failed Load after a successful one clears the earlier square rather than keeping it.
    EXPECT_FALSE(model.Load("absent.ms3d"));
    ExpectEmpty(model);
}
