/*
 * Turns a document into JSON and a JSON Schema by walking the same describe() of each part with
 * two visitors. A part's describe() calls text, number, object, items or raw on its visitor with
 * the member name, the field, its rule and its meaning. DocumentJson writes the values given, then
 * the part's extra members. DocumentSchema writes each member's facts from its rule into a
 * SchemaWriter, recursing into nested parts and items. Both visitors follow the same describe()
 * calls, so written members and schema properties come in the same order.
 */
#include "einvoice/writer.h"

#include "base/json_string.h"
#include "base/json_writer.h"
#include "base/record.h"
#include "einvoice/decimal.h"

using base::JsonStrings;
using base::JsonWriter;
using base::SchemaWriter;

namespace einvoice {
namespace {

// The document as JSON: the members it was given, in the describe()'s order,
// then the members it had beyond the schema, as they were written.
struct DocumentJson {
  // Appends to the caller's string, as set up in append_document_json.
  JsonWriter json;
  // A scratch buffer cleared and reused for each number, so formatting does not allocate a new
  // string per member.
  std::string number_text;

  template <typename Rule>
  void text(std::string_view member, const Text& field, const Rule&, std::string_view) {
    // Members not given are left out entirely, not written as null or empty.
    if (field.given) json.key(member).string(field.value);
  }
  void number(std::string_view member, const Number& field, const NumberRule& rule,
              std::string_view) {
    if (!field.given) return;
    number_text.clear();
    // The last argument is true only for rules with the money number of decimals.
    append_decimal(number_text, field.value, rule.decimals, rule.decimals == kMoneyDecimals);
    json.key(member).number_text(number_text);
  }
  template <typename Part>
  void object(std::string_view member, const Part& part, bool, std::string_view) {
    if (!part.given) return;
    json.key(member);
    // Nested parts recurse through write_object, so their extras are written too.
    write_object(part);
  }
  void items(std::string_view member, const std::vector<Item>& items, bool given,
             std::string_view) {
    // An item list not given is omitted; one given but empty is written as [].
    if (!given) return;
    json.key(member).begin_array();
    for (const Item& item : items) write_object(item);
    json.end_array();
  }
  void raw(std::string_view member, const Raw& field, char, std::string_view) {
    // Raw members carry JSON text that is written unchanged.
    if (field.given) json.key(member).raw(field.json);
  }
  template <typename Part>
  void write_object(const Part& part) {
    json.begin_object();
    // describe() is called on a non-const part, hence the cast; every visitor method here takes
    // its field by const reference.
    const_cast<Part&>(part).describe(*this);
    // Members beyond the schema follow the schema's members, as they were read.
    for (const ExtraMember& extra : part.extras) json.key(extra.name).raw(extra.json);
    json.end_object();
  }
};

// The regular expressions of the forms, for the JSON Schema.
std::string_view pattern_of(Form form) {
  switch (form) {
    case Form::digits:
      return "^[0-9]+$";
    case Form::gstin:
      return "^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$";
    case Form::gstin_or_urp:
      return "^([0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]|URP)$";
    case Form::transporter:
      return "^[0-9A-Z]{15}$";
    case Form::document_no:
      return "^[a-zA-Z1-9][a-zA-Z0-9/-]{0,15}$";
    case Form::date:
      return "^(0[1-9]|[12][0-9]|3[01])/(0[1-9]|1[012])/((19|20)[0-9]{2})$";
    case Form::state_code:
      // One or two digits, not all zeros: "0" and "00" are refused, "07" and "37" accepted.
      return "^(?!0+$)([0-9]{1,2})$";
    case Form::email:
      return "^.+@.+\\..+$";
    case Form::letters:
      return "^[A-Za-z]+$";
    default:
      // Forms with no pattern, such as choice, get an empty view, and the caller then writes no
      // "pattern".
      return {};
  }
}

// The JSON Schema of a part: each member's facts as the checks read them,
// with what the member means to the portal, for a model filling one in.
struct DocumentSchema {
  // The enclosing part's schema, into which each member's facts go as one property.
  SchemaWriter& schema;

  void text(std::string_view member, const Text&, const TextRule& rule, std::string_view meaning) {
    std::string facts;
    JsonWriter json(facts, JsonStrings::document);
    json.begin_object().key("type").string("string");
    json.key("minLength").integer(rule.min_length).key("maxLength").integer(rule.max_length);
    // Only a choice form lists its choice_count entries as an enum; other forms rely on the
    // pattern.
    if (rule.form == Form::choice) {
      json.key("enum").begin_array();
      for (std::uint8_t i = 0; i < rule.choice_count; ++i) json.string(rule.choices[i]);
      json.end_array();
    }
    const std::string_view pattern = pattern_of(rule.form);
    if (!pattern.empty()) json.key("pattern").string(pattern);
    json.key("description").string(meaning).end_object();
    schema.property(member, facts, rule.required);
  }
  void number(std::string_view member, const Number&, const NumberRule& rule,
              std::string_view meaning) {
    std::string facts;
    // Bounds are formatted at the rule's decimals with the last flag false; zero decimals makes
    // the type integer rather than number.
    JsonWriter(facts, JsonStrings::document)
        .begin_object()
        .key("type")
        .string(rule.decimals == 0 ? "integer" : "number")
        .key("minimum")
        .number_text(format_decimal(rule.min, rule.decimals, false))
        .key("maximum")
        .number_text(format_decimal(rule.max, rule.decimals, false))
        .key("description")
        .string(meaning)
        .end_object();
    // Computed values may be left out before pricing, so only the inputs are
    // required, as in the checks.
    schema.property(member, facts, rule.required && !rule.computed);
  }
  template <typename Part>
  void object(std::string_view member, const Part& part, bool is_required,
              std::string_view meaning) {
    // A nested part's schema is built on its own, then its meaning is added as its description.
    schema.property(member, described(schema_of(part), meaning), is_required);
  }
  void items(std::string_view member, const std::vector<Item>&, bool, std::string_view meaning) {
    std::string facts;
    // The 1 to 1000 bounds are fixed here; each item's schema comes from a default Item, since
    // only its rules matter.
    JsonWriter(facts, JsonStrings::document)
        .begin_object()
        .key("type")
        .string("array")
        .key("minItems")
        .integer(1)
        .key("maxItems")
        .integer(1000)
        .key("items")
        .raw(schema_of(Item{}))
        .key("description")
        .string(meaning)
        .end_object();
    // Called without a required flag, so the SchemaWriter's default applies.
    schema.property(member, facts);
  }
  void raw(std::string_view member, const Raw&, char kind, std::string_view meaning) {
    // A kind of '{' means an object, anything else an array; raw members are never required.
    schema.property(
        member, described(kind == '{' ? R"({"type":"object"})" : R"({"type":"array"})", meaning),
        false);
  }
  // Every part lists its required members, even when it has none.
  template <typename Part>
  static std::string schema_of(const Part& part) {
    SchemaWriter inner;
    DocumentSchema members{inner};
    // A copy is described because describe() is not called on a const part; its values are never
    // read, only its rules.
    Part copy = part;
    copy.describe(members);
    // Passing true lists "required" even when it is empty.
    return inner.finish(/*list_empty_required=*/true);
  }
  // An object's schema with its description as its last member.
  static std::string described(std::string schema, std::string_view meaning) {
    // Drops the closing '}' so the description can go in as the last member: {"type":"object"}
    // becomes {"type":"object","description":"..."}.
    schema.pop_back();
    schema += R"(,"description":)";
    base::append_json_string(schema, meaning, JsonStrings::document);
    schema += '}';
    return schema;
  }
};

}  // namespace

void append_document_json(std::string& out, const Document& doc) {
  // The number scratch buffer starts empty.
  DocumentJson writer{JsonWriter(out, JsonStrings::document), {}};
  writer.write_object(doc);
}

// A default Document serves, since the schema depends only on the rules describe() passes.
std::string document_json_schema() { return DocumentSchema::schema_of(Document{}); }

}  // namespace einvoice
