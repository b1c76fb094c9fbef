// Video files on FFmpeg's libraries: libavformat finds and reads the first
// video stream, libavcodec decodes it, libswscale stretches and converts a
// decoded frame into a 24-bit bottom-up bitmap.
#include "platform/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

struct PlatVideoStream {
    AVFormatContext* format = nullptr;
    int index = -1;              // the video stream's index in the file
    AVRational frameRate{0, 1};  // frames per second; 0/1 when unknown
    int width = 0, height = 0;
    int length = 0;  // frames
};

struct PlatVideoFrame {
    AVFrame* frame = nullptr;
    int index = -1;  // frame number from the first frame (0); -1: holds nothing
};

struct PlatVideoFrameReader {
    PlatVideoStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    PlatVideoFrame held;                      // the frame handed out last
    PlatVideoFrame ahead;                     // decoded already, starts after the frame asked for
    bool inputEnded = false;                  // the file is read out and the decoder flushed
    int64_t firstTimestamp = AV_NOPTS_VALUE;  // timestamp of frame 0
    int lastIndex = -1;                       // number of the frame decoded last
};

struct PlatBitmap {
    int width = 0, height = 0;
    int stride = 0;  // bytes per row, a multiple of 4
    std::vector<unsigned char> pixels;
};

struct PlatDrawDib {
    SwsContext* scaler = nullptr;  // cached for the last source and target shape
    uint8_t* scaled[4] = {};       // the scaler's output, rows top first (av_image_alloc)
    int scaledStride[4] = {};
    int scaledWidth = 0, scaledHeight = 0;
};

namespace {

// Decoder errors in a row after which a stream counts as ended.
constexpr int kMaxDecodeErrorsInRow = 64;

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX)); }

AVStream* VideoStream(const PlatVideoStream* s) { return s->format->streams[s->index]; }

// The frame's number: from its timestamp when the stream has one and a frame
// rate, else one after the previous frame.
int FrameIndex(PlatVideoFrameReader* r, const AVFrame* frame) {
    const int64_t ts = frame->best_effort_timestamp;
    const AVRational rate = r->stream->frameRate;
    int index = r->lastIndex + 1;
    if (ts != AV_NOPTS_VALUE && rate.num > 0) {
        if (r->firstTimestamp == AV_NOPTS_VALUE) r->firstTimestamp = ts;
        const int64_t n = av_rescale_q_rnd(ts - r->firstTimestamp, VideoStream(r->stream)->time_base, av_inv_q(rate),
                                           AV_ROUND_NEAR_INF);
        index = std::max(ClampToInt(n), r->lastIndex + 1);  // never back in time
    }
    r->lastIndex = index;
    return index;
}

// Decodes the next frame of the stream into `into`; false at its end.
bool DecodeNext(PlatVideoFrameReader* r, PlatVideoFrame* into) {
    int errorsInRow = 0;
    for (;;) {
        const int got = avcodec_receive_frame(r->codec, into->frame);
        if (got == 0) {
            into->index = FrameIndex(r, into->frame);
            return true;
        }
        if (got == AVERROR_EOF || r->inputEnded) return false;
        if (got != AVERROR(EAGAIN) && ++errorsInRow >= kMaxDecodeErrorsInRow) return false;
        // The decoder wants input: the next packet of the video stream, or
        // the flush that hands out what it still holds.
        for (;;) {
            if (av_read_frame(r->stream->format, r->packet) < 0) {
                avcodec_send_packet(r->codec, nullptr);
                r->inputEnded = true;
                break;
            }
            const bool ours = r->packet->stream_index == r->stream->index;
            const int sent = ours ? avcodec_send_packet(r->codec, r->packet) : 0;
            av_packet_unref(r->packet);
            if (!ours) continue;
            if (sent < 0 && sent != AVERROR(EAGAIN) && ++errorsInRow >= kMaxDecodeErrorsInRow) return false;
            break;
        }
    }
}

// Goes back to the first frame of the stream.
void Rewind(PlatVideoFrameReader* r) {
    const AVStream* st = VideoStream(r->stream);
    const int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    av_seek_frame(r->stream->format, r->stream->index, start, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(r->codec);
    r->inputEnded = false;
    r->held.index = -1;
    r->ahead.index = -1;
    r->lastIndex = -1;
}

int StreamLength(const PlatVideoStream& s, const AVStream* st) {
    if (st->nb_frames > 0) return ClampToInt(st->nb_frames);
    if (s.frameRate.num <= 0) return 0;
    if (st->duration != AV_NOPTS_VALUE) {
        return ClampToInt(av_rescale_q(st->duration, st->time_base, av_inv_q(s.frameRate)));
    }
    if (s.format->duration != AV_NOPTS_VALUE) {
        return ClampToInt(av_rescale_q(s.format->duration, AV_TIME_BASE_Q, av_inv_q(s.frameRate)));
    }
    return 0;
}

}  // namespace

void PlatVideoInit() {
    av_log_set_level(AV_LOG_ERROR);  // a damaged file is reported, a deprecated pixel format is not
}

void PlatVideoExit() {}  // nothing is held between uses

PlatVideoStream* PlatVideoOpenStream(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    AVFormatContext* format = nullptr;
    // Local files only: a name never reaches the network, whatever it looks like.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&format, fileName, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return nullptr;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return nullptr;
    }
    auto* s = new PlatVideoStream;
    s->format = format;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* st = format->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            s->index = static_cast<int>(i);
            break;
        }
    }
    if (s->index < 0 || VideoStream(s)->codecpar->width <= 0 || VideoStream(s)->codecpar->height <= 0) {
        PlatVideoReleaseStream(s);
        return nullptr;
    }
    const AVStream* st = VideoStream(s);
    s->width = st->codecpar->width;
    s->height = st->codecpar->height;
    s->frameRate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (s->frameRate.num <= 0 || s->frameRate.den <= 0) s->frameRate = AVRational{0, 1};
    s->length = StreamLength(*s, st);
    return s;
}

void PlatVideoReleaseStream(PlatVideoStream* stream) {
    if (stream == nullptr) return;
    avformat_close_input(&stream->format);
    delete stream;
}

bool PlatVideoGetStreamInfo(const PlatVideoStream* stream, PlatVideoStreamInfo* info) {
    if (stream == nullptr || info == nullptr) return false;
    *info = PlatVideoStreamInfo{};
    info->frameRight = stream->width;
    info->frameBottom = stream->height;
    info->rate = stream->frameRate.num;
    info->scale = stream->frameRate.num > 0 ? stream->frameRate.den : 0;
    info->length = stream->length;
    return true;
}

int PlatVideoStreamLength(const PlatVideoStream* stream) { return stream != nullptr ? stream->length : 0; }

int PlatVideoSampleToTime(const PlatVideoStream* stream, int sample) {
    if (stream == nullptr || stream->frameRate.num <= 0 || sample <= 0) return 0;
    return ClampToInt(av_rescale(sample, int64_t{1000} * stream->frameRate.den, stream->frameRate.num));
}

PlatVideoFrameReader* PlatVideoGetFrameOpen(PlatVideoStream* stream) {
    if (stream == nullptr) return nullptr;
    const AVCodecParameters* par = VideoStream(stream)->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (decoder == nullptr) return nullptr;
    auto* r = new PlatVideoFrameReader;
    r->stream = stream;
    r->codec = avcodec_alloc_context3(decoder);
    r->packet = av_packet_alloc();
    r->held.frame = av_frame_alloc();
    r->ahead.frame = av_frame_alloc();
    bool ok = r->codec != nullptr && r->packet != nullptr && r->held.frame != nullptr && r->ahead.frame != nullptr &&
              avcodec_parameters_to_context(r->codec, par) >= 0;
    if (ok) {
        r->codec->thread_count = 1;  // the game runs on one thread
        ok = avcodec_open2(r->codec, decoder, nullptr) >= 0;
    }
    if (ok) {
        Rewind(r);
        ok = DecodeNext(r, &r->held);  // a stream without a decodable frame is no video
    }
    if (!ok) {
        PlatVideoGetFrameClose(r);
        return nullptr;
    }
    return r;
}

const PlatVideoFrame* PlatVideoGetFrame(PlatVideoFrameReader* reader, int n) {
    if (reader == nullptr || n < 0) return nullptr;
    if (reader->held.index == n) return &reader->held;
    if (reader->held.index > n || (reader->held.index < 0 && reader->ahead.index < 0)) Rewind(reader);
    // Step forward: the frame asked for is the last one that starts at or before n.
    for (;;) {
        if (reader->ahead.index < 0 && !DecodeNext(reader, &reader->ahead)) break;
        if (reader->ahead.index > n && reader->held.index >= 0) break;
        std::swap(reader->held, reader->ahead);  // frame 0 stands for any n before it too
        reader->ahead.index = -1;
        if (reader->held.index >= n) break;
    }
    return reader->held.index >= 0 ? &reader->held : nullptr;
}

void PlatVideoGetFrameClose(PlatVideoFrameReader* reader) {
    if (reader == nullptr) return;
    av_frame_free(&reader->held.frame);
    av_frame_free(&reader->ahead.frame);
    av_packet_free(&reader->packet);
    avcodec_free_context(&reader->codec);
    delete reader;
}

PlatDrawSurface* PlatCreateDrawSurface() { return new PlatDrawSurface; }

void PlatDeleteDrawSurface(PlatDrawSurface* surface) { delete surface; }

PlatBitmap* PlatCreateDibSection(const PlatBitmapHeader& header, unsigned char** pixels) {
    if (pixels != nullptr) *pixels = nullptr;
    if (header.planes != 1 || header.bitCount != 24 || header.compression != 0 || header.width <= 0 ||
        header.height <= 0 || header.width > 16384 || header.height > 16384) {
        return nullptr;
    }
    auto* b = new PlatBitmap;
    b->width = header.width;
    b->height = header.height;
    b->stride = (header.width * 3 + 3) & ~3;
    b->pixels.assign(static_cast<size_t>(b->stride) * b->height, 0);
    if (pixels != nullptr) *pixels = b->pixels.data();
    return b;
}

PlatBitmap* PlatSelectBitmap(PlatDrawSurface* surface, PlatBitmap* bitmap) {
    if (surface == nullptr) return nullptr;
    return std::exchange(surface->selected, bitmap);
}

void PlatDeleteBitmap(PlatBitmap* bitmap) { delete bitmap; }

PlatDrawDib* PlatDrawDibOpen() { return new PlatDrawDib; }

bool PlatDrawDibDraw(PlatDrawDib* drawDib, PlatDrawSurface* surface, int x, int y, int width, int height,
                     const PlatVideoFrame* frame, int srcWidth, int srcHeight) {
    if (drawDib == nullptr || surface == nullptr || surface->selected == nullptr || frame == nullptr ||
        frame->frame == nullptr || frame->index < 0) {
        return false;
    }
    const AVFrame* f = frame->frame;
    PlatBitmap* b = surface->selected;
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > b->width - width || y > b->height - height) return false;
    if (srcWidth <= 0 || srcHeight <= 0 || srcWidth > f->width || srcHeight > f->height) return false;
    drawDib->scaler = sws_getCachedContext(drawDib->scaler, srcWidth, srcHeight, static_cast<AVPixelFormat>(f->format),
                                           width, height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (drawDib->scaler == nullptr) return false;
    // The scaler may write a little past the end of a row, so it fills a
    // buffer of its own with room for that; the rows are then copied into the
    // bitmap, where they are stored bottom first.
    if (drawDib->scaledWidth != width || drawDib->scaledHeight != height) {
        av_freep(&drawDib->scaled[0]);
        drawDib->scaledWidth = drawDib->scaledHeight = 0;
        if (av_image_alloc(drawDib->scaled, drawDib->scaledStride, width, height, AV_PIX_FMT_BGR24, 64) < 0) {
            return false;
        }
        drawDib->scaledWidth = width;
        drawDib->scaledHeight = height;
    }
    if (sws_scale(drawDib->scaler, f->data, f->linesize, 0, srcHeight, drawDib->scaled, drawDib->scaledStride) <= 0) {
        return false;
    }
    for (int row = 0; row < height; ++row) {
        std::memcpy(b->pixels.data() + static_cast<size_t>(b->height - 1 - y - row) * b->stride + x * 3,
                    drawDib->scaled[0] + static_cast<size_t>(row) * drawDib->scaledStride[0],
                    static_cast<size_t>(width) * 3);
    }
    return true;
}

void PlatDrawDibClose(PlatDrawDib* drawDib) {
    if (drawDib == nullptr) return;
    sws_freeContext(drawDib->scaler);
    av_freep(&drawDib->scaled[0]);
    delete drawDib;
}
