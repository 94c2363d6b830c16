#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json_writer.h"

namespace base {

// A record declares its fields once, in a free function found by argument
// lookup beside the record:
//
//   template <typename Visitor>
//   void describe(Visitor& v, const TdsResult& r) {
//     v.number("tds_amount", r.tds_amount);
//     v.boolean("applies_tds_194q", r.applies_tds_194q);
//   }
//
// That one list writes the record as a JSON object (record_json) and its
// JSON Schema (record_schema), so the tool's structuredContent and its
// outputSchema cannot disagree. Numbers are the engine's doubles, written
// exactly and as null when not finite, so their schema admits null.
//
// The field kinds:
//   text, integer, number, boolean   a member every record has
//   choice                           text that is one of a fixed list (an enum)
//   nullable_text, nullable_integer  a member every record has, null when absent
//   optional_text, optional_choice,  a member only some records have, left out
//   optional_number                  when absent (listed, not required)
//   texts                            an array of strings
//   nullable_json                    JSON text of the given schema, or null
//   object, list                     a nested record, an array of records
// A record may open its describe() with another record's, to extend it.

using Choices = std::span<const std::string_view>;

class RecordWriter {
 public:
  explicit RecordWriter(std::string& out, JsonStrings form = JsonStrings::wire)
      : json_(out, form) {}

  void text(std::string_view key, std::string_view value) { json_.key(key).string(value); }
  void integer(std::string_view key, std::uint64_t value) { json_.key(key).integer(value); }
  void number(std::string_view key, double value) { json_.key(key).number(value); }
  void boolean(std::string_view key, bool value) { json_.key(key).boolean(value); }
  void choice(std::string_view key, std::string_view value, Choices) { text(key, value); }
  void nullable_text(std::string_view key, std::optional<std::string_view> value) {
    json_.key(key);
    value ? json_.string(*value) : json_.null();
  }
  void nullable_integer(std::string_view key, std::optional<std::uint64_t> value) {
    json_.key(key);
    value ? json_.integer(*value) : json_.null();
  }
  // A member only some records have: written when `value` is not null.
  void optional_number(std::string_view key, const double* value) {
    if (value != nullptr) number(key, *value);
  }
  void optional_text(std::string_view key, std::optional<std::string_view> value) {
    if (value) text(key, *value);
  }
  void optional_choice(std::string_view key, std::optional<std::string_view> value, Choices) {
    if (value) text(key, *value);
  }
  void nullable_json(std::string_view key, std::optional<std::string_view> json,
                     std::string (*)()) {
    json_.key(key);
    json ? json_.raw(*json) : json_.null();
  }
  template <typename Texts>
  void texts(std::string_view key, const Texts& values) {
    json_.key(key).begin_array();
    for (const auto& value : values) json_.string(value);
    json_.end_array();
  }
  template <typename Record>
  void object(std::string_view key, const Record& value) {
    json_.key(key);
    write(value);
  }
  template <typename Items>
  void list(std::string_view key, const Items& items) {
    json_.key(key).begin_array();
    for (const auto& item : items) write(item);
    json_.end_array();
  }

  template <typename Record>
  void write(const Record& record) {
    json_.begin_object();
    describe(*this, record);
    json_.end_object();
  }

 private:
  JsonWriter json_;
};

// Writes the schema of a record: an object whose properties are the fields
// in their order, all required but the optional ones. A describe of its own
// kind (the e-invoice document's) builds on property() and finish().
class SchemaWriter {
 public:
  void text(std::string_view key, std::string_view) { property(key, R"({"type":"string"})"); }
  void integer(std::string_view key, std::uint64_t) { property(key, R"({"type":"integer"})"); }
  void number(std::string_view key, double) { property(key, kNullableNumber); }
  void boolean(std::string_view key, bool) { property(key, R"({"type":"boolean"})"); }
  void choice(std::string_view key, std::string_view, Choices choices) {
    property(key, choice_schema(choices));
  }
  void nullable_text(std::string_view key, std::optional<std::string_view>) {
    property(key, R"({"anyOf":[{"type":"string"},{"type":"null"}]})");
  }
  void nullable_integer(std::string_view key, std::optional<std::uint64_t>) {
    property(key, R"({"anyOf":[{"type":"integer"},{"type":"null"}]})");
  }
  void optional_number(std::string_view key, const double*) {
    property(key, kNullableNumber, false);
  }
  void optional_text(std::string_view key, std::optional<std::string_view>) {
    property(key, R"({"type":"string"})", false);
  }
  void optional_choice(std::string_view key, std::optional<std::string_view>, Choices choices) {
    property(key, choice_schema(choices), false);
  }
  void nullable_json(std::string_view key, std::optional<std::string_view>,
                     std::string (*schema)()) {
    property(key, R"({"anyOf":[)" + schema() + R"(,{"type":"null"}]})");
  }
  template <typename Texts>
  void texts(std::string_view key, const Texts&) {
    property(key, R"({"type":"array","items":{"type":"string"}})");
  }
  template <typename Record>
  void object(std::string_view key, const Record& value) {
    property(key, schema_of(value));
  }
  template <typename Items>
  void list(std::string_view key, const Items&) {
    property(key, R"({"type":"array","items":)" + schema_of(typename Items::value_type{}) + "}");
  }

  template <typename Record>
  static std::string schema_of(const Record& record) {
    SchemaWriter schema;
    describe(schema, record);
    return schema.finish();
  }

  // A property whose schema is JSON text already.
  void property(std::string_view key, std::string_view schema, bool required = true);
  // The object's schema. Without `list_empty_required`, an object with no
  // required member has no "required" list.
  std::string finish(bool list_empty_required = false) const;

 private:
  // Validators and hosts read a union of types written as anyOf without
  // portability warnings, unlike a list in "type".
  static constexpr std::string_view kNullableNumber =
      R"({"anyOf":[{"type":"number"},{"type":"null"}]})";

  static std::string choice_schema(Choices choices);

  std::string properties_;
  std::string required_;
};

template <typename Record>
std::string record_json(const Record& record, JsonStrings form = JsonStrings::wire) {
  std::string out;
  RecordWriter(out, form).write(record);
  return out;
}

// The schema of `Record`, read off the describe() of a default record.
template <typename Record>
std::string record_schema() {
  return SchemaWriter::schema_of(Record{});
}

}  // namespace base
