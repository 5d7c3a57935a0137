// Vectors: create, size, elements, iteration, clear, destroy. An element
// handle or address a vector gives out is valid until the vector changes;
// element handles used after that are refused.

#include <opencv2/core.hpp>

#include <climits>
#include <cstring>

#include "bridge/guard.h"
#include "bridge/vectors.h"

using namespace glimmer;

static_assert(sizeof(cv::Rect) == sizeof(GlimmerRect) && sizeof(cv::Point) == sizeof(GlimmerPoint) &&
              sizeof(cv::Point2f) == sizeof(GlimmerPoint2f));

namespace {

template <typename Element>
VectorHandle Create(const char* name, size_t count = 0) {
  return Guard(name, VectorHandle{nullptr},
               [&] { return static_cast<VectorHandle>(Make<std::vector<Element>>(VectorKind<Element>::kind, count)); });
}

template <typename Element>
void DestroyVector(const char* name, VectorHandle v) {
  GuardVoid(name, [&] { Release(v, VectorKind<Element>::kind); });
}

template <typename Element>
int Size(const char* name, VectorHandle v) {
  return Guard(name, 0, [&] {
    size_t size = Vec<Element>(v).size();
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
  });
}

template <typename Element>
void Clear(const char* name, VectorHandle v) {
  GuardVoid(name, [&] { Mutable<Element>(v).clear(); });
}

template <typename Element>
const Element& At(VectorHandle v, int index) {
  const std::vector<Element>& vector = Vec<Element>(v);
  return vector[Index(index, vector.size())];
}

// The element itself, lent as a handle of `kind` until the vector changes.
template <typename Element, typename Handle>
Handle* Lent(VectorHandle v, int index, Kind kind) {
  auto& vector = Get<std::vector<Element>>(v, VectorKind<Element>::kind);
  Element* element = &vector[Index(index, vector.size())];
  Lend(element, kind, &vector);
  return reinterpret_cast<Handle*>(element);
}

template <typename Element, typename Value>
void CopyOut(VectorHandle v, int index, Value* out, Kind kind, const char* what) {
  const Element& element = At<Element>(v, index);
  std::memcpy(&V(out, kind, what), &element, sizeof(Value));
}

// A position in a vector of 3-float elements; it outlives nothing: once its
// vector is freed (even when another takes its address) it points nowhere.
struct Iterator {
  VectorHandle vector;
  std::uint64_t serial;
  size_t index;
};

const std::vector<cv::Vec3f>* IteratedVector(const Iterator& it) {
  if (!Holds(it.vector, Kind::kVec3f) || Serial(it.vector) != it.serial) return nullptr;
  return &Vec<cv::Vec3f>(it.vector);
}

IteratorHandle NewIterator(VectorHandle v, bool at_end) {
  const std::vector<cv::Vec3f>& vector = Vec<cv::Vec3f>(v);
  return Make<Iterator>(Kind::kVec3fIterator, Iterator{v, Serial(v), at_end ? vector.size() : 0});
}

void CopyFloats(const cv::Vec3f& element, float* values) {
  float* out = &Out(values, "three floats");
  for (int i = 0; i < 3; ++i) out[i] = element[i];
}

void CopyInts(const cv::Vec4i& element, int* values) {
  int* out = &Out(values, "four integers");
  for (int i = 0; i < 4; ++i) out[i] = element[i];
}

template <typename Element>
const Element& Front(VectorHandle v) {
  const std::vector<Element>& vector = Vec<Element>(v);
  if (vector.empty()) throw std::out_of_range("empty vector");
  return vector.front();
}

template <typename Element>
const Element& Back(VectorHandle v) {
  const std::vector<Element>& vector = Vec<Element>(v);
  if (vector.empty()) throw std::out_of_range("empty vector");
  return vector.back();
}

// Addresses of the first element and one past the last; null when empty.
template <typename Element, typename Pointer>
Pointer* Begin(VectorHandle v) {
  auto& vector = Get<std::vector<Element>>(v, VectorKind<Element>::kind);
  return vector.empty() ? nullptr : reinterpret_cast<Pointer*>(vector.data());
}

template <typename Element, typename Pointer>
Pointer* End(VectorHandle v) {
  auto& vector = Get<std::vector<Element>>(v, VectorKind<Element>::kind);
  return vector.empty() ? nullptr : reinterpret_cast<Pointer*>(vector.data() + vector.size());
}

}  // namespace

extern "C" {

// Vectors of matrices.
VectorHandle VeMat_CJian(void) { return Create<cv::Mat>(__func__); }
void VeMat_XHui(VectorHandle v) { DestroyVector<cv::Mat>(__func__, v); }
int VeMat_size(VectorHandle v) { return Size<cv::Mat>(__func__, v); }
void VeMat_clear(VectorHandle v) { Clear<cv::Mat>(__func__, v); }

MatHandle VeMat_at(VectorHandle v, int index) {
  return Guard(__func__, MatHandle{nullptr}, [&] { return Lent<cv::Mat, void>(v, index, Kind::kMat); });
}

void VeMat_at1(VectorHandle v, int index, MatHandle destination) {
  GuardVoid(__func__, [&] {
    cv::Mat& d = M(destination);
    d = At<cv::Mat>(v, index);
  });
}

MatHandle VeMat_Qcy(VectorHandle v, int index) {
  return GuardNew(__func__, [&] { return NewMat(At<cv::Mat>(v, index)); });
}

MatHandle VeMat_Qcyzz(VectorHandle v, int index) {
  return Guard(__func__, MatHandle{nullptr}, [&] { return Lent<cv::Mat, void>(v, index, Kind::kMat); });
}

// Vectors of rectangles.
VectorHandle VeRect_CJian(void) { return Create<cv::Rect>(__func__); }

VectorHandle VecRect_CJian(int count) {
  return Guard(__func__, VectorHandle{nullptr}, [&] {
    if (count < 0) throw std::invalid_argument("negative count");
    return Create<cv::Rect>(__func__, static_cast<size_t>(count));
  });
}

void VeRect_XHui(VectorHandle v) { DestroyVector<cv::Rect>(__func__, v); }
int VeRect_size(VectorHandle v) { return Size<cv::Rect>(__func__, v); }
void VeRect_clear(VectorHandle v) { Clear<cv::Rect>(__func__, v); }

GlimmerRect* VeRect_at(VectorHandle v, int index) {
  return Guard(__func__, static_cast<GlimmerRect*>(nullptr),
               [&] { return Lent<cv::Rect, GlimmerRect>(v, index, Kind::kRect); });
}

void VeRect_at1(VectorHandle v, int index, GlimmerRect* rect) {
  GuardVoid(__func__, [&] { CopyOut<cv::Rect>(v, index, rect, Kind::kRect, "rectangle"); });
}

void VeRect_Qcy(VectorHandle v, int index, GlimmerRect* rect) {
  GuardVoid(__func__, [&] { CopyOut<cv::Rect>(v, index, rect, Kind::kRect, "rectangle"); });
}

GlimmerRect* VeRect_Qcyzz(VectorHandle v, int index) {
  return Guard(__func__, static_cast<GlimmerRect*>(nullptr),
               [&] { return Lent<cv::Rect, GlimmerRect>(v, index, Kind::kRect); });
}

void VeRect_GetRect(VectorHandle v, int index, GlimmerRect* rect) {
  GuardVoid(__func__, [&] { CopyOut<cv::Rect>(v, index, rect, Kind::kRect, "rectangle"); });
}

int VeRect_GetX(VectorHandle v, int index) {
  return Guard(__func__, 0, [&] { return At<cv::Rect>(v, index).x; });
}

int VeRect_GetY(VectorHandle v, int index) {
  return Guard(__func__, 0, [&] { return At<cv::Rect>(v, index).y; });
}

int VeRect_GetWidth(VectorHandle v, int index) {
  return Guard(__func__, 0, [&] { return At<cv::Rect>(v, index).width; });
}

int VeRect_GetHeight(VectorHandle v, int index) {
  return Guard(__func__, 0, [&] { return At<cv::Rect>(v, index).height; });
}

// Vectors of points.
VectorHandle VePoint_CJian(void) { return Create<cv::Point>(__func__); }
void VePoint_XHui(VectorHandle v) { DestroyVector<cv::Point>(__func__, v); }
int VePoint_size(VectorHandle v) { return Size<cv::Point>(__func__, v); }
void VePoint_clear(VectorHandle v) { Clear<cv::Point>(__func__, v); }

void VePoint_Qzhi1(VectorHandle v, int index, GlimmerPoint* point) {
  GuardVoid(__func__, [&] { CopyOut<cv::Point>(v, index, point, Kind::kPoint, "point"); });
}

GlimmerPoint* VePoint_begin(VectorHandle v) {
  return Guard(__func__, static_cast<GlimmerPoint*>(nullptr), [&] { return Begin<cv::Point, GlimmerPoint>(v); });
}

void VePoint_begin1(VectorHandle v, GlimmerPoint* point) {
  GuardVoid(__func__, [&] {
    const cv::Point& p = Front<cv::Point>(v);
    V(point, Kind::kPoint, "point") = {p.x, p.y};
  });
}

GlimmerPoint* VePoint_end(VectorHandle v) {
  return Guard(__func__, static_cast<GlimmerPoint*>(nullptr), [&] { return End<cv::Point, GlimmerPoint>(v); });
}

void VePoint_end1(VectorHandle v, GlimmerPoint* point) {
  GuardVoid(__func__, [&] {
    const cv::Point& p = Back<cv::Point>(v);
    V(point, Kind::kPoint, "point") = {p.x, p.y};
  });
}

// Vectors of float points.
VectorHandle VePoint2f_CJian(void) { return Create<cv::Point2f>(__func__); }
void VePoint2f_XHui(VectorHandle v) { DestroyVector<cv::Point2f>(__func__, v); }
int VePoint2f_size(VectorHandle v) { return Size<cv::Point2f>(__func__, v); }
void VePoint2f_clear(VectorHandle v) { Clear<cv::Point2f>(__func__, v); }

void VePoint2f_Qzhi(VectorHandle v, int index, GlimmerPoint2f* point) {
  GuardVoid(__func__, [&] {
    const cv::Point2f& p = At<cv::Point2f>(v, index);
    Out(point, "float point") = {p.x, p.y};
  });
}

void VePoint2f_Zzhi(VectorHandle v, int index, const GlimmerPoint2f* point) {
  GuardVoid(__func__, [&] {
    const GlimmerPoint2f& p = Out(point, "float point");
    std::vector<cv::Point2f>& vector = Mutable<cv::Point2f>(v);
    vector[Index(index, vector.size())] = {p.x, p.y};
  });
}

void VePoint2f_QuX(VectorHandle v, int index, double* x) {
  GuardVoid(__func__, [&] { Out(x, "x") = At<cv::Point2f>(v, index).x; });
}

void VePoint2f_QuY(VectorHandle v, int index, double* y) {
  GuardVoid(__func__, [&] { Out(y, "y") = At<cv::Point2f>(v, index).y; });
}

void VePoint2f_insert(VectorHandle v, int index, const GlimmerPoint2f* point) {
  GuardVoid(__func__, [&] {
    const GlimmerPoint2f& p = Out(point, "float point");
    std::vector<cv::Point2f>& vector = Mutable<cv::Point2f>(v);
    // Before element `index`; the size appends.
    size_t at = Index(index, vector.size() + 1);
    vector.insert(vector.begin() + static_cast<std::ptrdiff_t>(at), cv::Point2f(p.x, p.y));
  });
}

void VePoint2f_resize(VectorHandle v, int count) {
  GuardVoid(__func__, [&] {
    if (count < 0) throw std::invalid_argument("negative count");
    Mutable<cv::Point2f>(v).resize(static_cast<size_t>(count));
  });
}

void VePoint2f_fuzhidao(VectorHandle source, VectorHandle destination) {
  GuardVoid(__func__, [&] {
    std::vector<cv::Point2f> copy = Vec<cv::Point2f>(source);
    Mutable<cv::Point2f>(destination).swap(copy);
  });
}

// Vectors of integers.
VectorHandle Veint_CJian(void) { return Create<int>(__func__); }
void Veint_XHui(VectorHandle v) { DestroyVector<int>(__func__, v); }
int Veint_size(VectorHandle v) { return Size<int>(__func__, v); }
void Veint_clear(VectorHandle v) { Clear<int>(__func__, v); }

int* Veint_at(VectorHandle v, int index) {
  return Guard(__func__, static_cast<int*>(nullptr), [&] { return const_cast<int*>(&At<int>(v, index)); });
}

int Veint_at1(VectorHandle v, int index) {
  return Guard(__func__, 0, [&] { return At<int>(v, index); });
}

int Veint_Qzhi(VectorHandle v, int index) {
  return Guard(__func__, 0, [&] { return At<int>(v, index); });
}

void Veint_Qcy(VectorHandle v, int index, int* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = At<int>(v, index); });
}

int* Veint_Qcyzz(VectorHandle v) {
  return Guard(__func__, static_cast<int*>(nullptr), [&] { return Begin<int, int>(v); });
}

// Vectors of floats, doubles and bytes.
VectorHandle Vefloat_CJian(void) { return Create<float>(__func__); }
void Vefloat_XHui(VectorHandle v) { DestroyVector<float>(__func__, v); }
int Vefloat_size(VectorHandle v) { return Size<float>(__func__, v); }
void Vefloat_clear(VectorHandle v) { Clear<float>(__func__, v); }

void Vefloat_at1(VectorHandle v, int index, double* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = At<float>(v, index); });
}

VectorHandle Vedouble_CJian(void) { return Create<double>(__func__); }
void Vedouble_XHui(VectorHandle v) { DestroyVector<double>(__func__, v); }
int Vedouble_size(VectorHandle v) { return Size<double>(__func__, v); }
void Vedouble_clear(VectorHandle v) { Clear<double>(__func__, v); }

void Vedouble_at(VectorHandle v, int index, double* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = At<double>(v, index); });
}

VectorHandle Veuchar_CJian(void) { return Create<uchar>(__func__); }
void Veuchar_XHui(VectorHandle v) { DestroyVector<uchar>(__func__, v); }
int Veuchar_size(VectorHandle v) { return Size<uchar>(__func__, v); }
void Veuchar_clear(VectorHandle v) { Clear<uchar>(__func__, v); }

int Veuchar_at1(VectorHandle v, int index) {
  return Guard(__func__, 0, [&] { return static_cast<int>(At<uchar>(v, index)); });
}

int Veuchar_Qzhi(VectorHandle v, int index) {
  return Guard(__func__, 0, [&] { return static_cast<int>(At<uchar>(v, index)); });
}

// Vectors of 3-float elements (circles: centre x, centre y, radius), with
// iterators.
VectorHandle Vec3f_CJian(void) { return Create<cv::Vec3f>(__func__); }
void Vec3f_XHui(VectorHandle v) { DestroyVector<cv::Vec3f>(__func__, v); }
int Vec3f_size(VectorHandle v) { return Size<cv::Vec3f>(__func__, v); }
void Vec3f_clear(VectorHandle v) { Clear<cv::Vec3f>(__func__, v); }

void Vec3f_Qzhi(VectorHandle v, int index, float* values) {
  GuardVoid(__func__, [&] { CopyFloats(At<cv::Vec3f>(v, index), values); });
}

void Vec3f_Qzhi1(VectorHandle v, int index, int component, double* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = At<cv::Vec3f>(v, index)[static_cast<int>(Index(component, 3))]; });
}

float* Vec3f_begin(VectorHandle v) {
  return Guard(__func__, static_cast<float*>(nullptr), [&] { return Begin<cv::Vec3f, float>(v); });
}

float* Vec3f_end(VectorHandle v) {
  return Guard(__func__, static_cast<float*>(nullptr), [&] { return End<cv::Vec3f, float>(v); });
}

IteratorHandle Vec3f_begin1(VectorHandle v) {
  return Guard(__func__, IteratorHandle{nullptr}, [&] { return NewIterator(v, false); });
}

IteratorHandle Vec3f_end1(VectorHandle v) {
  return Guard(__func__, IteratorHandle{nullptr}, [&] { return NewIterator(v, true); });
}

void Vec3f_iterator_qizhi(IteratorHandle iterator, float* values) {
  GuardVoid(__func__, [&] {
    const Iterator& it = Get<Iterator>(iterator, Kind::kVec3fIterator);
    const std::vector<cv::Vec3f>* vector = IteratedVector(it);
    if (!vector) throw std::invalid_argument("the iterator's vector is gone");
    CopyFloats((*vector)[Index(static_cast<int>(std::min<size_t>(it.index, INT_MAX)), vector->size())], values);
  });
}

int Vec3f_iterator_xiage(IteratorHandle iterator) {
  return Guard(__func__, 0, [&] {
    Iterator& it = Get<Iterator>(iterator, Kind::kVec3fIterator);
    const std::vector<cv::Vec3f>* vector = IteratedVector(it);
    if (!vector) throw std::invalid_argument("the iterator's vector is gone");
    if (it.index < vector->size()) ++it.index;
    return it.index < vector->size() ? 1 : 0;
  });
}

int Vec3f_iterator_ycy(IteratorHandle iterator) {
  return Guard(__func__, 0, [&] {
    const Iterator& it = Get<Iterator>(iterator, Kind::kVec3fIterator);
    const std::vector<cv::Vec3f>* vector = IteratedVector(it);
    return vector && it.index < vector->size() ? 1 : 0;
  });
}

void Vec3f_iterator_XHui(IteratorHandle iterator) {
  GuardVoid(__func__, [&] { Release(iterator, Kind::kVec3fIterator); });
}

// Vectors of 4-integer elements (contour hierarchies: next, previous,
// first child, parent).
VectorHandle Vec4i_CJian(void) { return Create<cv::Vec4i>(__func__); }
void Vec4i_XHui(VectorHandle v) { DestroyVector<cv::Vec4i>(__func__, v); }
int Vec4i_size(VectorHandle v) { return Size<cv::Vec4i>(__func__, v); }
void Vec4i_clear(VectorHandle v) { Clear<cv::Vec4i>(__func__, v); }

void Vec4i_Qzhi(VectorHandle v, int index, int* values) {
  GuardVoid(__func__, [&] { CopyInts(At<cv::Vec4i>(v, index), values); });
}

int Vec4i_Qzhi1(VectorHandle v, int index, int component) {
  return Guard(__func__, 0, [&] { return At<cv::Vec4i>(v, index)[static_cast<int>(Index(component, 4))]; });
}

int* Vec4i_begin(VectorHandle v) {
  return Guard(__func__, static_cast<int*>(nullptr), [&] { return Begin<cv::Vec4i, int>(v); });
}

void Vec4i_begin1(VectorHandle v, int* values) {
  GuardVoid(__func__, [&] { CopyInts(Front<cv::Vec4i>(v), values); });
}

int* Vec4i_end(VectorHandle v) {
  return Guard(__func__, static_cast<int*>(nullptr), [&] { return End<cv::Vec4i, int>(v); });
}

void Vec4i_end1(VectorHandle v, int* values) {
  GuardVoid(__func__, [&] { CopyInts(Back<cv::Vec4i>(v), values); });
}

// Vectors of point lists (contours).
VectorHandle VecPo_CJian(void) { return Create<std::vector<cv::Point>>(__func__); }
void VecPo_XHui(VectorHandle v) { DestroyVector<std::vector<cv::Point>>(__func__, v); }
int VecPo_size(VectorHandle v) { return Size<std::vector<cv::Point>>(__func__, v); }

void VecPo_qdyq(VectorHandle contours, int index, VectorHandle points) {
  GuardVoid(__func__, [&] {
    std::vector<cv::Point> copy = At<std::vector<cv::Point>>(contours, index);
    Mutable<cv::Point>(points).swap(copy);
  });
}

VectorHandle VecPo_qdyq1(VectorHandle contours, int index) {
  return Guard(__func__, VectorHandle{nullptr},
               [&] { return Lent<std::vector<cv::Point>, void>(contours, index, Kind::kVePoint); });
}

}  // extern "C"
