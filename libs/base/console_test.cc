#include "base/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace base {

namespace {

// Nothing that is not text, a character or an integer may be written: a
// double would skip the rounding the reports promise, and a bool would print
// as a control character.
template <class T>
concept Writable = requires(TextOut& out, T value) {
  out << value;
};
static_assert(!Writable<double>);
static_assert(!Writable<float>);
static_assert(!Writable<bool>);
static_assert(Writable<char> && Writable<const char*> && Writable<unsigned char>);

TEST(TextOut, IntegersPrintAsPlainDecimalAtEveryWidth) {
  struct Case {
    std::string expected;
    std::string found;
  };
  const auto text = [](auto value) {
    TextOut out;
    out << value;
    return out.str();
  };
  const Case cases[] = {
      {"0", text(0)},
      {"-1", text(-1)},
      {"42", text(std::uint8_t{42})},
      {"-128", text(std::int8_t{-128})},
      {"65535", text(std::uint16_t{65535})},
      {"-9223372036854775808", text(std::numeric_limits<std::int64_t>::min())},
      {"18446744073709551615", text(std::numeric_limits<std::uint64_t>::max())},
      {"4294967295", text(std::numeric_limits<unsigned>::max())},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.found);
}

TEST(TextOut, KeepsTextCharactersAndNumbersInOrder) {
  TextOut out;
  const std::string owned = "owned";
  out << "literal " << owned << ' ' << std::string_view("view\n") << 7u << '\0' << "✅";
  EXPECT_EQ(std::string("literal owned view\n7\0✅", 24), out.str());
}

TEST(WriteAll, WritesEveryByteOfALargeText) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  std::string text;
  for (int i = 0; text.size() < (1u << 20); ++i) text += std::to_string(i) + '\n';
  EXPECT_EQ(0, write_all(fileno(file), text));
  std::rewind(file);
  std::string back(text.size() + 1, '\0');
  EXPECT_EQ(text.size(), std::fread(back.data(), 1, back.size(), file));
  back.resize(text.size());
  EXPECT_TRUE(back == text);
  std::fclose(file);
}

TEST(WriteAll, ReportsTheErrorOfAFailedWrite) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(ENOSPC, write_all(full, "report\n"));
  ::close(full);

  int ends[2];
  ASSERT_EQ(0, ::pipe(ends));
  ::close(ends[1]);
  EXPECT_EQ(EBADF, write_all(ends[1], "report\n"));
  ::close(ends[0]);

  // Nothing to write is no write at all, even to a descriptor that is closed.
  EXPECT_EQ(0, write_all(ends[1], ""));
}

// A writer told to stop writes up to the end it is given and no further; an
// end at what is done already writes nothing, not even to a closed descriptor.
TEST(WriteAll, StopsWhereItsEndSays) {
  int ends[2];
  ASSERT_EQ(0, ::pipe(ends));
  const WriteEnd first_line = [](std::string_view text, std::size_t) {
    return text.find('\n') + 1;
  };
  EXPECT_EQ(0, write_all(ends[1], "one\ntwo\n", first_line));
  ::close(ends[1]);
  char back[16];
  EXPECT_EQ(4, ::read(ends[0], back, sizeof back));
  EXPECT_EQ("one\n", std::string_view(back, 4));
  ::close(ends[0]);
  const WriteEnd nothing = [](std::string_view, std::size_t done) { return done; };
  EXPECT_EQ(0, write_all(ends[1], "two\n", nothing));
}

}  // namespace

}  // namespace base
