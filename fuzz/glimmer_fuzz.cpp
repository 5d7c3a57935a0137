// Random exports of libglimmer with random arguments, drawn from small
// pools of valid and invalid handles, numbers, texts and buffers: every
// call must come back (with its empty value when the arguments are
// wrong), never crash, read out of bounds or leak. The exports are taken
// from the list of exports; those that need a display or a camera, or
// that trust the caller with a buffer's size, are left out.

#include <unistd.h>

#include <opencv2/imgcodecs.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/glimmer.h"
#include "bridge/handles.h"

namespace {

// The bytes of one input, read as choices; past the end every choice is 0.
class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  unsigned Next(unsigned count) {
    if (count == 0) return 0;
    unsigned value = at_ < size_ ? data_[at_] : 0;
    if (count > 256 && at_ + 1 < size_) value = value << 8 | data_[at_ + 1], ++at_;
    ++at_;
    return value % count;
  }
  bool Done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Sizes stay small enough that no valid call asks for gigabytes.
const int kInts[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 16, 21, 24, 31, 64, -64, INT_MIN};
const double kDoubles[] = {0, 1, -1, 0.5, 1.5, 3, 7, 20, NAN, INFINITY, -INFINITY};

struct Pool {
  Choices* in;
  std::vector<void*> handles;  // made during this input, and some that never were
  std::vector<std::string> texts;
  alignas(16) unsigned char scratch[1 << 16];
  void* slots[4];
  const char* text_slot;
};

Pool g_pool;

template <typename T>
T PickFrom(const T* values, size_t count) {
  return values[g_pool.in->Next(static_cast<unsigned>(count))];
}

int SmallInt() { return PickFrom(kInts, std::size(kInts)); }
double SomeDouble() { return PickFrom(kDoubles, std::size(kDoubles)); }

void* SomeHandle() {
  unsigned n = static_cast<unsigned>(g_pool.handles.size());
  unsigned pick = g_pool.in->Next(n + 4);
  if (pick < n) return g_pool.handles[pick];
  switch (pick - n) {
    case 0: return nullptr;
    case 1: return g_pool.scratch;                          // caller memory, no handle
    case 2: return reinterpret_cast<void*>(0x10);           // never a handle
    default: return g_pool.scratch + 8;                     // inside memory, no handle
  }
}

// A handle of any kind for an argument that may also be caller memory:
// only a live one, since no library can tell a freed address from memory of
// the caller's; scratch memory otherwise.
void* LiveHandleOr(void* fallback) {
  void* handle = SomeHandle();
  return handle && glimmer::Serial(handle) != 0 ? handle : fallback;
}

// What exports read from the caller (sizes, values, bytes): small numbers,
// set at the start of each input. What they write goes to the start of the
// scratch memory, apart from it.
unsigned char* CallerInput() { return g_pool.scratch + 4096; }

// Caller memory of a value structure, its fields from the small numbers.
template <typename T>
T* ValueMemory() {
  T* value = reinterpret_cast<T*>(g_pool.scratch + 1024);
  if constexpr (std::is_same_v<T, GlimmerScalar>) {
    for (double& v : value->val) v = SomeDouble();
  } else if constexpr (std::is_same_v<T, GlimmerPoint2f> || std::is_same_v<T, GlimmerRotatedRect>) {
    float* fields = reinterpret_cast<float*>(value);
    for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i) fields[i] = static_cast<float>(SomeDouble());
  } else if constexpr (std::is_same_v<T, GlimmerVec3b>) {
    *value = {static_cast<unsigned char>(SmallInt()), 7, 200};
  } else if constexpr (std::is_same_v<T, GlimmerFont>) {
    *value = GlimmerFont{};
    value->font_face = SmallInt();
    value->horizontal_scale = value->vertical_scale = static_cast<float>(SomeDouble());
    value->thickness = SmallInt();
    value->line_type = 8;
  } else {
    int* fields = reinterpret_cast<int*>(value);
    for (size_t i = 0; i < sizeof(T) / sizeof(int); ++i) fields[i] = SmallInt();
  }
  return value;
}

template <typename R, typename... A>
R Quiet(A...) {
  return R();
}

template <typename T>
struct Arg;

template <>
struct Arg<int> {
  static int Get() { return SmallInt(); }
};
template <>
struct Arg<double> {
  static double Get() { return SomeDouble(); }
};
template <>
struct Arg<const char*> {
  static const char* Get() {
    unsigned pick = g_pool.in->Next(static_cast<unsigned>(g_pool.texts.size()) + 1);
    return pick == 0 ? nullptr : g_pool.texts[pick - 1].c_str();
  }
};
template <>
struct Arg<void*> {
  static void* Get() { return SomeHandle(); }
};
template <>
struct Arg<const void*> {
  static const void* Get() { return g_pool.in->Next(4) ? CallerInput() : nullptr; }
};
template <>
struct Arg<void**> {
  static void** Get() {
    if (g_pool.in->Next(5) == 0) return nullptr;
    g_pool.slots[0] = SomeHandle();
    return &g_pool.slots[0];
  }
};
template <>
struct Arg<const char**> {
  static const char** Get() { return g_pool.in->Next(2) ? &g_pool.text_slot : nullptr; }
};

// Numbers and bytes of the caller's: null, scratch memory, or a handle.
template <typename T>
  requires std::is_arithmetic_v<std::remove_const_t<T>>
struct Arg<T*> {
  static T* Get() {
    switch (g_pool.in->Next(4)) {
      case 0: return nullptr;
      case 1: return reinterpret_cast<T*>(LiveHandleOr(g_pool.scratch));
      default: return reinterpret_cast<T*>(std::is_const_v<T> ? CallerInput() : g_pool.scratch);
    }
  }
};

// Value structures: null, caller memory, or a handle of any kind.
template <typename T>
  requires std::is_class_v<std::remove_const_t<T>>
struct Arg<T*> {
  static T* Get() {
    switch (g_pool.in->Next(4)) {
      case 0: return nullptr;
      case 1: {
        void* handle = LiveHandleOr(nullptr);
        return handle ? reinterpret_cast<T*>(handle) : ValueMemory<std::remove_const_t<T>>();
      }
      default: return ValueMemory<std::remove_const_t<T>>();
    }
  }
};

// Callbacks: none, or one that does nothing.
template <typename R, typename... A>
struct Arg<R (*)(A...)> {
  static auto Get() { return g_pool.in->Next(2) ? &Quiet<R, A...> : nullptr; }
};

template <typename R, typename... A>
void Invoke(R (*function)(A...)) {
  std::tuple<A...> arguments{Arg<A>::Get()...};
  // Handles and value structures made join the pool; addresses of pixels
  // or numbers do not, as no caller passes them for a handle.
  using Pointee = std::remove_pointer_t<R>;
  if constexpr (std::is_pointer_v<R> && (std::is_void_v<Pointee> || std::is_class_v<Pointee>)) {
    R made = std::apply(function, arguments);
    if (made && g_pool.handles.size() < 64) g_pool.handles.push_back(const_cast<void*>(static_cast<const void*>(made)));
  } else {
    std::apply(function, arguments);
  }
}

struct Export {
  const char* name;
  void (*call)();
};

const Export kAll[] = {
#define GLIMMER_EXPORT(name, family, tags) {#name "\0" tags, [] { Invoke(&name); }},
#include "glimmer_export_list.inc"
#undef GLIMMER_EXPORT
};

std::vector<const Export*> Fuzzable() {
  std::vector<const Export*> chosen;
  for (const Export& e : kAll) {
    const char* tags = e.name + std::strlen(e.name) + 1;
    if (*tags == '\0') chosen.push_back(&e);
  }
  return chosen;
}

// Objects every input starts with.
void Seed() {
  GlimmerScalar grey{{90, 120, 200, 0}};
  g_pool.handles = {
      Mat_CJian2(24, 32, 16, &grey), Mat_CJian2(24, 32, 0, &grey), Mat_CJian(), Mat_CJian2(8, 8, 5, &grey),
      VeMat_CJian(),  VePoint2f_CJian(), VecPo_CJian(), Vec4i_CJian(), VeRect_CJian(), Veint_CJian(),
      VePoint_CJian(), Vec3f_CJian(), Veuchar_CJian(), Vefloat_CJian(), OCV_sqtxjzsz(3), Rect_CJian1(1, 2, 3, 4),
      Point_CJian(2, 3), CvBox2D_CJian(), OCV_cvCreateMemStorage(0), CaCl_CJian(), SVM_CJian(),
  };
  GlimmerSize size{16, 12};
  g_pool.handles.push_back(OCV_cvCreateImage(&size, 8, 3));
  GlimmerPoint2f p{3, 4};
  VePoint2f_insert(g_pool.handles[5], 0, &p);
  void* freed = Mat_CJian();
  Mat_Xhui(freed);
  g_pool.handles.push_back(freed);  // freed: refused from now on
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Files the exports write land in a folder of their own: every text that
  // may be taken for a file name lies inside it (an extension is what
  // follows its last dot). The working folder stays, so the corpus and
  // artifact paths given on the command line keep their meaning.
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("glimmer_fuzz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  auto in_folder = [](const char* name) { return (folder / name).string(); };
  cv::Mat picture(20, 30, CV_8UC3, cv::Scalar(10, 200, 90));
  cv::imwrite(in_folder("picture.png"), picture);
  cv::imwrite(in_folder("small.png"), picture(cv::Rect(2, 2, 6, 5)));
  g_pool.texts = {"",
                  in_folder("x"),
                  in_folder(".png"),
                  in_folder(".jpg"),
                  in_folder(".bmp"),
                  in_folder("picture.png"),
                  in_folder("small.png"),
                  in_folder("out.png"),
                  in_folder("out.avi"),
                  "/nonexistent/file.png",
                  "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml",
                  in_folder("字")};
  Glimmer_SetMessageCallback(&Quiet<void, const char*, const char*>);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<const Export*> exports = Fuzzable();
  Choices in(data, size);
  g_pool.in = &in;
  std::memset(g_pool.scratch, 0, sizeof g_pool.scratch);
  // Sizes a buffer of the caller's gives: small.
  int* sizes = reinterpret_cast<int*>(CallerInput());
  sizes[0] = 3, sizes[1] = 4;
  for (int i = 2; i < 32; ++i) sizes[i] = 1;
  Seed();
  // GLIMMER_FUZZ_TRACE=1 names each call, to read what an input does.
  static const bool trace = std::getenv("GLIMMER_FUZZ_TRACE") != nullptr;
  for (int calls = 0; calls < 24 && !in.Done(); ++calls) {
    const Export* e = exports[in.Next(static_cast<unsigned>(exports.size()))];
    if (trace) std::fprintf(stderr, "call %s\n", e->name);
    e->call();
  }
  glimmer::ReleaseAll();
  g_pool.handles.clear();
  return 0;
}
