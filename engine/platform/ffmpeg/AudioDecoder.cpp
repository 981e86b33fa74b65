/*
 * Turns a compressed sound, from a path or from bytes in memory, into interleaved 16-bit PCM at
 * the rate and channel count asked for. Both entry points check the output format, open an FFmpeg
 * format context and hand it to a single-use Decoding object. Packets go from the demuxer to the
 * decoder, frames from there to the resampler, and its output is appended to one growing sample
 * buffer. At the end of the stream the decoder is drained before the resampler, since its last
 * frames still have to be resampled.
 */
#include "engine/platform/ffmpeg/AudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/assets/SoundHeader.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg's free functions take the address of a pointer and null it, so each of these unique_ptr
// deleters passes the address of its own by-value copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
// avio_context_free() does not free the read buffer, so the buffer has to go first, while the
// context still holds its address.
struct IoCloser {
    void operator()(AVIOContext* io) const {
        if (!io) return;
        av_freep(&io->buffer);  // the read buffer may have been replaced by FFmpeg; free the current one
        avio_context_free(&io);
    }
};

/// A file held in memory, read through FFmpeg's I/O callbacks.
struct MemoryInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Stays within 0..size, since read() and seek() keep it there; so size - pos cannot wrap.
    size_t pos = 0;

    // Hands out at most what is left and reports the end as AVERROR_EOF, not 0: with 1000 bytes
    // left and a 16384-byte request it copies 1000, and the next call gets the end code.
    static int read(void* opaque, uint8_t* buf, int bufSize) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const size_t left = in->size - in->pos;
        if (left == 0 || bufSize <= 0) return AVERROR_EOF;
        const size_t n = std::min(left, static_cast<size_t>(bufSize));
        std::memcpy(buf, in->data + in->pos, n);
        in->pos += n;
        return static_cast<int>(n);
    }

    // A target equal to size is accepted, and the next read reports the end. With size 1000,
    // SEEK_END and -128 move to 872, while SEEK_END and 1 fail and leave pos as it was.
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* in = static_cast<MemoryInput*>(opaque);
        // FFmpeg may add this flag to whence, and it would spoil the comparisons below.
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return static_cast<int64_t>(in->size);
        int64_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<int64_t>(in->pos);
        else if (whence == SEEK_END) base = static_cast<int64_t>(in->size);
        else if (whence != SEEK_SET) return AVERROR(EINVAL);
        const int64_t target = base + offset;
        if (target < 0 || target > static_cast<int64_t>(in->size)) return AVERROR(EINVAL);
        in->pos = static_cast<size_t>(target);
        return target;
    }
};

// State of one decode. run() moves the samples out and does not reset full_, so an object serves
// one call.
class Decoding {
public:
    Decoding(int sampleRate, int channels, std::string* error)
        : rate_(sampleRate), channels_(channels), error_(error) {}

    // Takes ownership of rawFormat, so it is closed on each return, early ones included.
    std::optional<PcmSound> run(AVFormatContext* rawFormat, const std::string& what) {
        std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
        int rc = avformat_find_stream_info(format.get(), nullptr);
        if (rc < 0) return fail(what + ": no stream information (" + avError(rc) + ")");

        const AVCodec* codec = nullptr;
        const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) return fail(what + ": no audio stream that can be decoded");

        std::unique_ptr<AVCodecContext, CodecCloser> ctx(avcodec_alloc_context3(codec));
        if (!ctx) return fail(what + ": out of memory");
        rc = avcodec_parameters_to_context(ctx.get(), format->streams[stream]->codecpar);
        if (rc < 0) return fail(what + ": bad codec parameters (" + avError(rc) + ")");
        rc = avcodec_open2(ctx.get(), codec, nullptr);
        if (rc < 0) return fail(what + ": cannot open the " + codec->name + " decoder (" + avError(rc) + ")");
        if (ctx->sample_rate <= 0 || ctx->ch_layout.nb_channels <= 0)
            return fail(what + ": the stream has no sample rate or channels");

        AVChannelLayout inLayout{};
        // A stream may give only a channel count; the default layout for that count then stands
        // in, so the resampler has real channel positions to mix from.
        if (ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, ctx->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inLayout, &ctx->ch_layout);
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, channels_);
        SwrContext* rawSwr = nullptr;
        rc = swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_S16, rate_, &inLayout,
                                 ctx->sample_fmt, ctx->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        // Owned before the check, so a context that was allocated but fails swr_init() is freed
        // too.
        swr_.reset(rawSwr);
        if (rc < 0 || !swr_ || (rc = swr_init(swr_.get())) < 0)
            return fail(what + ": cannot set up resampling (" + avError(rc) + ")");

        std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet || !frame_) return fail(what + ": out of memory");

        // Counted over all channels: 600 s at 44100 Hz in stereo is 26,460,000 frames, so
        // 52,920,000 samples.
        maxSamples_ = static_cast<size_t>(AudioDecoder::kMaxSeconds * rate_) * size_t(channels_);
        pcm_.sampleRate = rate_;
        pcm_.channels = channels_;
        // full_ is tested first, so nothing is read past the limit; otherwise rc keeps the code
        // that ended the loop, which tells the end of the file from a read error below.
        while (!full_ && (rc = av_read_frame(format.get(), packet.get())) >= 0) {
            if (packet->stream_index == stream && !decode(ctx.get(), packet.get())) {
                av_packet_unref(packet.get());
                return fail(what + ": " + failure_);
            }
            av_packet_unref(packet.get());
        }
        if (!full_) {
            if (rc < 0 && rc != AVERROR_EOF) return fail(what + ": read error (" + avError(rc) + ")");
            if (!decode(ctx.get(), nullptr)) return fail(what + ": " + failure_);  // drain the decoder
            convert(nullptr, 0);                                                    // and the resampler
        } else {
            log("sound: %s is longer than %g s; only that much is kept", what.c_str(), AudioDecoder::kMaxSeconds);
        }
        if (pcm_.samples.empty()) return fail(what + ": no audio in the stream");
        return std::move(pcm_);
    }

private:
    std::optional<PcmSound> fail(const std::string& why) {
        if (error_) *error_ = why;
        return std::nullopt;
    }

    // Sends one packet, then takes frames until the decoder asks for more input, since a packet
    // can yield none or several. A null packet starts the drain, which ends with AVERROR_EOF. When
    // it returns false, failure_ holds the reason.
    bool decode(AVCodecContext* ctx, const AVPacket* packet) {
        int rc = avcodec_send_packet(ctx, packet);
        // A broken packet in the middle is skipped, as players do; the rest may still decode.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && rc != AVERROR_INVALIDDATA) {
            failure_ = "decoding failed (" + avError(rc) + ")";
            return false;
        }
        while (!full_) {
            rc = avcodec_receive_frame(ctx, frame_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                if (rc == AVERROR_INVALIDDATA) continue;
                failure_ = "decoding failed (" + avError(rc) + ")";
                return false;
            }
            convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_.get());
        }
        return true;
    }

    // Makes room for the most the resampler could return, then shrinks to what came: if room is
    // 960 and 940 frames arrive in stereo, the vector grows by 1920 samples and gives back 40. A
    // null input with 0 samples flushes what the resampler still holds.
    void convert(const uint8_t** in, int inSamples) {
        const int room = swr_get_out_samples(swr_.get(), inSamples);
        if (room <= 0) return;
        const size_t start = pcm_.samples.size();
        pcm_.samples.resize(start + size_t(room) * size_t(channels_));
        auto* out = reinterpret_cast<uint8_t*>(pcm_.samples.data() + start);
        const int got = swr_convert(swr_.get(), &out, room, in, inSamples);
        pcm_.samples.resize(start + size_t(std::max(got, 0)) * size_t(channels_));
        if (pcm_.samples.size() >= maxSamples_) {
            pcm_.samples.resize(maxSamples_);
            full_ = true;
        }
    }

    int rate_, channels_;
    std::string* error_;
    // Kept for the whole stream, as it carries samples over from one frame to the next.
    std::unique_ptr<SwrContext, SwrCloser> swr_;
    std::unique_ptr<AVFrame, FrameCloser> frame_;
    PcmSound pcm_;
    size_t maxSamples_ = 0;
    bool full_ = false;
    std::string failure_;
};

// Checked before a file or buffer is opened, so run() gets a rate and channel count within the
// engine's limits.
bool formatUsable(int sampleRate, int channels, std::string* error) {
    if (sampleRate >= kMinSoundRate && sampleRate <= kMaxSoundRate && channels >= 1 && channels <= kMaxSoundChannels)
        return true;
    if (error) *error = format("no output format of %d Hz and %d channels", sampleRate, channels);
    return false;
}

}  // namespace

std::optional<PcmSound> AudioDecoder::decodeFile(const std::string& path, int sampleRate, int channels,
                                                 std::string* error) {
    if (!formatUsable(sampleRate, channels, error)) return std::nullopt;
    AVFormatContext* format = nullptr;
    const int rc = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        if (error) *error = path + ": cannot be opened (" + avError(rc) + ")";
        return std::nullopt;
    }
    return Decoding(sampleRate, channels, error).run(format, path);
}

std::optional<PcmSound> AudioDecoder::decodeMemory(const uint8_t* data, size_t size, int sampleRate,
                                                   int channels, std::string* error) {
    if (!formatUsable(sampleRate, channels, error)) return std::nullopt;
    if (!data || size == 0) {
        if (error) *error = "no data to decode";
        return std::nullopt;
    }
    // Declared before io, which keeps its address, so it outlives the reads.
    MemoryInput input{data, size, 0};
    constexpr int kBufferSize = 16 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) {
        if (error) *error = "out of memory";
        return std::nullopt;
    }
    std::unique_ptr<AVIOContext, IoCloser> io(
        avio_alloc_context(buffer, kBufferSize, 0, &input, &MemoryInput::read, nullptr, &MemoryInput::seek));
    if (!io) {
        av_free(buffer);
        if (error) *error = "out of memory";
        return std::nullopt;
    }
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        if (error) *error = "out of memory";
        return std::nullopt;
    }
    format->pb = io.get();
    // Makes FFmpeg leave pb alone when it closes the format, so io stays the only owner.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const int rc = avformat_open_input(&format, nullptr, nullptr, nullptr);  // frees format on failure
    if (rc < 0) {
        if (error) *error = "the data is no audio file FFmpeg knows (" + avError(rc) + ")";
        return std::nullopt;
    }
    // The format context is closed inside run(), before io goes at the end of this scope.
    return Decoding(sampleRate, channels, error).run(format, "sound data");
}

}  // namespace engine
