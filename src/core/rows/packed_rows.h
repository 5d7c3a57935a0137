#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
// Views and texts read from the rows are valid until the next change.
class PackedRows {
 public:
  PackedRows() = default;
  PackedRows(const PackedRows& other);
  PackedRows& operator=(const PackedRows& other);
  PackedRows(PackedRows&&) noexcept = default;
  PackedRows& operator=(PackedRows&&) noexcept = default;

  size_t size() const { return refs_.size(); }
  bool empty() const { return refs_.empty(); }
  std::string_view cell(size_t row, int column) const;
  RowView view(size_t row) const;
  ScriptRow row(size_t row) const;

  void push_back(const RowView& row);
  void push_back(const ScriptRow& row);
  void insert(size_t at, const ScriptRow& row);
  void replace(size_t at, const RowView& row);
  void replace(size_t at, const ScriptRow& row);
  void erase(size_t at);
  void set(size_t row, int column, std::string_view text);
  void clear();

 private:
  // Where a record starts: block index in the high 32 bits, offset in the
  // low 32.
  using Ref = uint64_t;
  Ref write(const RowView& row);
  const char* at(Ref ref) const { return blocks_[ref >> 32].data.get() + (ref & 0xFFFFFFFF); }
  static size_t RecordSize(const char* record);
  void compactIfWasteful();

  struct Free {
    void operator()(char* p) const;
  };
  struct Block {
    std::unique_ptr<char[], Free> data;
    size_t size = 0, used = 0;
  };
  static Block NewBlock(size_t size);

  std::vector<Ref> refs_;
  std::vector<Block> blocks_;
  size_t live_ = 0;   // bytes of the records in use
  size_t dead_ = 0;   // bytes of records left behind
};

}  // namespace quillon
