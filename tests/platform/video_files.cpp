/*
 * Encodes short AVI test files with FFmpeg. WriteAvi allocates an AVI output context and opens a
 * video encoder, a PCM audio encoder or both; each is an Encoder that pairs a codec context with
 * its output stream. It then writes the header, every video frame, every audio block and the
 * trailer, in that order. Each video frame is painted in RGB from QuadrantColour and converted by
 * swscale to the codec's pixel format. Encode feeds one frame to an encoder and writes every
 * packet it yields; a null frame flushes the encoder. A single bool carries failure: it skips the
 * later steps, but the cleanup still runs.
 */
#include "video_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <vector>

// The hue is picked by the frame modulo 5 and the brightness by the quadrant. The tables are
// indexed directly, so frame must not be negative and quadrant must be 0 to 3. For example, frame
// 6, quadrant 3 uses hue 1 {40, 200, 40} at 0.25, which gives {10, 50, 10}.
Rgb QuadrantColour(int frame, int quadrant) {
    static const Rgb kHues[] = {{230, 40, 40}, {40, 200, 40}, {40, 60, 230}, {220, 220, 40}, {200, 40, 220}};
    static const double kBrightness[] = {1.0, 0.7, 0.45, 0.25};
    const Rgb hue = kHues[frame % 5];
    const double k = kBrightness[quadrant];
    return {static_cast<int>(hue.r * k), static_cast<int>(hue.g * k), static_cast<int>(hue.b * k)};
}

namespace {

// The destructor frees the codec context. The stream belongs to the format context and is freed
// along with it.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&codec); }
};

// Sends a frame (null: the end) and writes every packet the encoder gives.
bool Encode(AVFormatContext* out, Encoder& e, AVFrame* frame) {
    // Receiving stops at the first nonzero return, that is, when the encoder needs more input or
    // has been flushed. Timestamps are rescaled from the codec's time base to the stream's,
    // because the two may differ once the header is written. A failed write is remembered, but the
    // remaining packets are still drained.
    if (avcodec_send_frame(e.codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(e.codec, packet) == 0) {
        av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        ok = av_interleaved_write_frame(out, packet) >= 0 && ok;
    }
    av_packet_free(&packet);
    return ok;
}

// On failure this returns false and leaves whatever it allocated to the Encoder destructor and to
// the format context. The global-header flag has to be set before avcodec_open2, because it is
// read when the codec opens.
bool OpenEncoder(AVFormatContext* out, Encoder& e, AVCodecID id, void (*setUp)(AVCodecContext*, const VideoSpec&),
                 const VideoSpec& spec) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (codec == nullptr) return false;
    e.stream = avformat_new_stream(out, nullptr);
    e.codec = avcodec_alloc_context3(codec);
    if (e.stream == nullptr || e.codec == nullptr) return false;
    setUp(e.codec, spec);
    if (out->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, codec, nullptr) < 0) return false;
    e.stream->time_base = e.codec->time_base;
    return avcodec_parameters_from_context(e.stream->codecpar, e.codec) >= 0;
}

// A time base of 1/fps makes each frame's pts equal to its index. RAWVIDEO takes BGR24, MJPEG
// takes full-range YUVJ420P, and every other codec takes YUV420P.
void SetUpVideo(AVCodecContext* c, const VideoSpec& spec) {
    c->width = spec.width;
    c->height = spec.height;
    c->time_base = AVRational{1, spec.fps};
    c->framerate = AVRational{spec.fps, 1};
    c->gop_size = 2;
    c->pix_fmt = spec.codec == AV_CODEC_ID_RAWVIDEO ? AV_PIX_FMT_BGR24
                 : spec.codec == AV_CODEC_ID_MJPEG  ? AV_PIX_FMT_YUVJ420P
                                                    : AV_PIX_FMT_YUV420P;
    c->flags |= AV_CODEC_FLAG_QSCALE;  // near-lossless: the colours are checked
    // Selects a fixed quantiser of 2, expressed in lambda units. WriteVideoFrames also copies the
    // value into each frame's quality.
    c->global_quality = FF_QP2LAMBDA * 2;
}

// Mono signed 16-bit samples at 22050 Hz, with a time base of 1/22050 so that pts counts samples.
void SetUpAudio(AVCodecContext* c, const VideoSpec&) {
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = 22050;
    c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    c->time_base = AVRational{1, 22050};
}

bool WriteVideoFrames(AVFormatContext* out, Encoder& e, const VideoSpec& spec) {
    AVFrame* rgb = av_frame_alloc();
    AVFrame* frame = av_frame_alloc();
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = frame->width = spec.width;
    rgb->height = frame->height = spec.height;
    frame->format = e.codec->pix_fmt;
    bool ok = av_frame_get_buffer(rgb, 0) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
    SwsContext* convert = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height,
                                         e.codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    ok = ok && convert != nullptr;
    for (int f = 0; ok && f < spec.frames; ++f) {
        for (int y = 0; y < spec.height; ++y) {
            for (int x = 0; x < spec.width; ++x) {
                // Splits the picture at half its width and height. For 64x48, pixel (40, 10) has y
                // < 24 and x >= 32, so it lands in quadrant 0 + 1 = 1.
                const int quadrant = (y < spec.height / 2 ? 0 : 2) + (x < spec.width / 2 ? 0 : 1);
                const Rgb c = QuadrantColour(f, quadrant);
                uint8_t* p = rgb->data[0] + y * rgb->linesize[0] + 3 * x;
                p[0] = static_cast<uint8_t>(c.r);
                p[1] = static_cast<uint8_t>(c.g);
                p[2] = static_cast<uint8_t>(c.b);
            }
        }
        // The frame is made writable before swscale overwrites it, since the encoder may still
        // hold a reference to the previous picture. The loop only gets here while ok is true, so
        // assigning ok loses no earlier failure.
        ok = av_frame_make_writable(frame) >= 0 &&
             sws_scale(convert, rgb->data, rgb->linesize, 0, spec.height, frame->data, frame->linesize) > 0;
        frame->pts = f;
        frame->quality = e.codec->global_quality;
        ok = ok && Encode(out, e, frame);
    }
    // A null frame flushes the encoder, so the packets it was still holding are written before the
    // trailer.
    ok = ok && Encode(out, e, nullptr);
    sws_freeContext(convert);
    av_frame_free(&frame);
    av_frame_free(&rgb);
    return ok;
}

bool WriteSilence(AVFormatContext* out, Encoder& e, const VideoSpec& spec) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = 22050;
    frame->nb_samples = 1024;
    av_channel_layout_copy(&frame->ch_layout, &e.codec->ch_layout);
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    // The number of 1024-sample blocks needed to cover the video's length, plus one. With the
    // defaults, 4 * 22050 / 10 = 8820 samples, 8820 / 1024 = 8, plus 1 gives 9 blocks, or 9216
    // samples.
    const int blocks = spec.frames * 22050 / spec.fps / 1024 + 1;
    for (int i = 0; ok && i < blocks; ++i) {
        ok = av_frame_make_writable(frame) >= 0;
        // 2048 bytes is one block of 1024 mono 16-bit samples.
        std::fill(frame->data[0], frame->data[0] + 2048, 0);
        frame->pts = int64_t{i} * 1024;
        ok = ok && Encode(out, e, frame);
    }
    ok = ok && Encode(out, e, nullptr);
    av_frame_free(&frame);
    return ok;
}

}  // namespace

bool WriteAvi(const std::string& path, const VideoSpec& spec) {
    AVFormatContext* out = nullptr;
    // The AVI muxer is named explicitly rather than guessed from the path.
    if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0) return false;
    Encoder video, audio;
    bool ok = true;
    // With AV_CODEC_ID_NONE no video stream is added, which makes an audio-only file when
    // spec.audio is set.
    if (spec.codec != AV_CODEC_ID_NONE) ok = OpenEncoder(out, video, spec.codec, SetUpVideo, spec);
    if (ok && spec.audio) ok = OpenEncoder(out, audio, AV_CODEC_ID_PCM_S16LE, SetUpAudio, spec);
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    // Records whether the output file was opened, so that it is closed only in that case, even
    // when a later step fails.
    const bool opened = ok;
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    if (ok && video.codec != nullptr) ok = WriteVideoFrames(out, video, spec);
    if (ok && audio.codec != nullptr) ok = WriteSilence(out, audio, spec);
    ok = ok && av_write_trailer(out) >= 0;
    if (opened) avio_closep(&out->pb);
    // Freeing the format context also frees the streams; the Encoder destructors then free the
    // codec contexts when the function returns.
    avformat_free_context(out);
    return ok;
}
