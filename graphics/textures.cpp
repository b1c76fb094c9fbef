// Texture tables and loaders: BMP pictures through the platform's reader, TGA
// sprites through our own readers, all uploaded with byte-aligned rows.
#include "graphics/textures.h"

#include "platform/platform.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstring>
#include <new>

// Indexed by file number: g_textures[k] holds texNN.bmp for NN = k.
unsigned g_textures[kNumberedTextureCount];
unsigned g_screenTextures[4];
TgaTexture g_tgaTextures[kTgaSpriteCount];
unsigned g_cubeMapTexture;
// The order matches the consecutive cube-map face targets from GL_TEXTURE_CUBE_MAP_POSITIVE_X,
// which LoadSkyCubeMap steps through with i.
const char g_skyFaceFiles[6][20] = {
    "textures/right.bmp",  "textures/left.bmp", "textures/top.bmp",
    "textures/bottom.bmp", "textures/back.bmp", "textures/front.bmp",
};

namespace {

// TGA pictures larger than this are refused before anything is allocated.
constexpr uint64_t kMaxTgaPixels = 8192ull * 8192ull;

// The two headers LoadTga accepts, compared byte for byte against the file's first 12 bytes.
// LoadTgaTexture accepts only the first.
const unsigned char kUncompressedHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const unsigned char kRleHeader[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Rows of our pictures are packed; tell GL so before every upload.
void PrepareUpload() { glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }

// Shows a modal OK box, with the caption defaulting to "ERROR".
void TgaBox(const char* text, const char* caption = "ERROR") { PlatMessageBox(nullptr, text, caption, PLAT_MB_OK); }

// Reads the 6-byte second header of a TGA into the image's width, height,
// depth and GL format. Null when it reads and is valid, else the failure's
// message text. The descriptor byte is not used.
const char* ReadTgaInfo(TgaImage* image, FILE* file) {
    unsigned char info[6];
    if (std::fread(info, 1, 6, file) != 6) return "Could not read info header";
    // Sizes are little-endian 16-bit values. Bytes 0 and 2 give 2 * 256 + 0 = 512.
    image->width = info[1] * 256u + info[0];
    image->height = info[3] * 256u + info[2];
    image->bitsPerPixel = info[4];
    if (image->width == 0 || image->height == 0 || (image->bitsPerPixel != 24 && image->bitsPerPixel != 32))
        return "Invalid texture information";
    image->format = image->bitsPerPixel == 24 ? GL_RGB : GL_RGBA;
    return nullptr;
}

// Kept in 64 bits, so the byte count derived from it, up to four times this, cannot wrap.
uint64_t PixelCount(const TgaImage& image) { return uint64_t(image.width) * image.height; }

// Bytes still to read in the file from its current position.
uint64_t RemainingBytes(FILE* file) {
    // Restores the read position before returning. Any ftell or fseek failure gives 0, which makes
    // every size check that follows refuse the file.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? uint64_t(end - here) : 0;
}

const char kNoMemoryText[] = "Could not allocate memory for image";
const char kNoImageDataText[] = "Could not read image data";

// Allocates the image's pixels; null on success, else the failure's text.
const char* AllocatePixels(TgaImage* image) {
    // Pictures over the limit get no allocation and report the same text as a failed new.
    const uint64_t count = PixelCount(*image);
    image->pixels =
        count > kMaxTgaPixels ? nullptr : new (std::nothrow) unsigned char[count * (image->bitsPerPixel / 8)];
    return image->pixels ? nullptr : kNoMemoryText;
}

void DropPixels(TgaImage* image) {
    delete[] image->pixels;
    image->pixels = nullptr;
}

// Exchanges bytes 0 and 2 of each pixel, turning the file's BGR(A) order into RGB(A). The alpha
// byte is not touched.
void SwapRedBlue(unsigned char* pixels, uint64_t count, unsigned bytesPerPixel) {
    for (uint64_t i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * bytesPerPixel;
        const unsigned char t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

// The uncompressed body, from the second header on, for both LoadTgaTexture
// (silent) and LoadUncompressedTga (a box per failure): pixels read whole and
// turned to RGB or RGBA. A file too short for its pixels is refused before
// they are allocated. Null on success, else the failure's text with nothing
// left allocated.
const char* ReadUncompressedBody(TgaImage* image, FILE* file) {
    if (const char* failure = ReadTgaInfo(image, file)) return failure;
    const uint64_t count = PixelCount(*image);
    // For a 256 x 256 picture at 24 bits this is 65536 * 3 = 196608 bytes. The file must still
    // hold that many before anything is allocated.
    const uint64_t bytes = count * (image->bitsPerPixel / 8);
    if (count > kMaxTgaPixels) return kNoMemoryText;
    if (RemainingBytes(file) < bytes) return kNoImageDataText;
    if (const char* failure = AllocatePixels(image)) return failure;
    if (std::fread(image->pixels, 1, bytes, file) != bytes) {
        // The pixels are freed here, so callers never see a half-filled buffer.
        DropPixels(image);
        return kNoImageDataText;
    }
    SwapRedBlue(image->pixels, count, image->bitsPerPixel / 8);
    return nullptr;
}

}  // namespace

AuxImage* LoadBmp(const char* fileName) {
    if (!fileName) return nullptr;
    // A file that cannot be opened yields null before the platform reader is called.
    FILE* file = std::fopen(fileName, "rb");
    if (!file) return nullptr;
    std::fclose(file);
    return PlatLoadBmpImage(fileName);
}

void FreeBmp(AuxImage* image) { PlatFreeImage(image); }

unsigned CreateBmpTexture(const char* fileName) {
    unsigned name = 0;
    AuxImage* image = LoadBmp(fileName);
    // On failure the name stays 0; FreeBmp is still called because null is allowed.
    if (image && image->data) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        PrepareUpload();
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image->width, image->height, GL_RGB, GL_UNSIGNED_BYTE, image->data);
    }
    FreeBmp(image);
    return name;
}

bool LoadNumberedTextures() {
    // Zero-initialised, so the final FreeBmp loop passes null for the slots never tried.
    AuxImage* images[kNumberedTextureCount] = {};
    bool all = true;
    // Stops at the first missing file, and then no texture names are generated.
    for (int k = 0; k < kNumberedTextureCount && all; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", k);
        images[k] = LoadBmp(name);
        all = images[k] != nullptr;
    }
    if (all) {
        glGenTextures(kNumberedTextureCount, g_textures);
        // The pixel-store setting is global state, so one call covers every upload in the loop.
        PrepareUpload();
        for (int k = 0; k < kNumberedTextureCount; ++k) {
            glBindTexture(GL_TEXTURE_2D, g_textures[k]);
            // These are the sky-box pictures DrawSkyBox binds. They get one level with nearest
            // filtering, while the rest get linear-filtered mipmaps.
            const bool skyFace = (k >= 1 && k <= 5) || (k >= 34 && k <= 38);
            if (skyFace) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexImage2D(GL_TEXTURE_2D, 0, 3, images[k]->width, images[k]->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                             images[k]->data);
            } else {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
                gluBuild2DMipmaps(GL_TEXTURE_2D, 3, images[k]->width, images[k]->height, GL_RGB, GL_UNSIGNED_BYTE,
                                  images[k]->data);
            }
        }
    }
    for (AuxImage* image : images) FreeBmp(image);
    return all;
}

bool LoadFontTextures() {
    static const char* const kFiles[4] = {"base/textures/tex98.bmp", "base/textures/tex41.bmp",
                                          "base/textures/tex00.bmp", "base/textures/tex40.bmp"};
    AuxImage* images[4] = {};
    bool all = true;
    for (int i = 0; i < 4 && all; ++i) {
        images[i] = LoadBmp(kFiles[i]);
        all = images[i] != nullptr;
    }
    if (all) {
        // Slot i of g_screenTextures receives kFiles[i], in the order the header lists.
        glGenTextures(4, g_screenTextures);
        PrepareUpload();
        for (int i = 0; i < 4; ++i) {
            glBindTexture(GL_TEXTURE_2D, g_screenTextures[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            gluBuild2DMipmaps(GL_TEXTURE_2D, 3, images[i]->width, images[i]->height, GL_RGB, GL_UNSIGNED_BYTE,
                              images[i]->data);
        }
    }
    for (AuxImage* image : images) FreeBmp(image);
    return all;
}

unsigned CreateCubeMapTexture(int minFilter) {
    unsigned name = 0;
    // The cube-map target stays enabled and the new texture stays bound, so the caller must
    // disable it when done.
    glEnable(GL_TEXTURE_CUBE_MAP);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, minFilter);
    return name;
}

bool LoadSkyCubeMap() {
    g_cubeMapTexture = CreateCubeMapTexture(GL_LINEAR);
    bool all = true;
    // A missing face is skipped and the rest are still uploaded. The result is then false, but the
    // cube map exists.
    for (int i = 0; i < 6; ++i) {
        AuxImage* image = LoadBmp(g_skyFaceFiles[i]);
        if (image) {
            PrepareUpload();
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGB8, image->width, image->height, 0, GL_RGB,
                         GL_UNSIGNED_BYTE, image->data);
        } else {
            all = false;
        }
        FreeBmp(image);
    }
    // Leaves cube mapping off and 2D texturing on, whatever was enabled before.
    glDisable(GL_TEXTURE_CUBE_MAP);
    glEnable(GL_TEXTURE_2D);
    return all;
}

bool LoadTgaTexture(TgaTexture* texture, const char* fileName) {
    if (!texture || !fileName) return false;
    // A sprite slot is filled again for every new window; its old pixels go first.
    delete[] texture->pixels;
    *texture = TgaTexture{};

    FILE* file = std::fopen(fileName, "rb");
    if (!file) return false;
    unsigned char header[12];
    // ReadUncompressedBody frees on its own failures, so nothing needs releasing when ok is false.
    TgaImage image;
    const bool ok = std::fread(header, 1, 12, file) == 12 && std::memcmp(header, kUncompressedHeader, 12) == 0 &&
                    ReadUncompressedBody(&image, file) == nullptr;
    std::fclose(file);
    if (!ok) return false;
    // The slot takes ownership of the pixels, which stay after the upload until the slot is loaded
    // again.
    texture->pixels = image.pixels;
    texture->width = image.width;
    texture->height = image.height;
    texture->bitsPerPixel = image.bitsPerPixel;
    glGenTextures(1, &texture->textureId);
    glBindTexture(GL_TEXTURE_2D, texture->textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    PrepareUpload();
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, image.width, image.height, image.format, GL_UNSIGNED_BYTE, image.pixels);
    return true;
}

bool LoadTga(TgaImage* image, const char* fileName) {
    if (!image) return false;
    // A null name is reported with the same box as a file that does not open.
    FILE* file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file) {
        TgaBox("Could not open texture file");
        return false;
    }
    unsigned char header[12];
    bool ok;
    if (std::fread(header, 1, 12, file) != 12) {
        TgaBox("Could not read file header");
        ok = false;
    } else if (std::memcmp(header, kUncompressedHeader, 12) == 0) {
        ok = LoadUncompressedTga(image, file);
    } else if (std::memcmp(header, kRleHeader, 12) == 0) {
        ok = LoadRleTga(image, file);
    } else {
        TgaBox("TGA file be type 2 or type 10 ", "Invalid Image");
        ok = false;
    }
    // The file is closed on every path once it is open. The bodies never close it.
    std::fclose(file);
    return ok;
}

bool LoadUncompressedTga(TgaImage* image, FILE* file) {
    const char* failure = ReadUncompressedBody(image, file);
    if (failure) TgaBox(failure);
    return failure == nullptr;
}

bool LoadRleTga(TgaImage* image, FILE* file) {
    const char* failure = ReadTgaInfo(image, file);
    // A packet of a count byte and one pixel gives at most 128 pixels: a file
    // too short to give them all is refused before they are allocated.
    const uint64_t count = failure ? 0 : PixelCount(*image);
    // For 24 bits and 400 bytes left, at most 400 / 4 = 100 packets fit, giving 12800 pixels. A
    // larger picture is refused. Over the size limit this test is skipped, and AllocatePixels
    // refuses instead.
    if (count <= kMaxTgaPixels && count > RemainingBytes(file) / (1 + image->bitsPerPixel / 8) * 128) {
        failure = kNoImageDataText;
    }
    if (!failure) failure = AllocatePixels(image);
    if (failure) {
        TgaBox(failure);
        return false;
    }
    const unsigned bytesPerPixel = image->bitsPerPixel / 8;
    const uint64_t total = PixelCount(*image);
    uint64_t written = 0;
    // Writes one pixel at the next slot, swapping the file's blue and red on the way, and advances
    // the count.
    auto store = [&](const unsigned char* pixel) {
        unsigned char* dst = image->pixels + written * bytesPerPixel;
        dst[0] = pixel[2];
        dst[1] = pixel[1];
        dst[2] = pixel[0];
        if (bytesPerPixel == 4) dst[3] = pixel[3];
        ++written;
    };
    while (written < total) {
        unsigned char chunk;
        if (std::fread(&chunk, 1, 1, file) != 1) {
            TgaBox("Could not read RLE header");
            DropPixels(image);
            return false;
        }
        // Below 128 the packet is raw: chunk + 1 pixels follow, so 5 gives 6. From 128 up it is a
        // run: one pixel repeated chunk − 127 times, so 200 gives 73.
        const uint64_t count = chunk < 128 ? chunk + 1u : chunk - 127u;
        // Checked before any store, so a packet can never write past the buffer.
        if (written + count > total) {
            TgaBox("Too many pixels read");
            DropPixels(image);
            return false;
        }
        unsigned char pixel[4];
        if (chunk < 128) {
            for (uint64_t i = 0; i < count; ++i) {
                if (std::fread(pixel, 1, bytesPerPixel, file) != bytesPerPixel) {
                    TgaBox(kNoImageDataText);
                    DropPixels(image);
                    return false;
                }
                store(pixel);
            }
        } else {
            if (std::fread(pixel, 1, bytesPerPixel, file) != bytesPerPixel) {
                TgaBox("Could not read from file");
                DropPixels(image);
                return false;
            }
            for (uint64_t i = 0; i < count; ++i) store(pixel);
        }
    }
    return true;
}
