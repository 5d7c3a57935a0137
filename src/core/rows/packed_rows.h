#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rows/script_row.h"

namespace quillon {

using RowView = std::array<std::string_view, kColumnCount>;

// Rows of eight texts, kept packed: each row is one record (the lengths of
// its texts, then the texts) in large blocks of memory, so that a script
// of a million rows takes little more than its text. Changing a text
// writes the row anew and leaves the old record behind; the blocks are
// packed again once as much is left behind as is in use.
//
// A record is never changed once written, so a copy shares the blocks and
// costs only the list of references: a snapshot of a million rows for a
// background save, or the list's own copy, takes milliseconds and no second
// copy of the texts. Copies that go on changing append their new records to
// the shared blocks side by side, each in room it reserved for itself.
//
// Views and texts read from the rows are valid until the next change.
// Different copies may be used from different threads.
class PackedRows {
 public:
  PackedRows() = default;
  PackedRows(const PackedRows& other) = default;
  PackedRows& operator=(const PackedRows& other) = default;
  PackedRows(PackedRows&&) noexcept = default;
  PackedRows& operator=(PackedRows&&) noexcept = default;

  size_t size() const { return refs_.size(); }
  bool empty() const { return refs_.empty(); }
  std::string_view cell(size_t row, int column) const;
  // How many rows have a text in their last column.
  size_t filledInLastColumn() const { return last_filled_; }
  RowView view(size_t row) const;
  ScriptRow row(size_t row) const;

  struct Block;
  // A row's texts as they were when it was kept: it holds on to its record,
  // which stays readable whatever happens to the rows afterwards.
  class KeptRow {
   public:
    RowView view() const;

   private:
    friend class PackedRows;
    std::shared_ptr<const Block> block_;
    const char* record_ = nullptr;
  };
  KeptRow keep(size_t row) const;

  void push_back(const RowView& row);
  void push_back(const ScriptRow& row);
  void insert(size_t at, const ScriptRow& row);
  void replace(size_t at, const RowView& row);
  void replace(size_t at, const ScriptRow& row);
  void erase(size_t at);
  // The rows from `first` on take the rows at the places `from` names, in
  // that order; the places lie in that range, each once.
  void reorder(size_t first, const std::vector<int>& from);
  void set(size_t row, int column, std::string_view text);
  void clear();

 private:
  // Where a record starts: block index in the high 32 bits, offset in the
  // low 32.
  using Ref = uint64_t;
  Ref write(const RowView& row);
  const char* at(Ref ref) const;
  static size_t RecordSize(const char* record);
  void compactIfWasteful();
  // The record is no longer in use.
  void leave(const char* record);

  static RowView ViewOfRecord(const char* record);
  static std::shared_ptr<Block> NewBlock(size_t size);
  // Reserves `size` bytes at the end of `block`: where they start, or
  // nothing when the block has no such room left.
  static std::optional<size_t> Reserve(Block& block, size_t size);

  std::vector<Ref> refs_;
  std::vector<std::shared_ptr<Block>> blocks_;
  size_t live_ = 0;   // bytes of the records in use
  size_t dead_ = 0;   // bytes of records left behind
  size_t last_filled_ = 0;  // records in use with a text in the last column
};

struct PackedRows::Block {
  struct Free {
    void operator()(char* p) const;
  };
  std::unique_ptr<char[], Free> data;
  size_t size = 0;
  // Bytes handed out so far; copies sharing the block reserve their room
  // through it.
  std::atomic<size_t> used{0};
};

inline const char* PackedRows::at(Ref ref) const { return blocks_[ref >> 32]->data.get() + (ref & 0xFFFFFFFF); }

inline PackedRows::KeptRow PackedRows::keep(size_t row) const {
  KeptRow kept;
  Ref ref = refs_[row];
  kept.block_ = blocks_[ref >> 32];
  kept.record_ = at(ref);
  return kept;
}

inline RowView PackedRows::KeptRow::view() const { return record_ ? ViewOfRecord(record_) : RowView{}; }

}  // namespace quillon
