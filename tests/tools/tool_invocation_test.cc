// merv-catalogue's command line by its table of options: each option sets the field its row
// names and no other, in each of its forms.

#include "tools/tool_invocation.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "support/option_forms.h"

namespace merv {
namespace {

// The expected result is the parse of the bare build command with one field changed by hand.
// Comparing whole invocations then also catches an option that disturbs a second field.
TEST(ToolInvocation, EachOptionOfTheTableSetsItsOwnFieldAndNoOther) {
  const std::vector<std::string> needed = {"build", "LIST.TXT", "LIB.DAT"};
  for (const ToolOption& row : toolOptionTable()) {
    // Such a row names no field, so there is nothing to set by hand and compare.
    if (std::holds_alternative<std::monostate>(row.field)) continue;
    const OptionDefinition& option = row.option;
    for (const std::string& form : testing::formsOf(option)) {
      SCOPED_TRACE(form);
      std::vector<std::string> arguments = needed;
      arguments.push_back(form);
      const bool namesSource =
          std::holds_alternative<std::optional<ToolInvocation::DiskSource> ToolInvocation::*>(
              row.field);
      // The value goes in as an argument of its own after the form. 40 suits both number and text
      // fields, while a disk source needs a word.
      if (option.takesValue()) arguments.push_back(namesSource ? "volume" : "40");
      ToolInvocation expected = parseToolInvocation(needed);
      // A row holds either a pointer to the member that its option sets or, for verbosity and disk
      // source, possibly the value itself, whose member is then named here. A kind of field with
      // no branch leaves the expected invocation unchanged.
      std::visit(
          [&expected](auto field) {
            using Field = decltype(field);
            if constexpr (std::is_same_v<Field, bool ToolInvocation::*>) {
              expected.*field = true;
            } else if constexpr (std::is_same_v<Field, std::optional<int> ToolInvocation::*>) {
              expected.*field = 40;
            } else if constexpr (std::is_same_v<Field,
                                                std::optional<std::string> ToolInvocation::*>) {
              expected.*field = "40";
            } else if constexpr (std::is_same_v<Field, ToolInvocation::Verbosity>) {
              expected.verbosity = field;
            } else if constexpr (std::is_same_v<Field, std::optional<ToolInvocation::DiskSource>
                                                           ToolInvocation::*>) {
              expected.*field = ToolInvocation::DiskSource::Volume;
            } else if constexpr (std::is_same_v<Field, ToolInvocation::DiskSource>) {
              expected.diskFrom = field;
            }
          },
          row.field);
      ToolInvocation invocation = parseToolInvocation(arguments);
      // Checked by itself because two parses that failed alike could still compare equal.
      EXPECT_EQ(invocation.error, "");
      EXPECT_TRUE(invocation == expected);
    }
  }
}

// An option of build and add is refused for check; one of all is taken there too.
TEST(ToolInvocation, EachOptionIsTakenOnlyByTheCommandsOfItsRow) {
  for (const ToolOption& row : toolOptionTable()) {
    if (std::holds_alternative<std::monostate>(row.field)) continue;
    const std::string form = "--" + std::string(row.option.longName);
    SCOPED_TRACE(form);
    std::vector<std::string> arguments = {"check", form};
    // Every option that takes a value gets 40 here, disk sources included, so a row of build and
    // add must be refused for its scope whatever its value.
    if (row.option.takesValue()) arguments.push_back("40");
    arguments.push_back("LIB.DAT");
    const std::string error = parseToolInvocation(arguments).error;
    // The message begins with the long form as typed, dashes included. Any other scope must parse
    // without an error.
    EXPECT_EQ(error,
              row.scope == ToolOption::Scope::Build ? form + " is for build and add" : "");
  }
}

}  // namespace
}  // namespace merv
