#include "bridge/handles.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace glimmer {
namespace {

struct Entry {
  Kind kind;
  std::size_t count;   // elements at this address (an array of matrices has more than one)
  std::size_t stride;  // bytes from one element to the next
  Destroy destroy;     // null for a loan
  const void* owner;   // the object a loan lives in
  std::uint64_t serial;
};

struct Registry {
  std::mutex mutex;
  std::map<std::uintptr_t, Entry> entries;
  std::unordered_map<const void*, std::vector<std::uintptr_t>> loans;
  std::uint64_t next_serial = 1;
};

Registry& R() {
  // Never destroyed: exports may still run while the process exits.
  static Registry* registry = new Registry;
  return *registry;
}

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The entry holding `address` and the element index there.
std::pair<Entry*, std::size_t> Find(Registry& r, std::uintptr_t address) {
  auto it = r.entries.upper_bound(address);
  if (it == r.entries.begin()) return {nullptr, 0};
  --it;
  std::uintptr_t offset = address - it->first;
  if (offset % it->second.stride != 0 || offset / it->second.stride >= it->second.count) return {nullptr, 0};
  return {&it->second, offset / it->second.stride};
}

bool Accepts(const Entry& entry, std::size_t index, Kind wanted) {
  if (entry.kind == Kind::kMatArray) return wanted == Kind::kMat || (wanted == Kind::kMatArray && index == 0);
  return entry.kind == wanted && index == 0;
}

void DropLoansLocked(Registry& r, const void* owner) {
  auto it = r.loans.find(owner);
  if (it == r.loans.end()) return;
  std::vector<std::uintptr_t> addresses = std::move(it->second);
  r.loans.erase(it);
  for (std::uintptr_t address : addresses) {
    auto entry = r.entries.find(address);
    if (entry != r.entries.end() && entry->second.owner == owner) {
      r.entries.erase(entry);
      DropLoansLocked(r, reinterpret_cast<const void*>(address));
    }
  }
}

std::string Refusal(const void* handle, Kind kind) {
  return std::string(handle ? "not a live " : "null ") + KindName(kind) + (handle ? "" : " handle");
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kMat: return "matrix";
    case Kind::kMatArray: return "array of matrices";
    case Kind::kImage: return "image header";
    case Kind::kRect: return "rectangle";
    case Kind::kPoint: return "point";
    case Kind::kSize: return "size";
    case Kind::kScalar: return "scalar";
    case Kind::kRotatedRect: return "rotated rectangle";
    case Kind::kFont: return "font";
    case Kind::kVec3b: return "colour";
    case Kind::kVeMat: return "vector of matrices";
    case Kind::kVeRect: return "vector of rectangles";
    case Kind::kVePoint: return "vector of points";
    case Kind::kVePoint2f: return "vector of float points";
    case Kind::kVeint: return "vector of integers";
    case Kind::kVefloat: return "vector of floats";
    case Kind::kVedouble: return "vector of doubles";
    case Kind::kVeuchar: return "vector of bytes";
    case Kind::kVec3f: return "vector of 3-float elements";
    case Kind::kVec3fIterator: return "iterator";
    case Kind::kVec4i: return "vector of 4-integer elements";
    case Kind::kVecPo: return "vector of point lists";
    case Kind::kCapture: return "video capture";
    case Kind::kWriter: return "video writer";
    case Kind::kCascade: return "cascade classifier";
    case Kind::kSvm: return "support-vector machine";
    case Kind::kTrainData: return "training data";
    case Kind::kMemStorage: return "memory storage";
    case Kind::kSeq: return "sequence";
  }
  return "handle";
}

void Adopt(void* object, Kind kind, Destroy destroy, std::size_t count, std::size_t stride) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  r.entries[Address(object)] = Entry{kind, count, stride, destroy, nullptr, r.next_serial++};
}

void Lend(void* object, Kind kind, const void* owner) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto [entry, index] = Find(r, Address(object));
  if (entry && entry->owner == owner && entry->kind == kind && index == 0) return;  // lent already
  if (entry) throw std::logic_error("lending an address that is in use");
  r.loans[owner].push_back(Address(object));
  r.entries[Address(object)] = Entry{kind, 1, 1, nullptr, owner, r.next_serial++};
}

void DropLoans(const void* owner) noexcept {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  DropLoansLocked(r, owner);
}

void* Check(const void* handle, Kind kind) {
  if (handle) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto [entry, index] = Find(r, Address(handle));
    if (entry && Accepts(*entry, index, kind)) return const_cast<void*>(handle);
  }
  throw std::invalid_argument(Refusal(handle, kind));
}

void CheckValue(const void* pointer, Kind kind, const char* what) {
  if (!pointer) throw std::invalid_argument(std::string("null ") + what);
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto [entry, index] = Find(r, Address(pointer));
  if (entry && !Accepts(*entry, index, kind)) {
    throw std::invalid_argument(std::string("a ") + KindName(entry->kind) + " given for a " + what);
  }
}

void CheckRaw(const void* pointer, const char* what) {
  if (!pointer) return;
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto [entry, index] = Find(r, Address(pointer));
  if (entry) throw std::invalid_argument(std::string("a ") + KindName(entry->kind) + " given for a " + what);
}

std::size_t Count(const void* handle, Kind kind) {
  Check(handle, kind);
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto [entry, index] = Find(r, Address(handle));
  return entry ? entry->count - index : 0;
}

std::uint64_t Serial(const void* handle) noexcept {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto [entry, index] = Find(r, Address(handle));
  return entry && index == 0 ? entry->serial : 0;
}

bool Holds(const void* handle, Kind kind) noexcept {
  if (!handle) return false;
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto [entry, index] = Find(r, Address(handle));
  return entry && Accepts(*entry, index, kind);
}

void Release(const void* handle, Kind kind) {
  if (!handle) return;
  Destroy destroy = nullptr;
  {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto [entry, index] = Find(r, Address(handle));
    if (!entry || !Accepts(*entry, index, kind)) throw std::invalid_argument(Refusal(handle, kind));
    if (!entry->destroy) throw std::invalid_argument(std::string("this ") + KindName(kind) + " belongs to another object");
    if (index != 0) throw std::invalid_argument("an element of an array of matrices is freed with its array");
    destroy = entry->destroy;
    r.entries.erase(Address(handle));
    DropLoansLocked(r, handle);
  }
  // Outside the lock: freeing may end loans of its own.
  destroy(const_cast<void*>(handle));
}

void ReleaseAll() noexcept {
  for (;;) {
    std::pair<const void*, Destroy> next{nullptr, nullptr};
    {
      Registry& r = R();
      std::lock_guard lock(r.mutex);
      for (auto& [address, entry] : r.entries) {
        if (entry.destroy) {
          next = {reinterpret_cast<const void*>(address), entry.destroy};
          r.entries.erase(address);
          DropLoansLocked(r, next.first);
          break;
        }
      }
    }
    if (!next.first) return;
    next.second(const_cast<void*>(next.first));
  }
}

}  // namespace glimmer
