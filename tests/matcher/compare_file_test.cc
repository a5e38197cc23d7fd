/*
 * Checks how a compare file cuts bytes into lines, in both line-end modes, and that its ways of
 * reading agree. Fixed tables pin what readLine gives; after that readLine is the yardstick, and
 * the lines that nextLine hands out as views, or that takeWholeLines gives away in pieces, are
 * compared with it over the same bytes. The bytes live in a memory file system, and the reading
 * loops ask atEnd before they take a line. The last tests cover the keyboard, which has no end
 * test, and the widening of tabs.
 */
#include "matcher/compare_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/fakes/memory_file_system.h"
#include "failure/failure.h"

namespace merv {
namespace {

using namespace std::string_literals;

constexpr char kName[] = "DISK.LST";

class CompareFileTest : public ::testing::Test {
 protected:
  CompareFile open(const std::string& bytes,
                   CompareLineEnds ends = CompareLineEnds::CarriageReturn) {
    // One name serves the whole fixture, so a second open stores its bytes over the first. The
    // comparing tests therefore read one compare file to its end before they open the next.
    files.setFile(kName, bytes);
    // The empty second argument is the place of the stop check; these reads run without one.
    return CompareFile(files.openForReading(kName), {}, ends);
  }

  // Every line, read while the file is not at its end, as the compare cycle reads them.
  std::vector<std::string> readAll(CompareFile& file) {
    std::vector<std::string> lines;
    std::string line;
    // The end is asked before a line is read, so an empty file gives no line, while a file of 00h
    // alone, which is not at its end, gives one empty line.
    while (!file.atEnd()) {
      file.readLine(line);
      lines.push_back(line);
      // A reader that stopped moving forward would fill the memory; past 100000 lines the helper
      // records a failure and leaves the loop, so the test ends with a message instead of hanging.
      if (lines.size() > 100000) {
        ADD_FAILURE() << "the file never ends";
        break;
      }
    }
    return lines;
  }

  // As a fixture member it outlives the compare files, which are locals of the test bodies, and a
  // test can still change how it behaves after the open.
  MemoryFileSystem files;
};

// In this mode a CR ends a line and takes one LF behind it along; an LF elsewhere is text. A CR
// straight after a stored LF is text too: AB LF LF CR CD CR EF gives two lines, the first ending
// at the second CR.
TEST_F(CompareFileTest, ReadsLinesByTheirEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string x255(255, 'x');
  // A line holds at most 255 characters, and the cut uses up no line end: 300 x and CR LF give 255
  // and 45, but 255 x and CR LF give the full line and then an empty one. A 1Ah ends the data and
  // starts no line of its own: behind ABC CR it leaves just ABC. Bytes of 00h vanish from the text
  // yet count as data for the end test, so two of them behind the last CR LF give one more empty
  // line.
  const std::vector<Case> cases{
      {"empty file", "", {}},
      {"first byte 1Ah", "\x1A" "ABC\r\n", {}},
      {"CR LF line ends", "ABC\r\nDEF\r\n", {"ABC", "DEF"}},
      {"lone CR line ends", "ABC\rDEF\r", {"ABC", "DEF"}},
      {"no final line end", "ABC\r\nDEF", {"ABC", "DEF"}},
      {"text behind a 1Ah", "ABC\r\nDE\x1A" "FG\r\nHIJ\r\n", {"ABC", "DE"}},
      {"1Ah after a CR", "ABC\r\x1A" "DEF", {"ABC"}},
      {"CR CR LF", "ABC\r\r\nDEF", {"ABC", "", "DEF"}},
      {"LF-only line ends", "AB\nCD\nEF\n", {"AB\nCD\nEF\n"}},
      {"CR behind stored LFs", "AB\n\n\rCD\rEF", {"AB\n\n\rCD", "EF"}},
      {"LF CR LF stored whole", "AB\n\r\nCD\r\n", {"AB\n\r\nCD"}},
      {"LF after an ending CR", "AB\r\n\nCD\r\n", {"AB", "\nCD"}},
      {"00h dropped", "A\0B\0\r\n\0C\r\n"s, {"AB", "C"}},
      {"trailing 00h", "ABC\r\n\0\0"s, {"ABC", ""}},
      {"only 00h", "\0\0\0"s, {""}},
      {"blanks and control codes kept", "  A\tB\x01\x1B\x7F\xFF\r\n", {"  A\tB\x01\x1B\x7F\xFF"}},
      {"300 characters", std::string(300, 'x') + "\r\n", {x255, std::string(45, 'x')}},
      {"255 characters and CR LF", x255 + "\r\nNEXT\r\n", {x255, "", "NEXT"}},
      {"255 characters and no line end", x255, {x255}},
      {"300 characters with LF ends", std::string(299, 'y') + "\n", {std::string(255, 'y'),
                                                                      std::string(44, 'y') + "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompareFile file = open(c.bytes);
    EXPECT_EQ(readAll(file), c.lines);
    EXPECT_TRUE(file.atEnd()) << "the end stays";
  }
}

TEST_F(CompareFileTest, WithAnyLineEndALoneLfAndALoneCrEndALineAndCrLfIsOne) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string x255(255, 'x');
  // CR LF is one end in that order alone: AB LF CR CD gives AB, an empty line and CD. The cut at
  // 255 works as in the other mode, so an LF right after 255 characters ends a further, empty
  // line.
  const std::vector<Case> cases{
      {"LF line ends", "AB\nCD\nEF\n", {"AB", "CD", "EF"}},
      {"CR LF line ends", "AB\r\nCD\r\n", {"AB", "CD"}},
      {"lone CR line ends", "AB\rCD\r", {"AB", "CD"}},
      {"LF CR is two", "AB\n\rCD\n", {"AB", "", "CD"}},
      {"CR CR LF is two", "AB\r\r\nCD", {"AB", "", "CD"}},
      {"empty lines", "\n\nAB", {"", "", "AB"}},
      {"no final line end", "AB\nCD", {"AB", "CD"}},
      {"255 characters and LF", x255 + "\nNEXT\n", {x255, "", "NEXT"}},
      {"1Ah ends the data", "AB\nC\x1A" "D\nE\n", {"AB", "C"}},
      {"00h dropped", "A\0B\n\0\nC"s, {"AB", "", "C"}},
      {"tabs and control codes kept", "\tA\x01\x1B\n", {"\tA\x01\x1B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompareFile file = open(c.bytes, CompareLineEnds::Any);
    EXPECT_EQ(readAll(file), c.lines);
    EXPECT_TRUE(file.atEnd());
  }
}

TEST_F(CompareFileTest, TellsLfLineEndsWithoutCr) {
  const struct {
    std::string bytes;
    bool lineFeedsOnly;
  } cases[] = {{"AB\nCD\n", true}, {"AB\r\nCD\n", false}, {"AB\rCD", false}, {"AB", false},
               {std::string(70000, 'x') + "\n" + std::string(70000, 'y') + "\r", false}};
  // The last listing is 140002 bytes long: its LF stands in the second 64 KiB and its CR in the
  // third, so the answer has to be carried from chunk to chunk. A listing without an LF answers
  // false as well.
  for (const auto& c : cases) {
    CompareFile file = open(c.bytes);
    readAll(file);
    EXPECT_EQ(file.lineFeedsWithoutCarriageReturn(), c.lineFeedsOnly) << c.bytes.substr(0, 10);
    EXPECT_FALSE(file.readAsItComes());
  }
}

TEST_F(CompareFileTest, ReadsLineEndsSplitBetweenChunks) {
  // Lines of 12 bytes after a first line of `shift` characters put every byte of a line, the
  // CR and the LF included, at the 64 KiB boundary for one of the shifts.
  for (std::size_t shift = 0; shift < 12; ++shift) {
    SCOPED_TRACE("shift " + std::to_string(shift));
    std::string bytes = std::string(shift, 'y') + "\r\n";
    std::vector<std::string> lines{std::string(shift, 'y')};
    for (int n = 0; n < 6000; ++n) {
      // Adding 100000 keeps the number at six digits, so a line is 10 characters and CR LF, 12
      // bytes; 6000 of them make 72000 bytes and carry the listing past 65536.
      std::string line = "LINE" + std::to_string(100000 + n);
      bytes += line + "\r\n";
      lines.push_back(line);
    }
    CompareFile file = open(bytes);
    EXPECT_EQ(readAll(file), lines);
  }
}

TEST_F(CompareFileTest, TheEndTestConsumesNothing) {
  CompareFile file = open("AB\r\nCD");
  std::string line;
  // The end test may have to fetch bytes before it can answer, so asking three times must leave
  // them in place for readLine.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(file.atEnd());
  file.readLine(line);
  EXPECT_EQ(line, "AB");
  EXPECT_FALSE(file.atEnd());
  file.readLine(line);
  EXPECT_EQ(line, "CD");
  EXPECT_TRUE(file.atEnd());
}

TEST_F(CompareFileTest, ReusesTheCallersLine) {
  CompareFile file = open("FIRST LINE\r\nSECOND\r\n\r\nTHIRD LINE\r\n");
  std::string line;
  // With the room reserved up front the string has no need to grow, so an unchanged data pointer
  // shows that readLine fills the caller's storage.
  line.reserve(kMaxCompareLine);
  const char* storage = line.data();
  for (const char* expected : {"FIRST LINE", "SECOND", "", "THIRD LINE"}) {
    file.readLine(line);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.data(), storage);
  }
}

TEST_F(CompareFileTest, AReadErrorComesThroughWithoutAStep) {
  CompareFile file = open("ABC\r\n");
  // The fault is set after the open and must still show, because the first read waits for the end
  // test.
  files.failReads(kName, kDiskMediaError, 0);
  try {
    file.atEnd();
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), kDiskMediaError);
    EXPECT_EQ(failure.step(), 0);
  }
}

// Bytes of a listing with everything a line may hold, CR, LF, 00h and 1Ah at every place
// now and then; lines of up to 300 characters, so that some are cut.
std::string randomListing(std::mt19937& random, std::size_t size) {
  // CR and LF stand here twice, so half of the rare draws, on average, are line-end bytes.
  static constexpr char kRare[] = {'\r', '\n', '\0', '\t', '\x01', '\xFF', '\r', '\n'};
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> lineLength(0, 300);
  std::uniform_int_distribution<std::size_t> rare(0, sizeof kRare - 1);
  std::string bytes;
  while (bytes.size() < size) {
    // About nine lines in ten get the regular 39 characters; the others run from 0 to 300, so the
    // cut at 255 comes into play.
    const std::size_t length = percent(random) < 90 ? 39 : lineLength(random);
    for (std::size_t i = 0; i < length; ++i) {
      bytes += percent(random) < 2 ? kRare[rare(random)] : static_cast<char>('A' + i % 26);
    }
    bytes += percent(random) < 95 ? "\r\n" : "\r";
  }
  // The cut to the exact size can fall anywhere, even between a CR and its LF, so a listing may
  // stop without a whole line end.
  return bytes.substr(0, size);
}

// Every line as nextLine hands it, with what it says of the line and of the lines ahead: those
// must come next, as they stood, each with the next split index of its batch.
std::vector<std::string> readAllNext(CompareFile& file) {
  std::vector<std::string> lines;
  std::vector<std::string> expectedAhead;
  std::string spare;
  std::size_t nextIndex = 0;
  while (!file.atEnd()) {
    CompareLine line = file.nextLine(spare);
    // The text is copied at once, so the list keeps its lines whatever nextLine does later with
    // the storage behind the view.
    std::string text(line.text);
    // The cast matters: where char is signed, FFh would be negative and count as a control code.
    EXPECT_EQ(line.holdsControls, std::any_of(text.begin(), text.end(), [](char c) {
                return static_cast<unsigned char>(c) < 32;
              }));
    if (!expectedAhead.empty()) {
      EXPECT_EQ(text, expectedAhead.front());
      EXPECT_EQ(line.splitIndex, nextIndex++);
      expectedAhead.erase(expectedAhead.begin());
    } else if (line.splitIndex != kReadAlone) {
      EXPECT_EQ(line.splitIndex, 0u);  // a batch begins at its first line
      // In a batch of three, for example, the first line has index 0 and two lines are announced;
      // they must then arrive with 1 and 2.
      nextIndex = 1;
    }
    // New announcements are taken once the old ones are used up, so a batch is checked to its last
    // line before another begins.
    if (expectedAhead.empty()) {
      for (std::string_view ahead : file.linesAhead()) expectedAhead.emplace_back(ahead);
    }
    lines.push_back(text);
  }
  return lines;
}

TEST_F(CompareFileTest, LinesHandedAsViewsAreTheLinesReadLineReads) {
  std::mt19937 random(710);
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    const auto ends = run % 2 == 0 ? CompareLineEnds::CarriageReturn : CompareLineEnds::Any;
    // The sizes run from 196608 to 207608 bytes, so a listing fills at least three chunks of 64
    // KiB.
    const std::string bytes = randomListing(random, 3 * 64 * 1024 + 1000 * run);
    CompareFile byViews = open(bytes, ends);
    const std::vector<std::string> viewed = readAllNext(byViews);
    CompareFile copied = open(bytes, ends);
    EXPECT_EQ(viewed, readAll(copied));
  }
}

TEST_F(CompareFileTest, LinesHandedAsViewsEndAtTheChunksEdgeAsReadLinesDo) {
  // A line of 39 characters whose end (CR LF, CR alone, LF, 00h) stands at every place around
  // the 64 KiB boundary, after lines that bring it there.
  for (const auto ends : {CompareLineEnds::CarriageReturn, CompareLineEnds::Any}) {
    for (const std::string end : {"\r\n", "\r", "\n", "\n\r", "\0\r\n", "\r\0\n"}) {
      for (std::size_t shift = 0; shift < 300; ++shift) {
        SCOPED_TRACE(::testing::Message() << "end " << ::testing::PrintToString(end)
                                          << ", shift " << shift << ", any line end "
                                          << (ends == CompareLineEnds::Any));
        std::string bytes = std::string(shift, 'y') + "\r\n";
        while (bytes.size() < 64 * 1024 - 200) bytes += std::string(39, 'L') + end;
        bytes += std::string(1000, 'T');
        CompareFile byViews = open(bytes, ends);
        const std::vector<std::string> viewed = readAllNext(byViews);
        CompareFile copied = open(bytes, ends);
        ASSERT_EQ(viewed, readAll(copied));
      }
    }
  }
}

// The lines as line workers read them: the bytes of whole lines taken, at most `most` at a
// time, read by a compare file over them alone; a line where none are taken read by
// nextLine.
std::vector<std::string> readAllInPieces(CompareFile& file, std::size_t most) {
  std::vector<std::string> lines;
  std::string spare;
  while (!file.atEnd()) {
    std::vector<char> piece;
    // No piece is taken when the next line cannot be given whole within the limit. Reading that
    // line with nextLine moves the file forward; without this step the loop would ask for the same
    // piece again.
    if (!file.takeWholeLines(piece, most)) {
      lines.emplace_back(file.nextLine(spare).text);
      continue;
    }
    EXPECT_FALSE(piece.empty());
    EXPECT_LE(piece.size(), most);
    // The piece must be split by the same rule as the file it came from, hence the line-end mode
    // handed along; the bytes themselves move into the new compare file.
    const std::unique_ptr<CompareFile> over =
        CompareFile::overPiece(std::move(piece), file.lineEnds());
    while (!over->atEnd()) lines.emplace_back(over->nextLine(spare).text);
  }
  return lines;
}

TEST_F(CompareFileTest, WholeLinesTakenAndReadApartAreTheLinesReadInTurn) {
  const std::string x255(255, 'x');
  // Line ends that end a line only after what came before them: a CR behind a stored LF, a
  // line end behind 00h or a control code, a line cut at 255 right before its CR LF; a 1Ah.
  const std::vector<std::string> fixed{
      x255 + "\r\nA\r\n" + x255 + "\n" + x255 + "y\r\nB\r\n",
      "AB\n\r\nC\r\n\n\r\nD\nE\r\n",
      "A\0\r\nB\x01\r\nC\t\nD\r\r\nE\r\n",
      "A\r\nB\r\n\x1A" "C\r\nD\r\n",
      "A\r\nBC\x1A" "D\r\n",
  };
  std::mt19937 random(712);
  std::vector<std::string> listings = fixed;
  for (int run = 0; run < 6; ++run) {
    std::string bytes = randomListing(random, 2 * 64 * 1024 + 777 * run);
    // Runs 2 and 5 get a 1Ah at a random place, so pieces must also stop where the data ends.
    if (run % 3 == 2) bytes.insert(random() % bytes.size(), 1, '\x1A');
    listings.push_back(bytes);
  }
  for (const std::string& bytes : listings) {
    for (const auto ends : {CompareLineEnds::CarriageReturn, CompareLineEnds::Any}) {
      CompareFile inTurn = open(bytes, ends);
      const std::vector<std::string> lines = readAll(inTurn);
      // The limits lie on both sides of a usual line: 39 characters and CR LF are 41 bytes, one
      // too many for 40, while 300 has room for several such lines.
      for (const std::size_t most : {1u, 2u, 40u, 300u, 4096u, 65536u}) {
        SCOPED_TRACE(::testing::Message() << "listing of " << bytes.size() << " bytes, any line end "
                                          << (ends == CompareLineEnds::Any) << ", most " << most);
        CompareFile inPieces = open(bytes, ends);
        ASSERT_EQ(readAllInPieces(inPieces, most), lines);
      }
    }
  }
}

// nextLine may already have split a batch of lines ahead. A readLine in between must take the
// first of them not yet handed out, not skip to the text behind the batch.
TEST_F(CompareFileTest, ReadLineBetweenViewsTakesTheLineAfterTheLastOneHanded) {
  std::mt19937 random(711);
  const std::string bytes = randomListing(random, 2 * 64 * 1024);
  CompareFile mixed = open(bytes);
  std::vector<std::string> lines;
  std::string line;
  std::bernoulli_distribution copy(0.3);
  while (!mixed.atEnd()) {
    if (copy(random)) {
      mixed.readLine(line);
    } else {
      // The line also serves as the spare storage, so the view may point into it; the temporary
      // string is complete before the assignment touches the line.
      line = std::string(mixed.nextLine(line).text);
    }
    lines.push_back(line);
  }
  CompareFile copied = open(bytes);
  EXPECT_EQ(lines, readAll(copied));
}

TEST(CompareFileKeyboard, HasNoEndTest) {
  auto keyboard = CompareFile::keyboard();
  try {
    // A loop that asks atEnd before a line, as the helpers above do, therefore cannot run on the
    // keyboard.
    keyboard->atEnd();
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), kIllegalFunctionCall);
    EXPECT_EQ(failure.step(), 0) << "the compare cycle names step 700";
  }
}

TEST(ExpandTabs, PutsTheCharacterAfterATabAtTheNextTabStop) {
  struct Case {
    std::string line;
    std::string expanded;
  };
  // Tab stops lie 8 columns apart, counted from 1, and a tab gives at least one blank. At column 8
  // it gives one, at column 9 eight; in AB and two tabs the first gives 6 and the second 8, 14
  // together.
  const std::vector<Case> cases{
      {"\tX", std::string(8, ' ') + "X"},                    // tab at 1
      {"1234567\tX", "1234567 X"},                          // tab at 8
      {"12345678\tX", "12345678" + std::string(8, ' ') + "X"},  // tab at 9
      {"123456789012345\tX", "123456789012345 X"},          // tab at 16
      {"A\tB\tC", "A       B       C"},
      {"AB\t\tC", "AB" + std::string(14, ' ') + "C"},
      {"\t\t", std::string(16, ' ')},
      {"ABC\t", "ABC     "},
      {"NO TABS", "NO TABS"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The tabs are widened in place, so the constant case is copied first.
    std::string line = c.line;
    expandTabs(line);
    EXPECT_EQ(line, c.expanded);
  }
}

}  // namespace
}  // namespace merv
