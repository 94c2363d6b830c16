#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pdf {

// How the tokens of an object are set apart. kSpaced puts a space between
// any two tokens but inside the brackets of an array, as a person types
// "<< /Type /Catalog /Pages 2 0 R >>". kCompact puts one only where two
// tokens would run together, "<</Type/Catalog/Pages 2 0 R>>", the smallest
// file a reader takes.
enum class Spacing { kSpaced, kCompact };

// A name as a dictionary's value, and an indirect reference to an object.
struct Name {
  std::string_view text;
};
struct Ref {
  std::size_t object = 0;
};

// A PDF file as it is appended: the header, numbered objects made of tokens,
// and, once the last object is written, the cross-reference table and the
// trailer. Each object's offset is recorded as it begins, so the table is
// written in the same pass and nothing is measured twice.
class Writer {
 public:
  // Objects are numbered 1 to `object_count`; `capacity` is what the whole
  // file is expected to take, so that a long document is not copied as it
  // grows.
  Writer(Spacing spacing, std::size_t object_count, std::size_t capacity);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // "%PDF-" and `version`, then a comment of four high bytes, which tells
  // transfer tools the file is binary.
  void header(std::string_view version);

  // "N 0 obj", the object's value or dictionary, and "endobj".
  void begin_object(std::size_t object);
  void end_object();

  void open_dictionary();
  void close_dictionary();
  void open_array();
  void close_array();
  // `name` without its slash; a character that may not stand in a name as
  // it is goes in as #XX.
  void name(std::string_view name);
  void integer(long long value);
  // A real as append_real writes it.
  void real(double value, int decimals);
  // "N 0 R", every object here being of generation 0.
  void reference(std::size_t object);
  // A dictionary's key (a name) with its value.
  void entry(std::string_view key, Name value);
  void entry(std::string_view key, long long value);
  void entry(std::string_view key, Ref value);
  // A literal string whose unpartnered parentheses and backslashes are
  // escaped.
  void literal_string(std::string_view text);

  // Closes the dictionary opened for a stream with its /Length (and
  // /Filter, where `filter` names one) and writes `data` as the stream;
  // end_object() follows.
  void stream(std::string_view data, std::string_view filter = {});
  void stream(const std::vector<std::uint8_t>& data, std::string_view filter = {});

  // The cross-reference table of every object, the trailer naming `root`
  // as the catalog, and where the table starts. The writer is spent after.
  std::vector<std::uint8_t> finish(std::size_t root);

 private:
  // Bytes gather in `pending_` and go to `bytes_` in blocks: a token is a
  // few bytes, and growing a vector by each of them would cost more than
  // writing the token.
  void append(std::string_view text);
  void put(char c);
  void flush();
  // `text` where it does not fit in what is left of `pending_`.
  void append_block(std::string_view text);
  std::size_t size() const { return bytes_.size() + pending_size_; }
  void append_number(std::size_t value, std::size_t min_digits = 0);
  // Sets a token starting with `first` apart from the one before it.
  void separate(char first);
  // "<<", ">>", "[" or "]", set apart as the spacing has it.
  void delimiter(std::string_view text);

  // A file of few objects, as the gateway's, keeps their offsets in place
  // and takes no allocation for them.
  static constexpr std::size_t kFewObjects = 16;

  Spacing spacing_;
  std::vector<std::uint8_t> bytes_;
  char pending_[512];
  std::size_t pending_size_ = 0;
  std::size_t few_offsets_[kFewObjects] = {};
  std::vector<std::size_t> many_offsets_;
  std::size_t* offsets_;      // of each object, by its number
  std::size_t offset_count_;  // the objects and the free entry 0
  // The last character of the last token, or '\n' where none came yet in
  // this object.
  char last_ = '\n';
};

// The catalog as object `object`: the root of the file, naming its page
// tree `pages` and nothing else.
void write_catalog(Writer& pdf, std::size_t object, std::size_t pages);

}  // namespace pdf
