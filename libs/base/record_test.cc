#include "base/record.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

namespace {

struct Line {
  std::string name;
  double amount = 0.0;
};

struct Sheet {
  std::string title;
  std::uint64_t count = 0;
  bool done = false;
  std::vector<Line> lines;
  const double* discount = nullptr;  // only some sheets have one
};

template <typename Visitor>
void describe(Visitor& v, const Line& line) {
  v.text("name", line.name);
  v.number("amount", line.amount);
}

template <typename Visitor>
void describe(Visitor& v, const Sheet& sheet) {
  v.text("title", sheet.title);
  v.integer("count", sheet.count);
  v.boolean("done", sheet.done);
  v.list("lines", sheet.lines);
  v.optional_number("discount", sheet.discount);
}

// One describe() gives the record and its schema, field for field.
TEST(Record, OneDescriptionWritesTheRecordAndItsSchema) {
  const double discount = 2.5;
  Sheet sheet{.title = "A \"B\"",
              .count = 2,
              .done = true,
              .lines = {{"x", 1.25}, {"y", std::numeric_limits<double>::infinity()}},
              .discount = &discount};
  EXPECT_EQ(R"({"title":"A \"B\"","count":2,"done":true,"lines":[{"name":"x","amount":1.25},)"
            R"({"name":"y","amount":null}],"discount":2.5})",
            record_json(sheet));
  sheet.discount = nullptr;
  sheet.lines.clear();
  EXPECT_EQ(R"({"title":"A \"B\"","count":2,"done":true,"lines":[]})", record_json(sheet));

  // A number may be null, which validators read without warnings as anyOf;
  // the optional member is listed but not required.
  const std::string number = R"({"anyOf":[{"type":"number"},{"type":"null"}]})";
  EXPECT_EQ(R"({"type":"object","properties":{"title":{"type":"string"},)"
            R"("count":{"type":"integer"},"done":{"type":"boolean"},)"
            R"("lines":{"type":"array","items":{"type":"object","properties":{)"
            R"("name":{"type":"string"},"amount":)" +
                number + R"(},"required":["name","amount"]}},"discount":)" + number +
                R"(},"required":["title","count","done","lines"]})",
            record_schema<Sheet>());
}

constexpr std::string_view kStates[] = {"open", "closed"};

struct Entry {
  std::string_view kind = "open";
  std::optional<std::string_view> note;  // null when there is none
  std::optional<std::uint64_t> code;     // null when there is none
};

template <typename Visitor>
void describe(Visitor& v, const Entry& entry) {
  v.choice("kind", entry.kind, kStates);
  v.nullable_text("note", entry.note);
  v.nullable_integer("code", entry.code);
}

struct Ledger {
  Entry head;
  std::vector<std::string> tags;
  std::optional<std::string_view> owner;  // only some ledgers have one
  std::optional<std::string_view> state;  // likewise
};

template <typename Visitor>
void describe(Visitor& v, const Ledger& ledger) {
  v.object("head", ledger.head);
  v.texts("tags", ledger.tags);
  v.optional_text("owner", ledger.owner);
  v.optional_choice("state", ledger.state, kStates);
}

// A record that opens with another's description extends it.
struct SignedLedger {
  Ledger ledger;
  bool signed_off = false;
};

template <typename Visitor>
void describe(Visitor& v, const SignedLedger& r) {
  describe(v, r.ledger);
  v.boolean("signed_off", r.signed_off);
}

// Choices, nullable and optional members, texts and nested objects: each
// kind as the record writes it and as its schema declares it.
TEST(Record, EveryKindOfFieldWritesAndDeclaresItself) {
  struct Case {
    std::string expected;
    SignedLedger record;
  };
  const Case cases[] = {
      {R"({"head":{"kind":"open","note":null,"code":null},"tags":[],"signed_off":false})", {}},
      {R"({"head":{"kind":"closed","note":"a\nb","code":2176},"tags":["x","y"],)"
       R"("owner":"me","state":"open","signed_off":true})",
       {{{"closed", "a\nb", 2176}, {"x", "y"}, "me", "open"}, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, record_json(c.record));

  EXPECT_EQ(
      R"({"type":"object","properties":{"head":{"type":"object","properties":{)"
      R"("kind":{"type":"string","enum":["open","closed"]},)"
      R"("note":{"anyOf":[{"type":"string"},{"type":"null"}]},)"
      R"("code":{"anyOf":[{"type":"integer"},{"type":"null"}]}},)"
      R"("required":["kind","note","code"]},)"
      R"("tags":{"type":"array","items":{"type":"string"}},"owner":{"type":"string"},)"
      R"("state":{"type":"string","enum":["open","closed"]},"signed_off":{"type":"boolean"}},)"
      R"("required":["head","tags","signed_off"]})",
      record_schema<SignedLedger>());
}

// Strings take the form the writer is given: the tool server's or the
// e-invoice documents'.
TEST(Record, WritesStringsInTheFormItIsGiven) {
  const Entry entry{"open", "\b\f\xff", std::nullopt};
  EXPECT_EQ("{\"kind\":\"open\",\"note\":\"\\b\\f\xEF\xBF\xBD\",\"code\":null}",
            record_json(entry));
  EXPECT_EQ("{\"kind\":\"open\",\"note\":\"\\u0008\\u000c\xff\",\"code\":null}",
            record_json(entry, JsonStrings::document));
}

// A describe of its own kind builds on property() and finish(); only it
// may list an empty "required".
TEST(SchemaWriter, ListsAnEmptyRequiredOnlyWhenAsked) {
  SchemaWriter schema;
  schema.property("a", R"({"type":"object"})", false);
  EXPECT_EQ(R"({"type":"object","properties":{"a":{"type":"object"}}})", schema.finish());
  EXPECT_EQ(R"({"type":"object","properties":{"a":{"type":"object"}},"required":[]})",
            schema.finish(/*list_empty_required=*/true));
}

}  // namespace

}  // namespace base
