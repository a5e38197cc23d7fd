#pragma once
// A channel that takes every item and keeps none: the report of a run that asks only for
// results (a table, counts) and names no report, and the lines a filter leaves out of it.
// Nothing it takes is ever seen, so its column stays at 0.

#include <string_view>

#include "textio/output_channel.h"

namespace merv {

class DiscardingChannel final : public OutputChannel {
 public:
  DiscardingChannel() : OutputChannel(kNoLineLimit) {}
  ChannelKind kind() const override { return ChannelKind::DiskFile; }
  int column() const override { return 0; }
  void close() override {}

 protected:
  void writeBytes(std::string_view) override {}
  void writeLineEnd() override {}
};

}  // namespace merv
