#pragma once
// An output channel that writes nowhere, for the record count's screen lines when only the
// count matters.

#include <string_view>

#include "textio/output_channel.h"

namespace merv::testing {

class NullChannel final : public OutputChannel {
 public:
  NullChannel() : OutputChannel(80) {}
  ChannelKind kind() const override { return ChannelKind::Screen; }
  int column() const override { return 0; }
  void close() override {}

 protected:
  void writeBytes(std::string_view) override {}
  void writeLineEnd() override {}
};

}  // namespace merv::testing
