#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_writer.h"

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

class RecordWriter {
 public:
  explicit RecordWriter(std::string& out) : json_(out) {}

  void text(std::string_view key, std::string_view value) { json_.key(key).string(value); }
  void integer(std::string_view key, std::uint64_t value) { json_.key(key).integer(value); }
  void number(std::string_view key, double value) { json_.key(key).number(value); }
  void boolean(std::string_view key, bool value) { json_.key(key).boolean(value); }
  // A member only some records have: written when `value` is not null.
  void optional_number(std::string_view key, const double* value) {
    if (value != nullptr) number(key, *value);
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
// in their order, all required but the optional ones.
class SchemaWriter {
 public:
  void text(std::string_view key, std::string_view) { property(key, R"({"type":"string"})"); }
  void integer(std::string_view key, std::uint64_t) { property(key, R"({"type":"integer"})"); }
  void number(std::string_view key, double) { property(key, kNullableNumber); }
  void boolean(std::string_view key, bool) { property(key, R"({"type":"boolean"})"); }
  void optional_number(std::string_view key, const double*) {
    property(key, kNullableNumber, false);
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

 private:
  // Validators and hosts read a union of types written as anyOf without
  // portability warnings, unlike a list in "type".
  static constexpr std::string_view kNullableNumber =
      R"({"anyOf":[{"type":"number"},{"type":"null"}]})";

  void property(std::string_view key, std::string_view schema, bool required = true);
  std::string finish() const;

  std::string properties_;
  std::string required_;
};

template <typename Record>
std::string record_json(const Record& record) {
  std::string out;
  RecordWriter(out).write(record);
  return out;
}

// The schema of `Record`, read off the describe() of a default record.
template <typename Record>
std::string record_schema() {
  return SchemaWriter::schema_of(Record{});
}
