// PipeWire's thread loop runs every stream callback on its own thread; the
// frame a callback copies out is handed over under the frames' lock.

#include "platform/portal/pipewire_frames.h"

#include <fcntl.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/frame_pixels.h"

namespace quillon::platform::portal {
namespace {

// Where blue, green and red lie in a 4-byte pixel of a video format;
// false for a format not read.
bool ChannelsOf(uint32_t format, FramePixels* frame) {
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA: frame->blue = 0, frame->green = 1, frame->red = 2; return true;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA: frame->blue = 2, frame->green = 1, frame->red = 0; return true;
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB: frame->blue = 3, frame->green = 2, frame->red = 1; return true;
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR: frame->blue = 1, frame->green = 2, frame->red = 3; return true;
    default: return false;
  }
}

}  // namespace

struct VideoStream {
  Frames::State* state = nullptr;
  uint32_t node = 0;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  // Set on the loop's thread.
  uint32_t format = 0;
  int32_t width = 0, height = 0;
  // The latest frame, under the state's lock.
  std::vector<uint8_t> pixels;
  FramePixels latest;
};

struct Frames::State {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  std::vector<std::unique_ptr<VideoStream>> streams;
  std::mutex mutex;
  std::condition_variable arrived;

  ~State() {
    if (loop) pw_thread_loop_stop(loop);
    for (auto& stream : streams) {
      if (stream->stream) pw_stream_destroy(stream->stream);
    }
    if (core) pw_core_disconnect(core);
    if (context) pw_context_destroy(context);
    if (loop) pw_thread_loop_destroy(loop);
  }

  VideoStream* find(uint32_t node) {
    for (auto& stream : streams) {
      if (stream->node == node) return stream.get();
    }
    return nullptr;
  }
};

namespace {

void ParamChanged(void* data, uint32_t id, const spa_pod* param) {
  auto* video = static_cast<VideoStream*>(data);
  if (!param || id != SPA_PARAM_Format) return;
  spa_video_info_raw info{};
  if (spa_format_video_raw_parse(param, &info) < 0) return;
  video->format = info.format;
  video->width = static_cast<int32_t>(info.size.width);
  video->height = static_cast<int32_t>(info.size.height);
  // Frames in memory this process can map.
  uint8_t buffer[256];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const spa_pod* params[1];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
      SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
  pw_stream_update_params(video->stream, params, 1);
}

void Process(void* data) {
  auto* video = static_cast<VideoStream*>(data);
  pw_buffer* taken = nullptr;
  // Only the newest of the frames waiting matters.
  while (pw_buffer* next = pw_stream_dequeue_buffer(video->stream)) {
    if (taken) pw_stream_queue_buffer(video->stream, taken);
    taken = next;
  }
  if (!taken) return;
  spa_buffer* buffer = taken->buffer;
  FramePixels frame;
  if (buffer->n_datas > 0 && ChannelsOf(video->format, &frame) && video->width > 0 && video->height > 0) {
    const spa_data& plane = buffer->datas[0];
    const spa_chunk* chunk = plane.chunk;
    size_t row = static_cast<size_t>(video->width) * 4;
    size_t stride = chunk && chunk->stride > 0 ? static_cast<size_t>(chunk->stride) : row;
    size_t offset = chunk ? chunk->offset : 0;
    size_t needed = offset + stride * static_cast<size_t>(video->height - 1) + row;
    // A frame with no pixels (only the cursor moved) or a torn one is passed over.
    bool whole = plane.data && chunk && chunk->size > 0 && !(chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) &&
                 stride >= row && needed <= plane.maxsize;
    if (whole) {
      std::lock_guard lock(video->state->mutex);
      video->pixels.resize(row * static_cast<size_t>(video->height));
      const auto* from = static_cast<const uint8_t*>(plane.data) + offset;
      for (int32_t y = 0; y < video->height; ++y) {
        std::memcpy(video->pixels.data() + row * static_cast<size_t>(y), from + stride * static_cast<size_t>(y), row);
      }
      frame.data = video->pixels.data();
      frame.width = video->width;
      frame.height = video->height;
      frame.stride = static_cast<int32_t>(row);
      video->latest = frame;
      video->state->arrived.notify_all();
    }
  }
  pw_stream_queue_buffer(video->stream, taken);
}

pw_stream_events StreamEvents() {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.param_changed = ParamChanged;
  events.process = Process;
  return events;
}
const pw_stream_events kStreamEvents = StreamEvents();

}  // namespace

Frames::Frames(std::unique_ptr<State> state) : state_(std::move(state)) {}
Frames::~Frames() = default;

std::unique_ptr<Frames> Frames::Open(int fd, const std::vector<uint32_t>& nodes, std::string* why_not) {
  pw_init(nullptr, nullptr);
  auto state = std::make_unique<State>();
  state->loop = pw_thread_loop_new("quillon-frames", nullptr);
  if (!state->loop) {
    if (why_not) *why_not = "无法启动 PipeWire";
    return nullptr;
  }
  state->context = pw_context_new(pw_thread_loop_get_loop(state->loop), nullptr, 0);
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (!state->context || copy < 0 || pw_thread_loop_start(state->loop) < 0) {
    if (copy >= 0) close(copy);
    if (why_not) *why_not = "无法启动 PipeWire";
    return nullptr;
  }
  pw_thread_loop_lock(state->loop);
  state->core = pw_context_connect_fd(state->context, copy, nullptr, 0);
  bool ok = state->core != nullptr;
  for (uint32_t node : nodes) {
    if (!ok) break;
    auto video = std::make_unique<VideoStream>();
    video->state = state.get();
    video->node = node;
    video->stream = pw_stream_new(state->core, "quillon-capture",
                                  pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                    PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!video->stream) {
      ok = false;
      break;
    }
    pw_stream_add_listener(video->stream, &video->listener, &kStreamEvents, video.get());
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_rectangle size{1280, 1024}, smallest{1, 1}, largest{16384, 16384};
    spa_fraction rate{30, 1}, slowest{0, 1}, fastest{1000, 1};
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                               SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
    ok = pw_stream_connect(video->stream, PW_DIRECTION_INPUT, node,
                           static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                           params, 1) == 0;
    state->streams.push_back(std::move(video));
  }
  pw_thread_loop_unlock(state->loop);
  if (!ok) {
    if (why_not) *why_not = "无法连接 PipeWire 的屏幕视频流";
    return nullptr;
  }
  return std::unique_ptr<Frames>(new Frames(std::move(state)));
}

bool Frames::draw(uint32_t node, Rect where, Rect region, char* pixels, size_t stride, std::chrono::milliseconds first) {
  std::unique_lock lock(state_->mutex);
  VideoStream* video = state_->find(node);
  if (!video) return false;
  if (!state_->arrived.wait_for(lock, first, [&] { return video->latest.data != nullptr; })) return false;
  DrawFrame(video->latest, where, region, pixels, stride);
  return true;
}

Size Frames::frameSize(uint32_t node) {
  std::lock_guard lock(state_->mutex);
  VideoStream* video = state_->find(node);
  if (!video || !video->latest.data) return {};
  return {video->latest.width, video->latest.height};
}

}  // namespace quillon::platform::portal
