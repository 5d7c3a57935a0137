#pragma once

// The handles the library has given out, with their kinds. Every handle an
// export receives is looked up here first, so a null handle, a handle of
// another kind, one already freed or an address the library never gave out
// is refused with a reason instead of being used.
//
// Objects are either adopted (made by the library, freed by their family's
// destroy export) or lent (living inside another object: an element of a
// vector, a sequence in a store). Loans end when their owner changes or
// goes, so a stale element address is refused like any unknown one.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

namespace glimmer {

enum class Kind : std::uint8_t {
  kMat,
  kMatArray,
  kImage,
  kRect,
  kPoint,
  kSize,
  kScalar,
  kRotatedRect,
  kFont,
  kVec3b,
  kVeMat,
  kVeRect,
  kVePoint,
  kVePoint2f,
  kVeint,
  kVefloat,
  kVedouble,
  kVeuchar,
  kVec3f,
  kVec3fIterator,
  kVec4i,
  kVecPo,
  kCapture,
  kWriter,
  kCascade,
  kSvm,
  kTrainData,
  kMemStorage,
  kSeq,
};

const char* KindName(Kind kind);

using Destroy = void (*)(void*);

// Registers an object the library made. An array of `count` objects of
// `stride` bytes registers every element's address under `kind`'s element
// rules (see Check); `destroy` frees the whole.
void Adopt(void* object, Kind kind, Destroy destroy, std::size_t count = 1, std::size_t stride = 1);

// Registers an object inside `owner`, valid until DropLoans(owner).
void Lend(void* object, Kind kind, const void* owner);

// Ends every loan of `owner` (and their own loans).
void DropLoans(const void* owner) noexcept;

// The handle when it is a live object of `kind` (an element of an array of
// matrices counts as a matrix); throws a reason otherwise.
void* Check(const void* handle, Kind kind);

// Like Check, for a pointer that may also be the caller's own memory: null
// and handles of another kind are refused, unknown addresses are taken as
// the caller's.
void CheckValue(const void* pointer, Kind kind, const char* what);

// The number of elements of an adopted array (1 for any other object).
std::size_t Count(const void* handle, Kind kind);

// For memory of the caller's (an int, a double, a byte buffer): null
// passes, an address of one of the library's objects is refused.
void CheckRaw(const void* pointer, const char* what);

// A number that differs between two objects ever given the same address.
std::uint64_t Serial(const void* handle) noexcept;

// True when `handle` is a live object of `kind`.
bool Holds(const void* handle, Kind kind) noexcept;

// Frees an adopted object of `kind`; null is ignored; a loan, an element of
// an array other than its first, or anything unknown is refused.
void Release(const void* handle, Kind kind);

// Frees every adopted object: for the fuzz target between its inputs.
void ReleaseAll() noexcept;

template <typename T>
T& Get(const void* handle, Kind kind) {
  return *static_cast<T*>(Check(handle, kind));
}

// A new object of type T, adopted under `kind`.
template <typename T, typename... Args>
T* Make(Kind kind, Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  try {
    Adopt(object, kind, [](void* p) { delete static_cast<T*>(p); });
  } catch (...) {
    delete object;
    throw;
  }
  return object;
}

}  // namespace glimmer
