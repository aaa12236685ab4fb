// What the task and video lists share: the row key, and the order in which
// overlapping runs of one list job may replace the rows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "web/text.h"

namespace vexo {

// The hidden key of the n-th item of an answer (n from 1): n + 10000.
Text RowKey(std::size_t n);

// Runs of one list job may overlap (page entry, "刷新列表", a deletion's
// reload). Each run fills the whole list at once, and only when no run that
// started after it has filled the list already: the rows shown are always
// those of one answer, and never older than the rows they replace.
class ListFillOrder {
 public:
  using Ticket = std::uint64_t;
  // Taken when a run starts, before its request.
  Ticket Start() { return ++started_; }
  // True once for the newest run to fill so far; false for a run that an
  // earlier-filled, later-started run has overtaken.
  bool MayFill(Ticket ticket) {
    Ticket filled = filled_.load();
    while (ticket > filled)
      if (filled_.compare_exchange_weak(filled, ticket)) return true;
    return false;
  }

 private:
  std::atomic<Ticket> started_{0};
  std::atomic<Ticket> filled_{0};
};

}  // namespace vexo
