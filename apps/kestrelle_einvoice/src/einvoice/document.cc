/*
 * Empties a document or one of its lines by walking the same describe list that the reader walks,
 * with a visitor that blanks each member instead of filling it. Nested objects are recursed
 * through their own describe, and vectors are cleared but not released. A party's role is not a
 * described member, so it survives, and so does the top-level given flag.
 */
#include "einvoice/document.h"

namespace einvoice {
namespace {

struct Clearer {
  template <typename Rule>
  void text(std::string_view, Text& field, const Rule&, std::string_view) {
    field.value.clear();
    field.given = false;
  }
  template <typename Rule>
  void number(std::string_view, Number& field, const Rule&, std::string_view) {
    field = Number{};
  }
  template <typename Part>
  void object(std::string_view, Part& part, bool, std::string_view) {
    part.describe(*this);
    part.given = false;
    part.extras.clear();
  }
  void items(std::string_view, std::vector<Item>& items, bool& given, std::string_view) {
    items.clear();
    given = false;
  }
  void raw(std::string_view, Raw& field, char, std::string_view) {
    field.json.clear();
    field.given = false;
  }
};

}  // namespace

void clear(Item& item) {
  Clearer clearer;
  item.describe(clearer);
  item.extras.clear();
}

void clear(Document& doc) {
  Clearer clearer;
  doc.describe(clearer);
  doc.extras.clear();
}

}  // namespace einvoice
