// Lines are split off the compare file's chunk several at a time and their keys looked up side
// by side, and a disk file's report lines are formatted whole. The report must be what the
// lines give one at a time, written item by item: the same listing read in pieces too small to
// split (a pipe that gives a little at a time) with every report line written item by item is
// the reference, byte for byte, and so is the failure (of a disk that fills, or of the line
// geometry), its step and the blocks it keeps.
#include "matcher/listing_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "failure/failure.h"
#include "matcher/compare_file.h"
#include "platform/fakes/memory_file_system.h"
#include "support/null_channel.h"
#include "textio/disk_file_channel.h"
#include "failure/step_register.h"

namespace merv {
namespace {

constexpr char kCatalogueName[] = "LIB.DAT";
constexpr char kReportName[] = "REPORT.TXT";
constexpr int kRecordLength = 34;

// A file read in pieces of at most `piece` bytes (a random size up to it when `varied`), as a
// pipe may give them: nothing beyond the piece is filled.
class PieceByPieceFile final : public InputFile {
 public:
  PieceByPieceFile(std::string bytes, std::size_t piece, bool varied, unsigned seed)
      : bytes_(std::move(bytes)), piece_(piece), varied_(varied), random_(seed) {}

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t piece = piece_;
    if (varied_) piece = std::uniform_int_distribution<std::size_t>(1, piece_)(random_);
    const std::size_t held =
        offset >= bytes_.size() ? 0 : std::min({size, piece, bytes_.size() - offset});
    if (held > 0) std::memcpy(buffer, bytes_.data() + offset, held);
    return held;
  }
  std::uint64_t length() override { return bytes_.size(); }
  FileIdentity identity() const override { return {}; }

 private:
  std::string bytes_;
  std::size_t piece_;
  bool varied_;
  std::mt19937 random_;
};

std::string fileName(std::mt19937& random) {
  static constexpr char kExtensions[][4] = {"COM", "EXE", "BAS", "LBR", "LQR", "DQC", "TXT", "Q"};
  std::uniform_int_distribution<int> letter('A', 'H');
  std::string name(std::uniform_int_distribution<std::size_t>(1, 8)(random), 'A');
  for (char& c : name) c = static_cast<char>(letter(random));
  return name + "." +
         kExtensions[std::uniform_int_distribution<std::size_t>(0, std::size(kExtensions) - 1)(
             random)];
}

// A name in the columns of a directory listing: the name in 1 to 8, the extension in 10 to 12.
std::string listingName(const std::string& dotted) {
  const std::size_t point = dotted.find('.');
  std::string name = dotted.substr(0, point);
  name.resize(9, ' ');
  std::string extension = dotted.substr(point + 1);
  extension.resize(3, ' ');
  return name + extension;
}

// Records of the names, one to three of each, in key order unless `shuffled`.
std::string catalogueOf(const std::vector<std::string>& names, bool shuffled,
                        std::mt19937& random) {
  std::vector<std::string> records;
  for (const std::string& name : names) {
    const int copies = std::uniform_int_distribution<int>(1, 3)(random);
    for (int copy = 1; copy <= copies; ++copy) {
      std::string record = listingName(name) + " copy " + std::to_string(copy);
      record.resize(kRecordLength - 2, ' ');
      records.push_back(record + "\r\n");
    }
  }
  std::sort(records.begin(), records.end());
  if (shuffled) std::shuffle(records.begin(), records.end(), random);
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  return bytes;
}

// Listing lines of every kind: catalogued names and others in listing and dotted form,
// headings, lines that begin with a blank or "-", lower case, tabs and control codes (a
// stored LF too), lines longer than the line width and than 255 characters.
std::string listingOf(const std::vector<std::string>& names, std::size_t lines,
                      std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 19);
  std::uniform_int_distribution<std::size_t> pick(0, names.size() - 1);
  std::string bytes;
  for (std::size_t n = 0; n < lines; ++n) {
    const std::string& name = names[pick(random)];
    switch (kind(random)) {
      case 0:
        bytes += " Volume in drive A is ARCHIVE";
        break;
      case 1:
        bytes += "-- end of list --";
        break;
      case 2:
        bytes += name;
        break;
      case 3:
        bytes += listingName(fileName(random)) + "    100  1-01-90  12:00p";
        break;
      case 4:
        bytes += listingName(name) + "\t 2048  1-01-90\t12:00p";
        break;
      case 5:
        bytes += "readme.1st";
        break;
      case 6:
        bytes += listingName(name) + std::string(70, '=');
        break;
      case 7:
        bytes += std::string(300, 'Z');
        break;
      case 8:
        bytes += listingName(name) + " \x01\x1B control codes";
        break;
      case 9:
        break;
      case 10:
        bytes += listingName(fileName(random)) + " \x01 a stored\nLF";
        break;
      default:
        bytes += listingName(name) + "  " + std::to_string(n % 99999) + "  1-01-90  12:00p";
        break;
    }
    bytes += "\r\n";
  }
  return bytes + "\x1A";
}

struct Job {
  std::string catalogue;
  std::string listing;
  LineRules rules;
  std::uint64_t capacity = std::uint64_t{1} << 30;
  std::size_t blocksBuffered = 512;
};

// The report of the listing read in pieces of at most `piece` bytes, and the failure.
std::string reportOf(const Job& job, std::size_t piece, bool varied,
                     ReportWrites writes = ReportWrites::Formatted) {
  MemoryFileSystem files;
  files.setFile(kCatalogueName, job.catalogue);
  auto catalogue = Catalogue::open(files, kCatalogueName, kRecordLength);
  catalogue->layKeyField(kRecordLength - 2);
  testing::NullChannel screen;
  catalogue->countRecords();
  files.setCapacity(job.capacity);
  StepRegister steps;
  DiskFileChannel report(files.createForWriting(kReportName), steps, job.blocksBuffered);
  ListingMatcher matcher(*catalogue, report, steps, job.rules, writes);
  MatchCounts counts;
  matcher.beginFile(counts, nullptr);
  CompareFile listing(std::make_unique<PieceByPieceFile>(job.listing, piece, varied, 970));
  std::string failure;
  try {
    while (!listing.atEnd()) matcher.processLine(listing);
    report.close();
  } catch (const Failure& f) {
    failure = "failure " + std::to_string(f.number()) + " in " + std::to_string(f.step()) + "\n";
  }
  const std::string tally = std::to_string(counts.lines) + " lines, " +
                            std::to_string(counts.lookedUp) + " looked up, " +
                            std::to_string(counts.found) + " found, " +
                            std::to_string(counts.entries) + " entries\n";
  return failure + tally + files.contents(kReportName).value_or("<none>");
}

constexpr std::size_t kTooSmallToSplit = 200;

// The report of the lines one by one, item by item: the reference.
std::string referenceReportOf(const Job& job) {
  return reportOf(job, kTooSmallToSplit, false, ReportWrites::ItemByItem);
}

void expectTheReportOfLinesOneByOne(const Job& job) {
  const std::string oneByOne = referenceReportOf(job);
  EXPECT_EQ(reportOf(job, kTooSmallToSplit, false), oneByOne) << "formatted, one by one";
  EXPECT_EQ(reportOf(job, 64 * 1024, false), oneByOne) << "chunks read whole";
  EXPECT_EQ(reportOf(job, 5000, true), oneByOne) << "chunks of every size";
  EXPECT_EQ(reportOf(job, 64 * 1024, false, ReportWrites::ItemByItem), oneByOne)
      << "chunks read whole, item by item";
}

std::vector<std::string> randomNames(std::mt19937& random) {
  std::vector<std::string> names;
  for (int n = 0; n < 300; ++n) names.push_back(fileName(random));
  return names;
}

TEST(ListingMatcher, LinesLookedUpSideBySideGiveTheReportOfLinesLookedUpOneByOne) {
  std::mt19937 random(930);
  const std::vector<std::string> names = randomNames(random);
  const std::string listing = listingOf(names, 6000, random);
  for (bool shuffled : {false, true}) {
    const std::string catalogue = catalogueOf(names, shuffled, random);
    for (const LineRules rules : {LineRules{80.0, 12}, LineRules{80.0, 8}, LineRules{40.0, 10},
                                  LineRules{120.0, 9}, LineRules{80.0, 13},
                                  LineRules{80.0, 12, true}}) {
      SCOPED_TRACE(::testing::Message() << (shuffled ? "shuffled" : "ordered") << ", width "
                                        << rules.lineWidth << ", " << rules.significantChars
                                        << " significant characters"
                                        << (rules.foldCase ? ", case folded" : ""));
      const Job job{catalogue, listing, rules};
      ASSERT_NE(referenceReportOf(job).find("copy 1"), std::string::npos) << "names are found";
      expectTheReportOfLinesOneByOne(job);
    }
  }
}

// Widths whose entry column lies beyond the column count's wrap at 256 or the line limit, whose
// cut or leader fails (a negative count, one too large to round), and buffers of a few blocks,
// so that formatted lines meet the hand-over to the file at every place.
TEST(ListingMatcher, FormattedLinesGiveTheItemWritesAtEveryWidthAndBufferSize) {
  std::mt19937 random(1140);
  const std::vector<std::string> names = randomNames(random);
  const std::string listing = listingOf(names, 1500, random);
  const std::string catalogue = catalogueOf(names, false, random);
  for (const double width : {253.0, 252.5, 300.0, 600.0, 0.4, -5.0, 1e10}) {
    for (const std::size_t blocks : std::vector<std::size_t>{1, 2, 3, 512}) {
      SCOPED_TRACE(::testing::Message() << "width " << width << ", " << blocks << " blocks");
      const Job job{catalogue, listing, LineRules{width, 12}, std::uint64_t{1} << 30, blocks};
      expectTheReportOfLinesOneByOne(job);
    }
  }
  const Job failing{catalogue, listing, LineRules{-5.0, 12}};
  EXPECT_EQ(referenceReportOf(failing).rfind("failure 5 in 960", 0), 0u) << "the cut fails";
  const Job overflowing{catalogue, listing, LineRules{1e10, 12}};
  EXPECT_EQ(referenceReportOf(overflowing).rfind("failure 6 in 1000", 0), 0u)
      << "the leader overflows";
}

TEST(ListingMatcher, ADiskThatFillsStopsAtTheBlockOfLinesLookedUpOneByOne) {
  std::mt19937 random(1020);
  const std::vector<std::string> names = randomNames(random);
  const std::string listing = listingOf(names, 3000, random);
  const std::string catalogue = catalogueOf(names, false, random);
  for (std::uint64_t capacity = 1000; capacity < 150000; capacity += 9973) {
    SCOPED_TRACE(capacity);
    Job job{catalogue, listing, LineRules{80.0, 12}, capacity};
    const std::string oneByOne = referenceReportOf(job);
    ASSERT_EQ(oneByOne.rfind("failure 61", 0), 0u) << "the disk fills";
    EXPECT_EQ(reportOf(job, 64 * 1024, false), oneByOne);
  }
}

// A buffer of a few blocks hands every block on soon after it is filled: a disk that fills at
// any block of the report (the disk holds the catalogue too) stops the formatted lines where
// it stops the item writes.
TEST(ListingMatcher, ADiskThatFillsAtAnyBlockStopsFormattedLinesAtTheSameBlock) {
  std::mt19937 random(1260);
  const std::vector<std::string> names = randomNames(random);
  const std::string listing = listingOf(names, 200, random);
  const std::string catalogue = catalogueOf(names, false, random);
  for (const std::size_t blocks : std::vector<std::size_t>{2, 3, 5}) {
    for (std::uint64_t report = 0; report < 60 * kBlockSize; report += kBlockSize / 2) {
      SCOPED_TRACE(::testing::Message() << blocks << " blocks, room for " << report);
      const Job job{catalogue, listing, LineRules{80.0, 12}, catalogue.size() + report, blocks};
      const std::string oneByOne = referenceReportOf(job);
      ASSERT_EQ(oneByOne.rfind("failure 61", 0), 0u) << "the disk fills";
      EXPECT_EQ(reportOf(job, 64 * 1024, false), oneByOne);
    }
  }
}

}  // namespace
}  // namespace merv
