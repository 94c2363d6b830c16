/*
 * Builds a record's JSON Schema as text: each property() call appends the key and its schema to
 * one list and, if required, the key to another, and finish() wraps both lists into the object
 * schema.
 */
#include "base/record.h"

namespace base {

void SchemaWriter::property(std::string_view key, std::string_view schema, bool required) {
  // A comma goes before every property but the first, so properties_ stays a valid member list;
  // required_ is joined the same way below.
  if (!properties_.empty()) properties_ += ',';
  append_json_string(properties_, key, JsonStrings::wire);
  properties_ += ':';
  properties_ += schema;
  if (!required) return;
  if (!required_.empty()) required_ += ',';
  append_json_string(required_, key, JsonStrings::wire);
}

std::string SchemaWriter::finish(bool list_empty_required) const {
  std::string schema = R"({"type":"object","properties":{)";
  schema += properties_;
  schema += '}';
  // Members that only some records carry (the rate split's two forms) are
  // listed but not required.
  if (!required_.empty() || list_empty_required) {
    schema += R"(,"required":[)";
    schema += required_;
    schema += ']';
  }
  schema += '}';
  return schema;
}

std::string SchemaWriter::choice_schema(Choices choices) {
  std::string schema;
  JsonWriter json(schema);
  json.begin_object().key("type").string("string").key("enum").begin_array();
  // Each choice becomes one enum entry, in the given order.
  for (std::string_view choice : choices) json.string(choice);
  json.end_array().end_object();
  return schema;
}

}  // namespace base
