#include "core/rows/packed_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/huge_pages.h"

namespace quillon {
namespace {

// Blocks are whole huge pages: a million rows fill a few dozen blocks
// instead of taking a page fault every 4 KB.
constexpr size_t kBlockSize = size_t{2} << 20;

// Lengths are written 7 bits a byte, low bits first; a set top bit says
// another byte follows.
char* PutLength(char* out, size_t length) {
  while (length >= 0x80) {
    *out++ = static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  *out++ = static_cast<char>(length);
  return out;
}

const char* GetLength(const char* in, size_t& length) {
  length = 0;
  for (int shift = 0;; shift += 7) {
    unsigned char byte = static_cast<unsigned char>(*in++);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return in;
  }
}

size_t LengthSize(size_t length) {
  size_t n = 1;
  while (length >= 0x80) length >>= 7, ++n;
  return n;
}

RowView ViewOf(const ScriptRow& row) {
  RowView view;
  for (int c = 0; c < kColumnCount; ++c) view[static_cast<size_t>(c)] = row[static_cast<size_t>(c)];
  return view;
}

}  // namespace

void PackedRows::Block::Free::operator()(char* p) const { std::free(p); }

std::shared_ptr<PackedRows::Block> PackedRows::NewBlock(size_t size) {
  auto block = std::make_shared<Block>();
  block->size = size;
  block->data.reset(static_cast<char*>(size == kBlockSize ? std::aligned_alloc(kBlockSize, kBlockSize)
                                                          : std::malloc(size)));
  if (!block->data) throw std::bad_alloc();
  PreferHugePages(block->data.get(), size);
  return block;
}

std::optional<size_t> PackedRows::Reserve(Block& block, size_t size) {
  size_t at = block.used.load(std::memory_order_relaxed);
  while (block.size - at >= size) {
    if (block.used.compare_exchange_weak(at, at + size, std::memory_order_relaxed)) return at;
  }
  return std::nullopt;
}

size_t PackedRows::RecordSize(const char* record) {
  const char* p = record;
  size_t texts = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    size_t length;
    p = GetLength(p, length);
    texts += length;
  }
  return static_cast<size_t>(p - record) + texts;
}

RowView PackedRows::view(size_t row) const { return ViewOfRecord(at(refs_[row])); }

RowView PackedRows::ViewOfRecord(const char* record) {
  RowView view;
  const char* p = record;
  size_t lengths[kColumnCount];
  for (size_t& length : lengths) p = GetLength(p, length);
  for (int c = 0; c < kColumnCount; ++c) {
    view[static_cast<size_t>(c)] = std::string_view(p, lengths[c]);
    p += lengths[c];
  }
  return view;
}

std::string_view PackedRows::cell(size_t row, int column) const { return view(row)[static_cast<size_t>(column)]; }

ScriptRow PackedRows::row(size_t row) const {
  RowView v = view(row);
  ScriptRow out;
  for (int c = 0; c < kColumnCount; ++c) out[static_cast<size_t>(c)] = std::string(v[static_cast<size_t>(c)]);
  return out;
}

PackedRows::Ref PackedRows::write(const RowView& row) {
  size_t size = 0;
  for (std::string_view text : row) size += LengthSize(text.size()) + text.size();
  std::optional<size_t> place;
  if (!blocks_.empty()) place = Reserve(*blocks_.back(), size);
  if (!place) {
    // A record larger than a block gets a block of its own.
    blocks_.push_back(NewBlock(std::max(kBlockSize, size)));
    place = Reserve(*blocks_.back(), size);
  }
  char* out = blocks_.back()->data.get() + *place;
  for (std::string_view text : row) out = PutLength(out, text.size());
  for (std::string_view text : row) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    out += text.size();
  }
  Ref ref = static_cast<Ref>(blocks_.size() - 1) << 32 | *place;
  live_ += size;
  if (!row.back().empty()) ++last_filled_;
  return ref;
}

void PackedRows::push_back(const RowView& row) { refs_.push_back(write(row)); }

void PackedRows::push_back(const ScriptRow& row) { push_back(ViewOf(row)); }

void PackedRows::insert(size_t at, const ScriptRow& row) {
  Ref ref = write(ViewOf(row));
  refs_.insert(refs_.begin() + static_cast<std::ptrdiff_t>(at), ref);
}

void PackedRows::leave(const char* record) {
  size_t old = RecordSize(record);
  live_ -= old;
  dead_ += old;
  if (!ViewOfRecord(record).back().empty()) --last_filled_;
}

void PackedRows::replace(size_t row, const RowView& texts) {
  const char* old = this->at(refs_[row]);
  // The texts may lie in the old record: it stays where it is until the
  // new one is written.
  refs_[row] = write(texts);
  leave(old);
  compactIfWasteful();
}

void PackedRows::replace(size_t at, const ScriptRow& row) { replace(at, ViewOf(row)); }

void PackedRows::erase(size_t at) {
  leave(this->at(refs_[at]));
  refs_.erase(refs_.begin() + static_cast<std::ptrdiff_t>(at));
  compactIfWasteful();
}

void PackedRows::reorder(size_t first, const std::vector<int>& from) {
  std::vector<Ref> moved;
  moved.reserve(from.size());
  for (int f : from) moved.push_back(refs_[static_cast<size_t>(f)]);
  std::copy(moved.begin(), moved.end(), refs_.begin() + static_cast<std::ptrdiff_t>(first));
}

void PackedRows::set(size_t row, int column, std::string_view text) {
  RowView texts = view(row);
  texts[static_cast<size_t>(column)] = text;
  replace(row, texts);
}

void PackedRows::clear() {
  refs_.clear();
  blocks_.clear();
  live_ = dead_ = last_filled_ = 0;
}

void PackedRows::compactIfWasteful() {
  if (dead_ < kBlockSize || dead_ < live_) return;
  PackedRows packed;
  packed.refs_.reserve(refs_.size());
  for (size_t i = 0; i < refs_.size(); ++i) packed.push_back(view(i));
  *this = std::move(packed);
}

}  // namespace quillon
