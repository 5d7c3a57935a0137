#include "runner/run_report.h"

#include "core/rows/row_store.h"
#include "core/text/json_writer.h"

namespace quillon {

TraceSink RunReport::traceSink() {
  return [this](const RowTrace& row) {
    std::lock_guard lock(mutex_);
    if (trace_.size() == kTraceKept) {
      trace_.pop_front();
      ++dropped_;
    }
    trace_.push_back(row);
  };
}

bool RunReport::write(std::string_view project, const Ending& ending, const RowStore& rows,
                      const VariableStore& variables, const std::function<bool(std::string_view)>& sink) const {
  JsonWriter json(sink);
  json.beginObject();
  json.key("version").value(kVersion);
  json.key("project").value(project);
  json.key("exit").beginObject();
  json.key("reason").value(ending.reason);
  json.key("status").value(ending.status);
  json.endObject();

  // Read where the rows lie: a script may have a million of them.
  json.key("rows").beginArray();
  rows.inspect([&](const PackedRows& all) {
    for (size_t i = 0; i < all.size() && json.ok(); ++i) {
      RowView row = all.view(i);
      json.beginObject();
      json.key("row").value(static_cast<int64_t>(i) + 1);
      json.key("bookmark").value(row[kBookmarkColumn]);
      json.key("command").value(row[kCommandColumn]);
      json.key("parameters").beginArray();
      for (int n = 1; n <= 5; ++n) json.value(row[static_cast<size_t>(ParamColumn(n))]);
      json.endArray();
      json.key("output").value(row[kOutputColumn]);
      json.endObject();
    }
  });
  json.endArray();

  json.key("variables").beginObject();
  for (const auto& [name, value] : variables.all()) json.key(name).value(value);
  json.endObject();

  std::lock_guard lock(mutex_);
  json.key("trace_omitted").value(static_cast<int64_t>(dropped_));
  json.key("trace").beginArray();
  for (const RowTrace& row : trace_) {
    json.beginObject();
    json.key("row").value(int64_t{row.row} + 1);
    json.key("command").value(row.command);
    json.key("result").value(row.result);
    json.key("why").value(row.why);
    json.key("jump");
    if (row.jump) {
      json.value(int64_t{*row.jump} + 1);
    } else {
      json.null();
    }
    json.key("milliseconds").value(row.milliseconds);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  return json.flush();
}

}  // namespace quillon
