// The network loaders, the start-up load, the "Use NNUE" switch and the
// converter from "network.txt" to "velmora.nn".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/settings.h"
#include "eval/evaluate.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "tests/support/engine_setup.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh empty working directory and puts the engine's
// network back to the compiled-in image afterwards.
class NetworkFilesTest : public testing::Test {
 protected:
  // The directory must exist and the old one be remembered before chdir. A failed assertion here
  // skips the test body, but TearDown still runs.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-nn-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    directory_ = buffer.data();
    previous_directory_ = fs::current_path();
    ASSERT_EQ(chdir(directory_.c_str()), 0);
  }
  void TearDown() override {
    // A test that leaves early may still have the directory at mode 0500, in which its entries
    // could not be deleted.
    chmod(directory_.c_str(), 0700);
    // Leaves the directory before it is deleted, so the process does not stay in a removed working
    // directory.
    EXPECT_EQ(chdir(previous_directory_.c_str()), 0);
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up does not fail the test.
    fs::remove_all(directory_, ignored);
    // The network, its ready flag and the switch are globals that tests overwrite, so all three
    // are set back for the next test in the process.
    restore_builtin_network();
    network_not_ready = 0;
    use_nn = 1;
  }

  std::string directory_;
  fs::path previous_directory_;
};

// The ASSERT macros need a function returning void and leave only this helper. After a failure the
// calling test goes on, with the failure recorded. The result of fclose is checked because
// buffered data may only reach the file there.
void write_bytes(const char* path, const void* data, size_t size) {
  FILE* file = fopen(path, "wb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(fwrite(data, 1, size, file), size);
  ASSERT_EQ(fclose(file), 0);
}

// A file that cannot be opened gives an empty vector, the same result as an empty file.
std::vector<unsigned char> read_bytes(const char* path) {
  std::vector<unsigned char> bytes;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return bytes;
  // Must be int, not char: the byte 0xFF has to stay distinct from EOF.
  int c;
  while ((c = getc(file)) != EOF) bytes.push_back((unsigned char)c);
  fclose(file);
  return bytes;
}

bool image_is_zero() {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&network_image);
  for (size_t i = 0; i < nn_image_size; ++i)
    if (p[i] != 0) return false;
  return true;
}

// Small deterministic generator for test images.
struct test_random {
  // The seed is the starting state, so equal seeds give equal images. The multiplication wraps
  // modulo 2^64, which is well defined for unsigned types.
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Drops the low 33 bits, the weaker ones in a generator of this kind, and keeps the upper 31.
    return (uint32_t)(state >> 33);
  }
  // For example, a remainder of 0 gives -128, 128 gives 0 and 255 gives 127.
  int value() { return (int)(next() % 256) - 128; }  // -128..127
};

// An image of the given byte size whose texts are zero padded, with every
// parameter in -128..127 and the spare byte 0; bytes past the image are 0xEE.
std::vector<unsigned char> make_image_bytes(const char* name, const char* author, size_t size, uint64_t seed) {
  // The buffer is never smaller than a whole image, so the fields can be filled even when a
  // shorter result is wanted; the resize at the end cuts it. With size nn_image_size + 5 the last
  // five bytes stay 0xEE, with size 0 the result is empty.
  std::vector<unsigned char> bytes(size < nn_image_size ? nn_image_size : size, 0xEE);
  nn_image* image = reinterpret_cast<nn_image*>(bytes.data());
  // Clears the text padding and the spare byte too, because the tests compare whole images byte by
  // byte.
  memset(image, 0, nn_image_size);
  snprintf(image->name, sizeof(image->name), "%s", name);
  snprintf(image->author, sizeof(image->author), "%s", author);
  test_random random{seed};
  // The 16-bit fields also get values in -128..127 only, since the converter refuses others: its
  // error cases include 128 in W0 and -129 in B2. The order of these loops fixes which parameter
  // gets which random value.
  for (auto& row : image->W0)
    for (auto& w : row) w = (int16_t)random.value();
  for (auto& b : image->B0) b = (int16_t)random.value();
  for (auto& row : image->W1)
    for (auto& w : row) w = (int8_t)random.value();
  for (auto& b : image->B1) b = (int8_t)random.value();
  for (auto& w : image->W2) w = (int8_t)random.value();
  image->B2 = (int8_t)random.value();
  bytes.resize(size);
  return bytes;
}

std::string builtin_memory_line() {
  char line[1024];
  // The precision limits each text to 256 bytes, so a field without terminator is not read past
  // that length. Both texts and the fixed words fit well within 1024 bytes.
  snprintf(line, sizeof(line), "info debug NN memory load: %.256s by %.256s\n", builtin_network_image.name,
           builtin_network_image.author);
  return line;
}

// ---------------------------------------------------------------------------
// Loaders

TEST_F(NetworkFilesTest, CompiledInImageIsNamed) {
  // Pins the exact name, so this string has to change together with the compiled-in network.
  EXPECT_STREQ(builtin_network_image.name, "750-s_eval-65");
  EXPECT_EQ(builtin_network_image.spare, 0);
}

TEST_F(NetworkFilesTest, StartUpWithoutFileTakesCompiledInImage) {
  // Fills the image with a pattern so that a load which copies nothing cannot pass the comparison
  // below. The working directory is empty, so there is no "velmora.nn" to find.
  memset(&network_image, 0x33, nn_image_size);
  network_not_ready = 1;
  testing::internal::CaptureStdout();
  load_network();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), builtin_memory_line());
  EXPECT_EQ(network_not_ready, 0);
  EXPECT_EQ(memcmp(&network_image, &builtin_network_image, nn_image_size), 0);
}

// One file length and whether a file of that length must be taken as a network.
struct file_length_case {
  size_t size;
  bool accepted;
};

// The file fixture supplies the private directory and the clean-up, the parameter interface
// supplies GetParam.
class NetworkFileLengthTest : public NetworkFilesTest, public testing::WithParamInterface<file_length_case> {};

// The file wins over the compiled-in image only when it holds a whole image;
// anything after the image is ignored.
TEST_P(NetworkFileLengthTest, FileUsedOnlyWhenWhole) {
  const file_length_case c = GetParam();
  std::vector<unsigned char> bytes = make_image_bytes("file net", "file author", c.size, 7);
  write_bytes("velmora.nn", bytes.data(), bytes.size());

  // The loader is first called directly: a file that is too short gives -1 and prints nothing. The
  // same file is then offered to load_network, which must end with a usable network in either
  // case.
  testing::internal::CaptureStdout();
  int result = nn_load("velmora.nn");
  std::string direct_output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, c.accepted ? 0 : -1);
  EXPECT_EQ(direct_output, c.accepted ? "info debug NN infos : file net by file author\n" : "");

  network_not_ready = 1;
  testing::internal::CaptureStdout();
  load_network();
  std::string start_up_output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(network_not_ready, 0);
  if (c.accepted) {
    EXPECT_EQ(start_up_output, "info debug NN infos : file net by file author\n");
    // Compares the image part only; in the case that is one byte longer, the extra 0xEE is left
    // out.
    EXPECT_EQ(memcmp(&network_image, bytes.data(), nn_image_size), 0);
  } else {
    EXPECT_EQ(start_up_output, builtin_memory_line());
    EXPECT_EQ(memcmp(&network_image, &builtin_network_image, nn_image_size), 0);
  }
}

// Covers an empty file and the lengths just below, at and just above a whole image.
INSTANTIATE_TEST_SUITE_P(Lengths, NetworkFileLengthTest,
                         testing::Values(file_length_case{0, false}, file_length_case{nn_image_size - 1, false},
                                         file_length_case{nn_image_size, true},
                                         file_length_case{nn_image_size + 1, true}),
                         [](const testing::TestParamInfo<file_length_case>& info) {
                           // The length is the test name suffix, so no two cases may have the same
                           // length.
                           return "bytes_" + std::to_string(info.param.size);
                         });

TEST_F(NetworkFilesTest, MissingFileLeavesImageZeroed) {
  memset(&network_image, 0x33, nn_image_size);
  testing::internal::CaptureStdout();
  // A failed load does not keep the earlier network: the 0x33 pattern is gone and the image is all
  // zero. A caller therefore has to load something else before evaluating with it, as load_network
  // does with the compiled-in image.
  EXPECT_EQ(nn_load("no-such-file.nn"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(image_is_zero());
  EXPECT_EQ(nn_load(nullptr), -1);
}

TEST_F(NetworkFilesTest, MemoryLoadNeedsWholeImage) {
  std::vector<unsigned char> bytes = make_image_bytes("memory net", "memory author", nn_image_size + 5, 9);

  memset(&network_image, 0x33, nn_image_size);
  testing::internal::CaptureStdout();
  // The buffer itself is long enough; only the length passed in is one byte short, so the refusal
  // must come from that argument.
  EXPECT_EQ(nn_load_from_memory(bytes.data(), nn_image_size - 1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(image_is_zero());

  // The call before left zeros, so the pattern is written again to show that the null case clears
  // the image by itself.
  memset(&network_image, 0x33, nn_image_size);
  EXPECT_EQ(nn_load_from_memory(nullptr, nn_image_size), -1);
  EXPECT_TRUE(image_is_zero());

  testing::internal::CaptureStdout();
  // Here the length is five bytes more than an image, which is accepted; the surplus is ignored as
  // it is for files.
  EXPECT_EQ(nn_load_from_memory(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "info debug NN memory load: memory net by memory author\n");
  EXPECT_EQ(memcmp(&network_image, bytes.data(), nn_image_size), 0);
}

// Name and author fields filled to the last byte carry no terminator; the
// loading lines must stop at the field ends instead of running on into the
// weights.
TEST_F(NetworkFilesTest, UnterminatedTextsPrintedWithinTheirFields) {
  std::vector<unsigned char> bytes = make_image_bytes("", "", nn_image_size, 11);
  nn_image* image = reinterpret_cast<nn_image*>(bytes.data());
  memset(image->name, 'n', sizeof(image->name));
  memset(image->author, 'a', sizeof(image->author));
  // Random weights may begin with a zero byte, which would end an overrunning print early and hide
  // it. With these letters an overrun into W0 shows up in the output.
  memset(image->W0, 'w', 64);
  const std::string names = std::string(256, 'n') + " by " + std::string(256, 'a') + "\n";

  write_bytes("velmora.nn", bytes.data(), bytes.size());
  testing::internal::CaptureStdout();
  EXPECT_EQ(nn_load("velmora.nn"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "info debug NN infos : " + names);

  testing::internal::CaptureStdout();
  EXPECT_EQ(nn_load_from_memory(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "info debug NN memory load: " + names);
}

// ---------------------------------------------------------------------------
// "Use NNUE"

TEST_F(NetworkFilesTest, SwitchingOffKeepsTheNetwork) {
  std::vector<unsigned char> bytes = make_image_bytes("kept", "kept", nn_image_size, 13);
  // The image is put in place without a loader, so the ready flag has to be set by hand.
  memcpy(&network_image, bytes.data(), nn_image_size);
  network_not_ready = 0;
  use_nn = 1;
  testing::internal::CaptureStdout();
  set_use_nnue(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "info string VELMORA HCE eval will be used\n");
  EXPECT_EQ(use_nn, 0);
  EXPECT_EQ(network_not_ready, 0);
  EXPECT_EQ(memcmp(&network_image, bytes.data(), nn_image_size), 0);
}

TEST_F(NetworkFilesTest, SwitchingOnBeforeAnyLoadTakesCompiledInImage) {
  // A file is present but this path must not look for it.
  std::vector<unsigned char> bytes = make_image_bytes("file net", "file author", nn_image_size, 15);
  write_bytes("velmora.nn", bytes.data(), bytes.size());
  // Sets the state before any load: image empty, flag raised, switch off. The raised flag is what
  // sets this test apart from the next one, where switching on loads nothing.
  memset(&network_image, 0, nn_image_size);
  network_not_ready = 1;
  use_nn = 0;
  testing::internal::CaptureStdout();
  set_use_nnue(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            builtin_memory_line() + "info string VELMORA NN eval will be used\n");
  EXPECT_EQ(use_nn, 1);
  EXPECT_EQ(network_not_ready, 0);
  EXPECT_EQ(memcmp(&network_image, &builtin_network_image, nn_image_size), 0);
  // Switching on must also leave an accumulator stack in place, with the current entry at its
  // bottom.
  ASSERT_NE(accumulator_stack, nullptr);
  EXPECT_EQ(current_accumulator, accumulator_stack);
}

TEST_F(NetworkFilesTest, SwitchingOnWithNetworkInPlaceChangesOnlyTheFlag) {
  std::vector<unsigned char> bytes = make_image_bytes("kept", "kept", nn_image_size, 17);
  memcpy(&network_image, bytes.data(), nn_image_size);
  network_not_ready = 0;
  allocate_accumulator_stack();
  // Moves the current entry on by one, so that a stack reset inside set_use_nnue would be noticed
  // in the pointer comparison below.
  ++current_accumulator;
  nn_accumulator* position = current_accumulator;
  use_nn = 0;
  testing::internal::CaptureStdout();
  set_use_nnue(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "info string VELMORA NN eval will be used\n");
  EXPECT_EQ(use_nn, 1);
  EXPECT_EQ(current_accumulator, position);
  EXPECT_EQ(memcmp(&network_image, bytes.data(), nn_image_size), 0);
  // The pointer was moved by hand above, so the test resets the stack itself.
  reset_accumulator_stack();
}

// ---------------------------------------------------------------------------
// Converter

constexpr int w0_start = 0;
constexpr int b0_start = nn_inputs * nn_hidden;
constexpr int w1_start = b0_start + nn_hidden;
constexpr int b1_start = w1_start + nn_layer2 * 2 * nn_hidden;
constexpr int w2_start = b1_start + nn_layer2;
constexpr int b2_start = w2_start + nn_layer2;
// Ties the block sizes to the engine's own count; B2 is a single value, hence the 1. The header
// and the expected messages spell the count out as 853057 and do not follow a change of the
// network's dimensions.
static_assert(b2_start + 1 == nn_parameter_count, "value count");

// The value lines of an image in the order of the text form, kept as one
// text with the offset of every line. Some lines carry leading white space
// or trailing text, which the reader skips.
struct value_lines {
  std::string text;
  // Line i covers the bytes from starts[i] up to starts[i + 1]. The extra last entry is the end of
  // the text, so this also holds for the last line.
  std::vector<size_t> starts;  // nn_parameter_count + 1 entries
};

value_lines make_value_lines(const nn_image& image, const char* line_end) {
  value_lines lines;
  // Reserves 5 MiB up front to avoid repeated copying while hundreds of thousands of short lines
  // are added. It is no limit.
  lines.text.reserve(5u << 20);
  lines.starts.reserve(nn_parameter_count + 1);
  int index = 0;
  auto add = [&](int value) {
    lines.starts.push_back(lines.text.size());
    char line[32];
    // The form depends on the line index modulo 5. The value -7 becomes "  -7" at index 1, a tab
    // followed by "-7 // note" at index 3, and plain "-7" at indexes 0, 2 and 4.
    switch (index++ % 5) {
      case 1: snprintf(line, sizeof(line), "  %d", value); break;
      case 3: snprintf(line, sizeof(line), "\t%d // note", value); break;
      default: snprintf(line, sizeof(line), "%d", value); break;
    }
    lines.text += line;
    lines.text += line_end;
  };
  for (int h = 0; h < nn_hidden; ++h)
    for (int f = 0; f < nn_inputs; ++f) add(image.W0[f][h]);
  for (int h = 0; h < nn_hidden; ++h) add(image.B0[h]);
  for (int j = 0; j < nn_layer2; ++j)
    for (int k = 0; k < 2 * nn_hidden; ++k) add(image.W1[j][k]);
  for (int j = 0; j < nn_layer2; ++j) add(image.B1[j]);
  for (int j = 0; j < nn_layer2; ++j) add(image.W2[j]);
  add(image.B2);
  lines.starts.push_back(lines.text.size());
  return lines;
}

const std::vector<unsigned char>& reference_image() {
  // Built on first use and then shared by the converter tests, which must not change it.
  static const std::vector<unsigned char> bytes =
      make_image_bytes("converter net", "converter author", nn_image_size, 21);
  return bytes;
}

const value_lines& reference_values() {
  // Formatting every parameter is costly, so the text is made once and the variants are cut out of
  // it.
  static const value_lines lines = make_value_lines(*reinterpret_cast<const nn_image*>(reference_image().data()), "\n");
  return lines;
}

// How a test's "network.txt" differs from the one of the reference image.
struct text_variant {
  // Name and author must match those in reference_image, or the round trip would not give
  // identical bytes.
  std::string head = "name=converter net\nauthor=converter author\nparameters=853057\n";
  // Lines are dropped from the end: a smaller number keeps that many lines from the start.
  int values = nn_parameter_count;  // value lines written
  // A negative index means that no line is replaced.
  int replaced = -1;                // value line replaced by replacement
  std::string replacement;
};

void write_network_text(const text_variant& variant) {
  const value_lines& lines = reference_values();
  std::string text = variant.head;
  if (variant.replaced >= 0) {
    // Copies the lines before the replaced one, then the replacement, then the rest up to the
    // requested count. The replaced index must be below that count, or the unsigned length would
    // wrap. When the last line, b2_start, is replaced in a full text, the remaining length is 0.
    text.append(lines.text, 0, lines.starts[variant.replaced]);
    text += variant.replacement;
    text.append(lines.text, lines.starts[variant.replaced + 1],
                lines.starts[variant.values] - lines.starts[variant.replaced + 1]);
  } else {
    text.append(lines.text, 0, lines.starts[variant.values]);
  }
  write_bytes("network.txt", text.data(), text.size());
}

const char conversion_line[] = "info debug NN file : conversion...\n";
const char counts_lines[] =
    "info debug NN file : 853057 loaded parameters\n"
    "info debug NN file : 853057 expected parameters\n";

TEST_F(NetworkFilesTest, ConvertRoundTripsAnImage) {
  write_network_text(text_variant{});
  // Another seed and other texts make this image differ from the converted one, so a converter
  // that used network_image as its work area would be caught.
  std::vector<unsigned char> in_use = make_image_bytes("in use", "in use", nn_image_size, 23);
  memcpy(&network_image, in_use.data(), nn_image_size);

  testing::internal::CaptureStdout();
  EXPECT_EQ(nn_convert(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(conversion_line) + counts_lines);
  // Compares the whole file, including the zero padding after the texts and the spare byte, not
  // just the parameters.
  EXPECT_TRUE(read_bytes("velmora.nn") == reference_image());
  EXPECT_FALSE(fs::exists("velmora.nn.tmp"));
  EXPECT_EQ(memcmp(&network_image, in_use.data(), nn_image_size), 0) << "image in use was touched";
}

TEST_F(NetworkFilesTest, ConvertReadsCrLfLineEnds) {
  const nn_image& image = *reinterpret_cast<const nn_image*>(reference_image().data());
  value_lines lines = make_value_lines(image, "\r\n");
  // The header gets the same line ends, so a carriage return kept in the name or author would show
  // up as a differing byte.
  std::string text = "name=converter net\r\nauthor=converter author\r\nparameters=853057\r\n" + lines.text;
  write_bytes("network.txt", text.data(), text.size());
  testing::internal::CaptureStdout();
  EXPECT_EQ(nn_convert(), 0);
  // The text is not needed, but the capture has to be ended before another one can start.
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(read_bytes("velmora.nn") == reference_image());
}

TEST_F(NetworkFilesTest, ConvertReplacesAnOlderFile) {
  // Starts with a three-byte file in place, which the new image must replace completely.
  write_bytes("velmora.nn", "old", 3);
  write_network_text(text_variant{});
  testing::internal::CaptureStdout();
  EXPECT_EQ(nn_convert(), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(read_bytes("velmora.nn") == reference_image());
}

// When file_present is false no "network.txt" is written and the variant is not used.
struct convert_error_case {
  const char* label;
  bool file_present;
  text_variant variant;
  std::string expected;  // output after the conversion line
};

std::string parse_error(const char* part) {
  return std::string("info debug NN file : ERROR while parsing '") + part + "'\n";
}

// Changes the header only; all value lines still follow. With an empty head, the first line the
// converter reads is therefore a value.
text_variant with_head(const std::string& head) {
  text_variant v;
  v.head = head;
  return v;
}
// Keeps the header and the first lines of the values. truncated(w1_start - 1), for example, leaves
// W0 complete and B0 without its last value.
text_variant truncated(int values) {
  text_variant v;
  v.values = values;
  return v;
}
// The text takes the place of a whole line including its end, so it must bring its own newline.
text_variant replaced(int index, const char* text) {
  text_variant v;
  v.replaced = index;
  v.replacement = text;
  return v;
}

std::vector<convert_error_case> convert_error_cases() {
  // The line has 305 characters. The first 255 hold "name=" and 250 letters and are accepted as
  // the name; the other 50 letters are then read where "author=" is expected, so the error names
  // the author.
  const std::string long_name = "name=" + std::string(300, 'x') + "\n";
  // Each message names the first part that cannot be read. The last case parses completely and
  // fails only when the counts are compared, so both count lines come before its error.
  return {
      {"missing file", false, {}, "info debug NN file : ERROR while opening 'network.txt'\n"},
      {"empty file", true, with_head(""), parse_error("name")},
      {"empty name", true, with_head("name=\nauthor=a\nparameters=853057\n"), parse_error("name")},
      {"wrong name key", true, with_head("title=n\nauthor=a\nparameters=853057\n"), parse_error("name")},
      // A line longer than 255 characters continues as the next line.
      {"name too long", true, with_head(long_name + "author=a\nparameters=853057\n"), parse_error("author")},
      {"empty author", true, with_head("name=n\nauthor=\nparameters=853057\n"), parse_error("author")},
      {"missing author", true, with_head("name=n\nparameters=853057\n"), parse_error("author")},
      {"count not a number", true, with_head("name=n\nauthor=a\nparameters=many\n"), parse_error("parameters")},
      {"count missing", true, with_head("name=n\nauthor=a\n"), parse_error("parameters")},
      {"W0 one short", true, truncated(b0_start - 1), parse_error("W0")},
      {"B0 one short", true, truncated(w1_start - 1), parse_error("B0")},
      {"W1 one short", true, truncated(b1_start - 1), parse_error("W1")},
      {"B1 one short", true, truncated(w2_start - 1), parse_error("B1")},
      {"W2 one short", true, truncated(b2_start - 1), parse_error("W2")},
      {"B2 missing", true, truncated(b2_start), parse_error("B2")},
      {"W0 value above range", true, replaced(w0_start + 5, "128\n"), parse_error("W0")},
      {"B0 blank line", true, replaced(b0_start + 3, "\n"), parse_error("B0")},
      {"W1 not a number", true, replaced(w1_start + 100, "x1\n"), parse_error("W1")},
      {"B2 value below range", true, replaced(b2_start, "-129\n"), parse_error("B2")},
      {"count differs", true, with_head("name=converter net\nauthor=converter author\nparameters=853056\n"),
       "info debug NN file : 853057 loaded parameters\n"
       "info debug NN file : 853056 expected parameters\n"
       "info debug NN file : ERROR 'loaded' and 'expected' values differ\n"},
  };
}

class NetworkConvertErrorTest : public NetworkFilesTest, public testing::WithParamInterface<convert_error_case> {};

TEST_P(NetworkConvertErrorTest, FailsWithItsMessageAndWritesNothing) {
  const convert_error_case& c = GetParam();
  if (c.file_present) write_network_text(c.variant);
  testing::internal::CaptureStdout();
  EXPECT_EQ(nn_convert(), -1);
  // The conversion line is printed before the input is opened, so it is expected even when the
  // file is missing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), conversion_line + c.expected);
  EXPECT_FALSE(fs::exists("velmora.nn"));
  EXPECT_FALSE(fs::exists("velmora.nn.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkConvertErrorTest, testing::ValuesIn(convert_error_cases()),
                         [](const testing::TestParamInfo<convert_error_case>& info) {
                           // The labels contain spaces, which gtest does not allow in test names,
                           // so they are converted first.
                           return test_case_name(info.param.label);
                         });

// A save that fails at any step (create, write, close, rename) reports the
// failure and leaves neither a truncated "velmora.nn" nor a temporary file;
// an older "velmora.nn" stays as it was.
enum class save_obstacle { temporary_is_directory, disk_full, target_is_directory, read_only_directory };

const char* const obstacle_names[] = {"temporary_is_directory", "disk_full", "target_is_directory",
                                      "read_only_directory"};

class NetworkConvertSaveTest : public NetworkFilesTest, public testing::WithParamInterface<save_obstacle> {};

TEST_P(NetworkConvertSaveTest, FailedSaveLeavesNoNetworkFile) {
  const save_obstacle obstacle = GetParam();
  // Must come before the obstacle is set up: once the directory is read-only, the input could no
  // longer be created.
  write_network_text(text_variant{});
  bool old_file = false;
  switch (obstacle) {
    case save_obstacle::temporary_is_directory:
      write_bytes("velmora.nn", "old", 3);
      old_file = true;
      // A directory under the temporary name cannot be opened for writing, so the save fails at
      // its first step.
      ASSERT_EQ(mkdir("velmora.nn.tmp", 0700), 0);
      break;
    case save_obstacle::disk_full:
      if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
      // Opening /dev/full works but writing to it reports a full disk, so the error appears during
      // the write or when buffered data is flushed at close.
      ASSERT_EQ(symlink("/dev/full", "velmora.nn.tmp"), 0);
      break;
    // The temporary file can be written here; the failure comes at the end, because a plain file
    // cannot be renamed over a directory.
    case save_obstacle::target_is_directory: ASSERT_EQ(mkdir("velmora.nn", 0700), 0); break;
    case save_obstacle::read_only_directory:
      if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
      // Without write permission on the directory the temporary file cannot be created. Root is
      // not held back by this, hence the skip above.
      ASSERT_EQ(chmod(".", 0500), 0);
      break;
  }

  testing::internal::CaptureStdout();
  EXPECT_EQ(nn_convert(), -1);
  // Parsing succeeds in these cases, so both count lines are printed before the save error.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string(conversion_line) + counts_lines + "info debug NN file : ERROR while saving network\n");
  // Gives write permission back once the conversion is done; this changes nothing for the other
  // obstacles.
  chmod(".", 0700);

  switch (obstacle) {
    case save_obstacle::temporary_is_directory:
      EXPECT_TRUE(fs::is_directory("velmora.nn.tmp")) << "a directory that was not ours was removed";
      break;
    case save_obstacle::target_is_directory:
      EXPECT_TRUE(fs::is_directory("velmora.nn"));
      // symlink_status looks at the entry itself and does not follow it, so a link left under the
      // temporary name is found whatever it points to.
      EXPECT_FALSE(fs::exists(fs::symlink_status("velmora.nn.tmp")));
      break;
    // Covers the full disk and the read-only directory, where no network file existed before and
    // none may appear.
    default:
      EXPECT_FALSE(fs::exists(fs::symlink_status("velmora.nn.tmp")));
      EXPECT_FALSE(fs::exists("velmora.nn"));
      break;
  }
  if (old_file) {
    std::vector<unsigned char> expected = {'o', 'l', 'd'};
    // The old content must survive byte for byte, which shows that the target is not opened or cut
    // before the new file is complete.
    EXPECT_TRUE(read_bytes("velmora.nn") == expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, NetworkConvertSaveTest,
                         testing::Values(save_obstacle::temporary_is_directory, save_obstacle::disk_full,
                                         save_obstacle::target_is_directory, save_obstacle::read_only_directory),
                         [](const testing::TestParamInfo<save_obstacle>& info) {
                           return std::string(obstacle_names[(int)info.param]);
                         });

}  // namespace
